#pragma once

#include <QFont>
#include <QImage>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>

class EditMenu;

// One row of an EditMenu: a title (or a separator line) with a tick when selected, highlighted
// while the pointer is over it. Drawing follows the row's own bottom-left coordinates: the title
// rectangle is {tick width + 13.5, -1, width - 17, 25}. GUI thread.
class EditMenuItem : public QWidget {
    Q_OBJECT
public:
    using Action = std::function<void(EditMenuItem* sender)>;

    // A titled row, 30 high and as wide as its title plus 17; none for a null title.
    static std::unique_ptr<EditMenuItem> initWithTitle(const QString& title, QObject* target, Action action);
    // A disabled separator row, 57 × 1.
    static std::unique_ptr<EditMenuItem> initSeparator();

    QString title() const { return m_title; }
    bool isSeparator() const { return m_separator; }
    bool isPointerIn() const { return m_pointerIn; }
    void setPointerIn(bool in);
    QVariant representedObject() const { return m_representedObject; }
    void setRepresentedObject(const QVariant& object) { m_representedObject = object; }
    bool isEnable() const { return m_enable; }
    void setIsEnable(bool enable) { m_enable = enable; }
    bool isSelected() const { return m_selected; }
    void setIsSelected(bool selected) { m_selected = selected; }
    int64_t tag() const { return m_tag; }
    void setTag(int64_t tag) { m_tag = tag; }
    QImage selectImage() const { return m_selectImage; }
    void setSelectImage(const QImage& image) { m_selectImage = image; }
    QImage hightlightSelectImage() const { return m_hightlightSelectImage; }
    void setHightlightSelectImage(const QImage& image) { m_hightlightSelectImage = image; }
    void setTitleFont(const QFont& font, const QColor& color);
    QRectF titleRect() const { return m_titleRect; }

    // The pointer-in look, without a redraw.
    void highlight() { m_pointerIn = true; }
    // Sends the action (with this row) when the row is enabled and its target, if any, is alive.
    void sendTargetAction();

    // The tick shown now, or null when the row is not selected.
    QImage currentTickImage() const;
    QColor backgroundColor() const;
    QColor textColor() const;

    void setMenu(EditMenu* menu) { m_menu = menu; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    EditMenuItem() = default;
    QImage tickImage() const;

    QString m_title;
    QPointer<QObject> m_target;
    bool m_hasTarget = false;
    Action m_action;
    QRectF m_titleRect;
    bool m_separator = false;
    bool m_pointerIn = false;
    QVariant m_representedObject;
    bool m_enable = true;
    bool m_selected = false;
    int64_t m_tag = 0;
    QFont m_titleFont;
    QColor m_titleColor;
    QImage m_selectImage;
    QImage m_hightlightSelectImage;
    QPointer<EditMenu> m_menu;
};
