#pragma once

#include "Foundation/CocoaControl/ToolBar/QVToolBarDelegate.h"
#include "MainModule/Convert/Convertering/IEffectWindow.h"
#include "MainModule/Edit/Effect/CropWindow/CropWindow.h"
#include "MainModule/Edit/Effect/EffectWindowPane.h"
#include "MainModule/Edit/Player/PlayerViewControllerDelegate.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QTimer>

#include <array>
#include <cstdint>
#include <memory>

class CropViewController;
class CustomBox;
class EditBackgroundView;
class FSTabIndicator;
class IM_MediaItem;
class MGHoverButton;
class ModalRunDialog;
class PlayerViewController;
class QColorDialog;
class QDialog;
class QFontDialog;
class QLabel;
class QVToolBar;
class QVToolBarItem;
class QWidget;

// The modal edit window: the dual preview (source left, every edit applied right) over a tab bar
// and a box that shows one of five panes. Panes write straight into the item's records and the
// preview's effect player; the window switches tabs, steps through the items with previous and
// next, asks before changes are dropped, and keeps the list of items the caller is to treat as
// edited. Save, Cancel, the close box and the keys do nothing until the preview is ready, 1.0 s
// after each item load. GUI thread.
class EffectWindowController : public QObject,
                               public IEffectWindow,
                               public EffectWindowPaneDelegate,
                               public PlayerViewControllerDelegate,
                               public QVToolBarDelegate,
                               public CropWindowDelegate {
    Q_OBJECT
public:
    // Edit types; the tab of a type has the tag type - 1.
    static constexpr int32_t kTypeCrop = 1;
    static constexpr int32_t kTypeEffect = 2;
    static constexpr int32_t kTypeWatermark = 3;
    static constexpr int32_t kTypeSubtitle = 4;
    static constexpr int32_t kTypeAudio = 5;
    static constexpr int kPaneCount = 5;
    static constexpr int kReadyDelayMs = 1000;
    static constexpr int kCropReplaceDelayMs = 800;
    static constexpr int kDefaultWidth = 960;
    static constexpr int kDefaultHeight = 720;

    explicit EffectWindowController(int32_t type = kTypeEffect, QObject* parent = nullptr);
    ~EffectWindowController() override;

    // IEffectWindow
    void setMediaItemViewCtrl(MediaItemViewCtr* row) override { m_row = row; }
    void resetMediaItemArray(const QList<std::shared_ptr<IM_MediaItem>>& items) override;
    int runModalWithMediaItem(const std::shared_ptr<IM_MediaItem>& item, int32_t type, const QRect& parentRect,
                              bool isEditList) override;
    QList<std::shared_ptr<IM_MediaItem>> changedMediaItemArray() const override { return m_changedItems; }

    // EffectWindowPaneDelegate
    void applyEffectToMediaItem(const std::shared_ptr<IM_MediaItem>& item) override;
    void applyWatermarkToMediaItem(const std::shared_ptr<IM_MediaItem>& item) override;
    void showFontPanelWithFont(const std::optional<QFont>& font, const std::optional<QColor>& color) override;
    void showColorPanelWithColor(const QColor& color) override;
    void setFontPanelFont(const QFont& font) override;
    void WatermarkSetCropWindow(bool hide) override;
    void cropWindowDidChangeRect(const tagRECT& rect) override;
    void cropWindowDidChangeSize(double width, double height) override;

    // CropWindowDelegate: a drag on the overlay, in source pixels on the Crop tab and in output
    // pixels on the Watermark tab.
    void CropRectDidChange(const tagRECT& rect) override;
    // The window moved (and the preview started playing): the overlay goes back over its view.
    void windowDidMove();
    // A typed crop size from the rectangle's left and top edges, moved back as far as needed for
    // the rectangle to stay inside a W × H picture (an unknown size keeps the edges).
    static tagRECT sizedCropRect(const tagRECT& current, double width, double height, int32_t sourceWidth,
                                 int32_t sourceHeight);

    // The font and colour dialogs' changes reach the Watermark or Subtitle pane while its tab is
    // selected, and only while the window shows an item; otherwise they are dropped.
    void changeFont(const QFont& font);
    void changeColor(const QColor& color);

    // Selects the tab of `type` (1 to 4) as a click would; other types are ignored.
    void changeViewByEditType(int32_t type);
    void clickOKBtn();
    void clickCancelBtn();

    // PlayerViewControllerDelegate
    bool answersChangedMediaItem() const override { return true; }
    bool playerViewCtrlChangedMediaItem(PlayerViewController* ctrl, const std::shared_ptr<IM_MediaItem>& item) override;
    void playerViewCtrlDidStartPlay(PlayerViewController* ctrl) override;
    // QVToolBarDelegate
    bool toolBarShouldSelectItem(QVToolBar* bar, QVToolBarItem* item) override;
    void toolBarItemChanged(QVToolBarItem* item);

    // The window's own origin over a parent frame: half the size differences, truncated.
    static QPoint originOverParent(const QRect& parentRect, const QSize& window);

    // Tests shorten the wait before the window takes input.
    void setReadyDelayMs(int ms) { m_readyDelayMs = ms; }
    bool isPlayerReady() const { return m_playerReady; }
    bool isEditList() const { return m_isEditList; }
    MediaItemViewCtr* mediaItemViewCtrl() const { return m_row; }
    // The tag of the selected tab, -1 when none.
    int selectedTag() const;
    // How often a tab's action ran, by tag (the crop tab runs again after opening on it).
    int tabActionCount(int tag) const { return m_tabActions.at(size_t(tag)); }
    ModalRunDialog* window() const { return m_window; }
    PlayerViewController* playerCtrl() const { return m_playerCtrl; }
    QVToolBar* toolBar() const { return m_toolBar; }
    FSTabIndicator* tabIndicator() const { return m_indicator; }
    CustomBox* paneBox() const { return m_box; }
    QWidget* paneView(int tag) const { return m_paneViews.at(size_t(tag)); }
    MGHoverButton* cancelButton() const { return m_cancelBtn; }
    MGHoverButton* saveButton() const { return m_saveBtn; }
    EffectWindowPane* pane(int tag) const { return m_panes.at(size_t(tag)).get(); }
    CropViewController* cropPane() const;
    // Made by the first item load, over the original or the output picture.
    CropWindow* cropWindow() const { return m_cropWindow; }
    // The picture views the overlay is laid over.
    QWidget* originalPictureView() const;
    QWidget* outputPictureView() const;
    // Made on first use; children of the window, non-modal.
    QFontDialog* fontDialog();
    QColorDialog* colorDialog();

private:
    void buildWindow();
    void createPanes();
    void hideFontAndColorDialogs();
    void exitPanes(bool keep);
    void showCentred(QDialog* dialog);
    EffectWindowPane* fontAndColorTarget() const;
    void layoutWindow();
    void selectInitialTab(int32_t type);
    void showPaneInBox(int tag);
    void loadMediaItemWithType(const std::shared_ptr<IM_MediaItem>& item, int32_t type);
    void loadMediaItem(const std::shared_ptr<IM_MediaItem>& item);
    void playerDidFinishInit();
    bool isAnyPaneChanged() const;
    void undoPanes();
    bool isSwitchWithAskSaveChanged();
    bool isCloseWithAskSaveChanged();
    void saveExit();
    void addChangedItem(const std::shared_ptr<IM_MediaItem>& item, const char* caller);
    void closeWindow();
    void runTabAction(int tag);
    void placeCropWindowOverView(QWidget* view);
    void hideCropWindow();
    // Gives the overlay the picture region and the rectangle of its mode again; unless `force`d,
    // only when the picture's region moved since it was last given.
    void refreshCropWindowMapping(bool force = true);
    bool eventFilter(QObject* watched, QEvent* event) override;

    QPointer<ModalRunDialog> m_window;
    PlayerViewController* m_playerCtrl = nullptr;
    QLabel* m_originalLabel = nullptr;
    QLabel* m_outputLabel = nullptr;
    EditBackgroundView* m_previewHost = nullptr;
    QWidget* m_tabBarView = nullptr;
    QVToolBar* m_toolBar = nullptr;
    QWidget* m_lineView = nullptr;
    FSTabIndicator* m_indicator = nullptr;
    CustomBox* m_box = nullptr;
    EditBackgroundView* m_bottomBar = nullptr;
    MGHoverButton* m_cancelBtn = nullptr;
    MGHoverButton* m_saveBtn = nullptr;
    // Panes by tag; a tag whose pane is not built shows an empty page.
    std::array<std::unique_ptr<EffectWindowPane>, kPaneCount> m_panes;
    std::array<QWidget*, kPaneCount> m_paneViews{};
    std::array<int, kPaneCount> m_tabActions{};
    QPointer<QFontDialog> m_fontDialog;
    QPointer<QColorDialog> m_colorDialog;
    QPointer<CropWindow> m_cropWindow;
    tagRECT m_cropWindowRegion;

    MediaItemViewCtr* m_row = nullptr;
    QList<std::shared_ptr<IM_MediaItem>> m_changedItems;
    int32_t m_type;
    bool m_isEditList = false;
    bool m_playerReady = false;
    int m_readyDelayMs = kReadyDelayMs;
    QTimer m_readyTimer;
};
