#pragma once

#include "Questrel/tagRECT.h"

#include <QColor>
#include <QFont>

#include <memory>
#include <optional>

class IM_MediaItem;
class PlayerViewController;
class QWidget;

// What the panes ask of the edit window. GUI thread.
class EffectWindowPaneDelegate {
public:
    virtual ~EffectWindowPaneDelegate() = default;
    // "Apply to All": the item joins the window's changed list once.
    virtual void applyEffectToMediaItem(const std::shared_ptr<IM_MediaItem>& item) = 0;
    virtual void applyWatermarkToMediaItem(const std::shared_ptr<IM_MediaItem>& item) = 0;
    // Opens the window's font dialog on `font` (none: the system font at 48 points) and gives the
    // colour dialog `color` when there is one. Changes come back through the selected pane's
    // changeFont and changeColor.
    virtual void showFontPanelWithFont(const std::optional<QFont>& font, const std::optional<QColor>& color) = 0;
    // Opens the window's colour dialog on `color`, in front.
    virtual void showColorPanelWithColor(const QColor& color) = 0;
    // The font dialog shows `font` as its selection without reporting it back as a change.
    virtual void setFontPanelFont(const QFont& font) { (void)font; }
    // true hides the rectangle editor; false shows it over the output picture on the player's
    // current watermark rectangle.
    virtual void WatermarkSetCropWindow(bool hide) = 0;
    // A crop typed or chosen in the Crop pane, in source pixels.
    virtual void cropWindowDidChangeRect(const tagRECT& rect) = 0;
    // A typed crop size: the left and top edges stay where the picture allows.
    virtual void cropWindowDidChangeSize(double width, double height) = 0;
};

// One pane of the edit window as the window drives it. GUI thread. The window owns the pane and
// its view; the preview is the window's and outlives the pane.
class EffectWindowPane {
public:
    virtual ~EffectWindowPane() = default;
    virtual QWidget* view() const = 0;
    virtual void setPlayerViewCtrl(PlayerViewController* ctrl) = 0;
    virtual void setDelegate(EffectWindowPaneDelegate* delegate) { (void)delegate; }
    // Reads the item's records and keeps a copy of them to put back; clears the changed flag.
    virtual void loadFromMediaItem(const std::shared_ptr<IM_MediaItem>& item) = 0;
    virtual bool isChanged() const = 0;
    // Puts the copy taken at loading back into the item and the preview.
    virtual void undoChanges() = 0;
    // The tab shows this pane (after the box shows its view).
    virtual void paneDidShow() {}
    // The window opens on an item, before the first load; and it closes.
    virtual void windowWillShow() {}
    virtual void windowWillClose() {}
    // The window leaves the item, before the preview is cleared: `keep` is true for Save (and a
    // "Save" answer), false for "No" and closing.
    virtual void exitPane(bool keep) { (void)keep; }
    // A load still runs: the preview does not start playing at the ready point.
    virtual bool isAsyncPlay() const { return false; }
    // The font and colour dialogs' changes, while this pane's tab is selected.
    virtual void changeFont(const QFont& font) { (void)font; }
    virtual void changeColor(const QColor& color) { (void)color; }
};
