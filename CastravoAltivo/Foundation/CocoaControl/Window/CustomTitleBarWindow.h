#pragma once

#include <QPointer>
#include <QWidget>

class CustomTitleBar;
class QSizeGrip;

// A frameless top-level window with our own title bar above a content view, so that every window
// looks the same on every desktop and can carry header views in its title bar. The window owns
// the bar and the content view. GUI thread.
class CustomTitleBarWindow : public QWidget {
    Q_OBJECT
public:
    explicit CustomTitleBarWindow(QWidget* parent = nullptr);

    CustomTitleBar* titleBar() const { return m_titleBar; }
    QWidget* contentView() const { return m_contentView; }
    // Replaces (and deletes) the content view; the window takes ownership of `view`.
    void setContentView(QWidget* view);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    CustomTitleBar* m_titleBar = nullptr;
    QPointer<QWidget> m_contentView;
    QSizeGrip* m_sizeGrip = nullptr;
};
