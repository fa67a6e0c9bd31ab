#pragma once

#include "MainModule/Edit/Effect/EffectWindowPane.h"
#include "MainModule/Edit/Effect/ImageBrowser/ImageBrowserDataSource.h"
#include "MainModule/Edit/Effect/ImageBrowser/ImageBrowserDelegate.h"
#include "MainModule/Edit/Effect/NewEffectObject.h"

#include "Questrel/tagEffectData.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <cstdint>
#include <memory>
#include <optional>

class BackgroundView;
class CMMenuItem;
class CustomSlider;
class IM_MediaItem;
class ImageBrowserView;
class MGCheckButton;
class MGHoverButton;
class MGPullDownButton;
class PlayerViewController;
class QFont;
class QLabel;
class QVEffectTable;
class QWidget;

// The Effect pane of the edit window: one picture effect chosen from a thumbnail browser,
// brightness, contrast, saturation, a deinterlace mode and automatic enhancement. Each change goes
// to the preview's effect player at once, which writes the item's effect record. The pane keeps a
// copy of the whole record taken at each load, so that dropping the changes restores it (volume
// included), and copies its picture settings (never the volume) into the window's other items on
// "Apply to All". GUI thread.
class EffectViewController : public QObject,
                             public EffectWindowPane,
                             public ImageBrowserDataSource,
                             public ImageBrowserDelegate {
    Q_OBJECT
public:
    static constexpr int kViewWidth = 920;
    static constexpr int kViewHeight = 184;
    static constexpr int kValueMinimum = -100;
    static constexpr int kValueMaximum = 100;
    // The browser's cells and the room between them.
    static constexpr double kCellWidth = 60.0;
    static constexpr double kCellHeight = 56.0;
    static constexpr double kCellSpacing = 10.0;

    // The pane over the process's effect list (the resources' "VideoEffect.xml").
    explicit EffectViewController(QObject* parent = nullptr);
    // The pane over another list (tests).
    explicit EffectViewController(const QList<NewEffectObject>& effects, QObject* parent = nullptr);
    ~EffectViewController() override;

    // The list from `table`: "None" (no identifier, `imageFolder`/"None.png") first, then every
    // effect whose caption, identifier and thumbnail name are all given, its thumbnail in
    // `imageFolder`. An empty table gives an empty list (not even "None").
    static QList<NewEffectObject> loadVideoEffectElement(const QVEffectTable& table, const QString& imageFolder);
    // The process's list, built once from the resources.
    static const QList<NewEffectObject>& sharedEffectList();
    // Whether an entry's title needs a tool tip: wider, drawn in `font`, than a cell.
    static bool titleNeedsToolTip(const QString& title, const QFont& font, double cellWidth = kCellWidth);

    // EffectWindowPane
    QWidget* view() const override { return m_view; }
    void setPlayerViewCtrl(PlayerViewController* ctrl) override { m_playerViewCtrl = ctrl; }
    void setDelegate(EffectWindowPaneDelegate* delegate) override { m_delegate = delegate; }
    void loadFromMediaItem(const std::shared_ptr<IM_MediaItem>& item) override { initEffectFromMediaItem(item); }
    bool isChanged() const override { return m_isChanged; }
    void undoChanges() override { resetEffectToMediaItem(); }

    void initEffectFromMediaItem(const std::shared_ptr<IM_MediaItem>& item);
    void resetEffectToMediaItem();

    // Actions.
    void clickBrightnessSlider();
    void clickContrastSlider();
    void clickSatatutionSlider();
    void setDinterlace(CMMenuItem* sender);
    void clickEnhance();
    void clickReset();
    void clickApplyEffectToAllBtn();
    void changeEffectIndex(int64_t index);

    // ImageBrowserDataSource, ImageBrowserDelegate
    int64_t numberOfItemsInImageBrowser(ImageBrowserView* browser) override;
    const ImageBrowserItem* imageBrowserItemAtIndex(ImageBrowserView* browser, int64_t index) override;
    void imageBrowserSelectionDidChange(ImageBrowserView* browser) override;
    void addToolTipToNewEffectImageCells();

    const QList<NewEffectObject>& effects() const { return m_effects; }
    PlayerViewController* playerViewCtrl() const { return m_playerViewCtrl; }
    EffectWindowPaneDelegate* delegate() const { return m_delegate; }
    // The controls, for the window's tests and the gallery.
    ImageBrowserView* imageBrowser() const { return m_imageBrowser; }
    CustomSlider* brightnessSlider() const { return m_sldBrightnessPercent; }
    CustomSlider* contrastSlider() const { return m_sldContrastPercent; }
    CustomSlider* saturationSlider() const { return m_sldSatatutionPercent; }
    QLabel* brightnessValue() const { return m_txtBrightnessValue; }
    QLabel* contrastValue() const { return m_txtContrastValue; }
    QLabel* saturationValue() const { return m_txtSatatutionValue; }
    MGPullDownButton* deinterlaceButton() const { return m_btnDeinterlace; }
    MGCheckButton* enhanceCheckButton() const { return m_enhanceCheckBtn; }
    MGHoverButton* resetButton() const { return m_btnReset; }
    MGHoverButton* applyAllButton() const { return m_btnApplyAll; }
    bool hasSnapshot() const { return m_snapshot.has_value(); }

private:
    void loadView();
    void initImageBrowse();
    // The controls show `effect` (no action runs).
    void showEffect(const tagEffectData& effect);
    void selectEffectWithGuid(const QString& guid);
    // The preview's player and item, both or neither.
    bool hasPlayerAndItem() const;
    void sliderChanged(CustomSlider* slider, QLabel* value);

    QList<NewEffectObject> m_effects;
    QPointer<QWidget> m_view;
    QPointer<PlayerViewController> m_playerViewCtrl;
    EffectWindowPaneDelegate* m_delegate = nullptr;
    bool m_isChanged = false;
    // The whole record as loaded, and the item it belongs to.
    std::optional<tagEffectData> m_snapshot;
    std::weak_ptr<IM_MediaItem> m_snapshotItem;

    QLabel* m_lblBrightness = nullptr;
    QLabel* m_lblContrast = nullptr;
    QLabel* m_lblSaturation = nullptr;
    CustomSlider* m_sldBrightnessPercent = nullptr;
    CustomSlider* m_sldContrastPercent = nullptr;
    CustomSlider* m_sldSatatutionPercent = nullptr;
    QLabel* m_txtBrightnessValue = nullptr;
    QLabel* m_txtContrastValue = nullptr;
    QLabel* m_txtSatatutionValue = nullptr;
    QLabel* m_lblDeinterlace = nullptr;
    MGPullDownButton* m_btnDeinterlace = nullptr;
    QLabel* m_lblEnhance = nullptr;
    MGCheckButton* m_enhanceCheckBtn = nullptr;
    ImageBrowserView* m_imageBrowser = nullptr;
    BackgroundView* m_splitLine1 = nullptr;
    BackgroundView* m_splitLine2 = nullptr;
    MGHoverButton* m_btnReset = nullptr;
    MGHoverButton* m_btnApplyAll = nullptr;
};
