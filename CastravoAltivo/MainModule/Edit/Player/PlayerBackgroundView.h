#pragma once

#include <QColor>
#include <QWidget>

class PlayerBackgroundViewDelegate;

// The preview's output view: a filled ground (black) under the player's picture that takes the
// keyboard focus, hands keys and mouse events to its delegate and enters or leaves full screen on
// a double click (when it needs full screen). Moving it into the full-screen window and back is
// the delegate's part. GUI thread.
class PlayerBackgroundView : public QWidget {
    Q_OBJECT
public:
    explicit PlayerBackgroundView(QWidget* parent = nullptr);
    ~PlayerBackgroundView() override;

    // Not owned; clears with nullptr.
    PlayerBackgroundViewDelegate* delegate() const { return m_delegate; }
    void setDelegate(PlayerBackgroundViewDelegate* delegate) { m_delegate = delegate; }
    bool needFullScreenMode() const { return m_needFullScreen; }
    void setNeedFullScreenMode(bool need) { m_needFullScreen = need; }
    // An invalid colour draws grey 50.
    QColor fillColor() const { return m_fillColor; }
    void setFillColor(const QColor& color);

    bool playerEnterFullScreenMode();
    void playerExitFullScreenMode();
    bool isFullScreenMode() const { return m_isFullScreen; }

signals:
    void resized();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    PlayerBackgroundViewDelegate* m_delegate = nullptr;
    bool m_needFullScreen = false;
    bool m_isFullScreen = false;
    QColor m_fillColor = Qt::black;
};
