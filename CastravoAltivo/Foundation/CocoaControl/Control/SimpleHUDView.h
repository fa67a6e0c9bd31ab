#pragma once

#include <QColor>
#include <QRectF>
#include <QWidget>

class QLabel;
class SpinnerIndicator;

// A busy cover: darkens what it covers, keeps every mouse and key event from the widgets under
// it, and while busy shows a light spinner with a title under it, optionally on a dark rounded
// square. Its owner lays it over the busy area and removes it when done. GUI thread.
class SimpleHUDView : public QWidget {
    Q_OBJECT
public:
    explicit SimpleHUDView(QWidget* parent = nullptr);

    // Made on first use; every call centres it in the view again.
    SpinnerIndicator* progressIndicator();
    void setProgressIndicator(SpinnerIndicator* indicator);

    // Starts the spinner, shows the title and takes the keyboard focus.
    void startAnimation();
    void stopAnimation();
    void setTitle(const QString& title);
    void setTitleColor(const QColor& color);
    bool drawRoundRect() const { return m_drawRoundRect; }
    void setDrawRoundRect(bool draw);

    // The rounded square: 128 points centred when the view is at least 256 wide, else empty.
    QRectF roundRect() const;
    // Null until a title is set or the animation starts.
    QLabel* titleLabel() const { return m_label; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    QLabel* label();

    SpinnerIndicator* m_indicator = nullptr;
    QLabel* m_label = nullptr;
    bool m_drawRoundRect = false;
};
