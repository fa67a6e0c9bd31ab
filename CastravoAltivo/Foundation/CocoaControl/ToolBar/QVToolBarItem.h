#pragma once

#include "Foundation/ThemeKit/ThemeColor.h"

#include <QFont>
#include <QImage>
#include <QRectF>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <functional>

// One entry of a QVToolBar: label, images and slice names per state, fonts, colours, flags, tag
// and an action called with the item. A plain record: the bar measures and draws it. GUI thread.
class QVToolBarItem {
public:
    using Action = std::function<void(QVToolBarItem* item)>;

    explicit QVToolBarItem(const QString& itemIdentifier);

    QString itemIdentifier() const { return m_itemIdentifier; }
    QString label() const { return m_label; }
    void setLabel(const QString& label) { m_label = label; }
    QImage image() const { return m_image; }
    void setImage(const QImage& image) { m_image = image; }
    int64_t tag() const { return m_tag; }
    void setTag(int64_t tag) { m_tag = tag; }
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }
    // Called by the bar after a click selected (or, on a bar of type 1, would select) the item.
    const Action& action() const { return m_action; }
    void setAction(Action action) { m_action = std::move(action); }

    ThemeColor labelColor() const { return m_labelColor; }
    void setLabelColor(const ThemeColor& color) { m_labelColor = color; }
    QFont labelFont() const { return m_labelFont; }
    void setLabelFont(const QFont& font) { m_labelFont = font; }
    int32_t imageHorMargin() const { return m_imageHorMargin; }
    void setImageHorMargin(int32_t margin) { m_imageHorMargin = margin; }
    // ToolBarGeometry::ImagePosition.
    int64_t imagePosition() const { return m_imagePosition; }
    void setImagePosition(int64_t position) { m_imagePosition = position; }
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected) { m_selected = selected; }
    QFont selectedFont() const { return m_selectedFont; }
    void setSelectedFont(const QFont& font) { m_selectedFont = font; }
    QImage selectedImage() const { return m_selectedImage; }
    void setSelectedImage(const QImage& image) { m_selectedImage = image; }
    ThemeColor selectedLabelColor() const { return m_selectedLabelColor; }
    void setSelectedLabelColor(const ThemeColor& color) { m_selectedLabelColor = color; }
    QImage alternateImage() const { return m_alternateImage; }
    void setAlternateImage(const QImage& image) { m_alternateImage = image; }
    bool isMouseDown() const { return m_mouseDown; }
    void setMouseDown(bool down) { m_mouseDown = down; }
    bool isMouseOver() const { return m_mouseOver; }
    void setMouseOver(bool over) { m_mouseOver = over; }
    QImage disabledImage() const { return m_disabledImage; }
    void setDisabledImage(const QImage& image) { m_disabledImage = image; }
    // A hidden item takes no room and cannot be hit.
    bool isVisabled() const { return m_visabled; }
    void setVisabled(bool visible) { m_visabled = visible; }
    QVariant itemData() const { return m_itemData; }
    void setItemData(const QVariant& data) { m_itemData = data; }
    QString imageName() const { return m_imageName; }
    void setImageName(const QString& name) { m_imageName = name; }
    QString normalSliceName() const { return m_normalSliceName; }
    void setNormalSliceName(const QString& name) { m_normalSliceName = name; }
    QString hoverSliceName() const { return m_hoverSliceName; }
    void setHoverSliceName(const QString& name) { m_hoverSliceName = name; }
    QString downSliceName() const { return m_downSliceName; }
    void setDownSliceName(const QString& name) { m_downSliceName = name; }
    QString disabledSliceName() const { return m_disabledSliceName; }
    void setDisabledSliceName(const QString& name) { m_disabledSliceName = name; }
    // How an image-less position-4 item draws its slice: 1 three-part, 2 nine-part, else stretched.
    int64_t drawMode() const { return m_drawMode; }
    void setDrawMode(int64_t mode) { m_drawMode = mode; }
    bool isNewOrHot() const { return m_newOrHot; }
    void setNewOrHot(bool newOrHot) { m_newOrHot = newOrHot; }
    // Bar coordinates (bottom-left) of the last draw of a position-5 item with an image.
    QRectF icoFrame() const { return m_icoFrame; }
    void setIcoFrame(const QRectF& frame) { m_icoFrame = frame; }
    bool isClickHideNewOrHot() const { return m_clickHideNewOrHot; }
    void setClickHideNewOrHot(bool hide) { m_clickHideNewOrHot = hide; }

    // State order: disabled, selected, hovered, normal; a missing image of the state gives `image`.
    QImage currentImage() const;
    // The same order (selected uses the down slice); a missing name gives `normalSliceName`.
    QString currentSliceName() const;

private:
    QString m_itemIdentifier;
    QString m_label;
    QImage m_image;
    int64_t m_tag = 0;
    bool m_enabled = true;
    Action m_action;
    ThemeColor m_labelColor;
    QFont m_labelFont;
    int32_t m_imageHorMargin = 5;
    int64_t m_imagePosition = 2;
    bool m_selected = false;
    QFont m_selectedFont;
    QImage m_selectedImage;
    ThemeColor m_selectedLabelColor;
    QImage m_alternateImage;
    bool m_mouseDown = false;
    bool m_mouseOver = false;
    QImage m_disabledImage;
    bool m_visabled = true;
    QVariant m_itemData;
    QString m_imageName;
    QString m_normalSliceName;
    QString m_hoverSliceName;
    QString m_downSliceName;
    QString m_disabledSliceName;
    int64_t m_drawMode = 0;
    bool m_newOrHot = false;
    QRectF m_icoFrame;
    bool m_clickHideNewOrHot = true;
};
