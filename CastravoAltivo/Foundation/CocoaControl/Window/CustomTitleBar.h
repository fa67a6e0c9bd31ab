#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

class MGHoverButton;

// The standard title-bar buttons, numbered as window code passes them.
enum WindowButtonKind { WindowCloseButton = 0, WindowMiniaturizeButton = 1, WindowZoomButton = 2 };

// The title bar our frameless windows draw themselves: close, minimise and zoom buttons at the
// left of the top band, the window title centred, and room for accessory views that span the bar
// below the buttons. Dragging the bar moves the window; a double click zooms it. GUI thread.
class CustomTitleBar : public QWidget {
    Q_OBJECT
public:
    // The height of a standard title bar, in points.
    static constexpr int kDefaultHeight = 28;

    explicit CustomTitleBar(QWidget* parent = nullptr);

    MGHoverButton* standardWindowButton(WindowButtonKind kind) const;

    bool isTitleHidden() const { return m_titleHidden; }
    void setTitleHidden(bool hidden);

    // Adds `view` (taken from its parent) as an accessory spanning the bar's width, `height`
    // points high from the bar's top, below the standard buttons. The bar grows by as much as the
    // view's own height exceeds the default height (the tallest accessory counts).
    void addAccessoryView(QWidget* view, int height);
    QList<QWidget*> accessoryViews() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void layoutChildren();
    void updateHeight();
    void toggleZoom();

    MGHoverButton* m_buttons[3] = {nullptr, nullptr, nullptr};
    struct Accessory {
        QPointer<QWidget> view;
        int height = 0;    // the frame it is given
        int ownHeight = 0; // its own height when added: how far it makes the bar grow
    };
    QList<Accessory> m_accessories;
    bool m_titleHidden = false;
};
