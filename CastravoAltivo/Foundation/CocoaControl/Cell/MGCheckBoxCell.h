#pragma once

#include "Foundation/ThemeKit/ThemeColor.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>

// Button states.
enum MGCheckButtonState { MGCheckButtonStateMixed = -1, MGCheckButtonStateOff = 0, MGCheckButtonStateOn = 1 };

// Where the image sits beside the title; values above 4 read as image left.
enum MGCellImagePosition {
    MGCellNoImage = 0,
    MGCellImageOnly = 1,
    MGCellImageLeft = 2,
    MGCellImageRight = 3,
    MGCellImageBelow = 4,
};

// State and drawing of a check box or radio button: twelve state images (at rest, hovered,
// pressed, disabled; each for on, off and mixed), an optional background fill and title colour.
// The owning button sets the mouse flags and the state. Coordinates are the button's own.
// GUI thread.
class MGCheckBoxCell {
public:
    // Loads the default set: the check-box images and the mixed images.
    MGCheckBoxCell();

    void initDefaultImages();

    // The image for the enabled state, the mouse flags and the button state; null when the state
    // has none (then the platform's own check box is drawn).
    QImage currentImage() const;

    struct Layout {
        std::optional<QRectF> image;
        std::optional<QRectF> title;
    };
    // Image and title rectangles in `frame` for an image of `imageSize`.
    static Layout layout(int imagePosition, const QRectF& frame, const QSizeF& imageSize);
    // The rectangle a title of `titleSize` takes in `frame`: 2 points in from the left edge (when
    // the frame is wider than 4), then 3 more, centred vertically.
    static QRectF titleRect(const QRectF& frame, const QSizeF& titleSize);

    // False when there is no current image: the caller draws the platform's check box instead.
    bool drawWithFrame(QPainter& painter, const QRectF& frame, const QString& title, const QFont& font) const;
    // Draws the title, elided at the tail; returns the rectangle it takes.
    QRectF drawTitle(QPainter& painter, const QString& title, const QFont& font, const QRectF& frame) const;

    int state() const { return m_state; }
    void setState(int state) { m_state = state; }
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }
    bool mouseOver() const { return m_mouseOver; }
    void setMouseOver(bool over) { m_mouseOver = over; }
    bool mouseDown() const { return m_mouseDown; }
    void setMouseDown(bool down) { m_mouseDown = down; }
    int imagePosition() const { return m_imagePosition; }
    void setImagePosition(int position) { m_imagePosition = position; }

    ThemeColor backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const ThemeColor& color) { m_backgroundColor = color; }
    ThemeColor textColor() const { return m_textColor; }
    void setTextColor(const ThemeColor& color) { m_textColor = color; }

    QImage normalImageOnState() const { return m_normalOn; }
    void setNormalImageOnState(const QImage& image) { m_normalOn = image; }
    QImage normalImageOffState() const { return m_normalOff; }
    void setNormalImageOffState(const QImage& image) { m_normalOff = image; }
    QImage normalImageMixState() const { return m_normalMix; }
    void setNormalImageMixState(const QImage& image) { m_normalMix = image; }
    QImage alterImageOnState() const { return m_alterOn; }
    void setAlterImageOnState(const QImage& image) { m_alterOn = image; }
    QImage alterImageOffState() const { return m_alterOff; }
    void setAlterImageOffState(const QImage& image) { m_alterOff = image; }
    QImage alterImageMixState() const { return m_alterMix; }
    void setAlterImageMixState(const QImage& image) { m_alterMix = image; }
    QImage hoverImageOnState() const { return m_hoverOn; }
    void setHoverImageOnState(const QImage& image) { m_hoverOn = image; }
    QImage hoverImageOffState() const { return m_hoverOff; }
    void setHoverImageOffState(const QImage& image) { m_hoverOff = image; }
    QImage hoverImageMixState() const { return m_hoverMix; }
    void setHoverImageMixState(const QImage& image) { m_hoverMix = image; }
    QImage disableImageOnState() const { return m_disableOn; }
    void setDisableImageOnState(const QImage& image) { m_disableOn = image; }
    QImage disableImageOffState() const { return m_disableOff; }
    void setDisableImageOffState(const QImage& image) { m_disableOff = image; }
    QImage disableImageMixState() const { return m_disableMix; }
    void setDisableImageMixState(const QImage& image) { m_disableMix = image; }

private:
    int m_state = MGCheckButtonStateOff;
    bool m_enabled = true;
    bool m_mouseOver = false;
    bool m_mouseDown = false;
    int m_imagePosition = MGCellImageLeft;
    ThemeColor m_backgroundColor;
    ThemeColor m_textColor;
    QImage m_normalOn, m_normalOff, m_normalMix;
    QImage m_alterOn, m_alterOff, m_alterMix;
    QImage m_hoverOn, m_hoverOff, m_hoverMix;
    QImage m_disableOn, m_disableOff, m_disableMix;
};
