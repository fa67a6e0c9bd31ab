#pragma once

#include "DataModule/Converter/Controller/LoadSubtitle/LoadSubtitleManagerDelegate.h"
#include "MainModule/Edit/Effect/EffectWindowPane.h"

#include "Questrel/QVMediaLoaderDelegate.h"
#include "Questrel/tagExternalSubtitle.h"
#include "Questrel/tagMediaInfo.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

class CustomHighLightTableView;
class CustomSlider;
class IM_EffectPlayer;
class IM_MediaItem;
class LoadSubtitleManager;
class MGCheckButton;
class MGHoverButton;
class MGPullDownButton;
class QLabel;
class QLineEdit;
class QStandardItemModel;
class TipsViewCtrl;

// The setting that holds the start page of the subtitle search site; empty: Search only logs.
inline const QString kSubtitleSearchURLKey = QStringLiteral("SubtitleSearchURL");

// The edit window's Subtitle pane: which subtitle the item carries into its output (none, one
// embedded track, one external file, or every exportable track) and the look of the burnt-in
// subtitle. Every change goes at once to the preview's effect player, which writes the item. The
// pane keeps the item's whole subtitle state from entry and puts it back on "No". The track
// window is a pop-up under the choice button that hides when it loses activation. GUI thread.
class SubtitleViewController : public QObject,
                               public EffectWindowPane,
                               public LoadSubtitleManagerDelegate,
                               public QVMediaLoaderDelegate {
    Q_OBJECT
public:
    static constexpr int kPaneWidth = 900;
    static constexpr int kPaneHeight = 186;
    static constexpr int kTrackWindowWidth = 300;
    static constexpr int kTrackRowHeight = 20;

    // The item's subtitle state as the pane takes and restores it.
    struct SubtitleState {
        tagExternalSubtitle style;
        int32_t indexOfSelectedSubtitle = -1;
        int32_t selectedSubtitleID = -1;
        int32_t externalIndex = -1;
        bool useExternal = false;
        bool isNoSubtitle = false;
        bool isKeepAll = false;
        uint8_t multiTrack = 0;
        QStringList externalPaths;
        std::vector<tagSubtitleTrackEntry> tracks;
        std::vector<tagExternalSubtitleEntry> externalEntries;

        static SubtitleState of(const IM_MediaItem& item);
        void writeTo(IM_MediaItem& item) const;
        bool operator==(const SubtitleState&) const = default;
    };

    explicit SubtitleViewController(QObject* parent = nullptr);
    ~SubtitleViewController() override;

    // EffectWindowPane
    QWidget* view() const override { return m_view; }
    void setPlayerViewCtrl(PlayerViewController* ctrl) override { m_playerViewCtrl = ctrl; }
    void setDelegate(EffectWindowPaneDelegate* delegate) override { m_delegate = delegate; }
    void loadFromMediaItem(const std::shared_ptr<IM_MediaItem>& item) override;
    bool isChanged() const override { return m_isChanged; }
    void undoChanges() override { resetExternalSubtitleToMediaItem(); }
    void windowWillShow() override { initWhenWindowShow(); }
    void windowWillClose() override { clearWhenWindowClose(); }
    void changeFont(const QFont& font) override;
    void changeColor(const QColor& color) override;

    void initWhenWindowShow();
    void initExternalSubtitleFromMediaItem();
    void resetExternalSubtitleToMediaItem();
    void clearWhenWindowClose();
    void setIsNoSubtitle(int state);
    int getIsNoSubtitle() const;
    void setIsKeepAllSubtitle(int state);
    int getIsIsKeepAllSubtitle() const;
    void hiddenSubtitleTrackWindow();

    // LoadSubtitleManagerDelegate
    void loadSubTitleDidChange() override;
    void loadSubTitleDidFail(const QString& path, const QString& reason) override;
    // QVMediaLoaderDelegate
    void mediaLoaderDidEndLoad(QVMediaLoader* loader, const QVLoadingInfo& info) override;

    // Actions of the controls.
    void clickSubtitleTrackBtn();
    void tableViewSelectionDidChange(int row);
    void selectNoSubtitle();
    void selectKeepAllSubtitle();
    void AddExternalSubtitle();
    void clickSearchBtn();
    void clickChangedFontBtn();
    void clickChangedColorBtn();
    void clickIncFontSize();
    void clickRedFontSize();
    void clickSubtitleTranSlider();
    void clickSubtitlePostionSlider();
    void clickBtnPostion(int tag);
    void clickReset();
    void clickEmberTips();
    void clickKeepTrackTips();
    // The size field: every edit, and the end of editing.
    void controlTextDidChange();
    void controlTextDidEndEditing();

    // "Bold" for 2, "Italic" for 1, "Bold Italic" for both, "Regular" otherwise.
    static QString styleText(int32_t style);
    // "%@ %d/%d" of a slider's caption, value and maximum.
    static QString sliderLabelText(const QString& caption, int value, int maximum);

    // For tests and the gallery.
    MGPullDownButton* choiceButton() const { return m_pdbSubtitle; }
    MGHoverButton* searchButton() const { return m_btnSearch; }
    QLineEdit* fontField() const { return m_txtFont; }
    MGHoverButton* fontButton() const { return m_btnFont; }
    QWidget* colorWell() const { return m_colorWell; }
    QColor colorWellColor() const { return m_wellColor; }
    MGHoverButton* colorButton() const { return m_btnColor; }
    QLineEdit* sizeField() const { return m_txtFontSize; }
    MGHoverButton* increaseButton() const { return m_btnInc; }
    MGHoverButton* decreaseButton() const { return m_btnRed; }
    QLineEdit* styleField() const { return m_txtFontStyle; }
    CustomSlider* transparencySlider() const { return m_sliderTrans; }
    CustomSlider* positionSlider() const { return m_sliderPos; }
    QLabel* transparencyLabel() const { return m_lblTrans; }
    QLabel* positionLabel() const { return m_lblPos; }
    MGHoverButton* segment(int tag) const { return m_segments.at(size_t(tag)); }
    MGHoverButton* resetButton() const { return m_btnReset; }
    QWidget* trackWindow() const { return m_trackWindow; }
    CustomHighLightTableView* trackTable() const { return m_tableView; }
    MGCheckButton* noSubtitleBox() const { return m_ckbtnNoSubtitle; }
    MGCheckButton* keepAllBox() const { return m_ckbtnKeepAll; }
    MGHoverButton* addButton() const { return m_btnAdd; }
    MGHoverButton* embedTipsButton() const { return m_btnEmbedTips; }
    MGHoverButton* keepTipsButton() const { return m_btnKeepTips; }
    QWidget* tipWindow() const;
    LoadSubtitleManager* subtitleMenuManager() const { return m_subtitleMgr.get(); }
    // The tick column: the ticked row, -1 when none.
    int tickedRow() const;
    QStringList rowTexts() const;
    bool hasSnapshot() const { return m_snapshot.has_value(); }
    // Whether the style controls take input.
    bool isUIEnabled() const;
    // The track window's full height; shorter for an item without any subtitle.
    int trackWindowFullHeight() const { return m_trackWindowHeight; }

private:
    void buildView();
    void buildTrackWindow();
    std::shared_ptr<IM_MediaItem> mediaItem() const;
    IM_EffectPlayer* effectPlayer() const;
    void setUIEnabled(bool enabled);
    void resetSubtitleFont();
    void refreshTableView(int row);
    void reloadTable();
    void changeFontSize(int32_t size, bool needSave);
    void changeFontStyle(int32_t style, bool needSave);
    void setTransValue(int value);
    void setPostionValue(int value);
    void changeSelectedPostion(int tag);
    void setSegmentButton(MGHoverButton* button, bool selected);
    void setWellColor(const QColor& color);
    void showTip(QWidget* sender, const QString& text);
    bool eventFilter(QObject* watched, QEvent* event) override;

    QPointer<QWidget> m_view;
    QPointer<PlayerViewController> m_playerViewCtrl;
    EffectWindowPaneDelegate* m_delegate = nullptr;
    std::optional<SubtitleState> m_snapshot;
    bool m_isChanged = false;
    std::unique_ptr<LoadSubtitleManager> m_subtitleMgr;
    std::unique_ptr<TipsViewCtrl> m_tipViewCtrl;
    uint64_t m_loadRequest = 0;

    MGPullDownButton* m_pdbSubtitle = nullptr;
    MGHoverButton* m_btnSearch = nullptr;
    QLineEdit* m_txtFont = nullptr;
    MGHoverButton* m_btnFont = nullptr;
    QWidget* m_colorWell = nullptr;
    QColor m_wellColor;
    MGHoverButton* m_btnColor = nullptr;
    QLineEdit* m_txtFontSize = nullptr;
    MGHoverButton* m_btnInc = nullptr;
    MGHoverButton* m_btnRed = nullptr;
    QLineEdit* m_txtFontStyle = nullptr;
    CustomSlider* m_sliderTrans = nullptr;
    CustomSlider* m_sliderPos = nullptr;
    QLabel* m_lblTrans = nullptr;
    QLabel* m_lblPos = nullptr;
    std::array<MGHoverButton*, 3> m_segments{};
    MGHoverButton* m_btnReset = nullptr;

    QPointer<QWidget> m_trackWindow;
    CustomHighLightTableView* m_tableView = nullptr;
    QStandardItemModel* m_tableModel = nullptr;
    MGCheckButton* m_ckbtnNoSubtitle = nullptr;
    MGCheckButton* m_ckbtnKeepAll = nullptr;
    MGHoverButton* m_btnAdd = nullptr;
    MGHoverButton* m_btnEmbedTips = nullptr;
    MGHoverButton* m_btnKeepTips = nullptr;
    QLabel* m_lblEmbed = nullptr;
    int m_trackWindowHeight = 0;
    bool m_reloadingTable = false;
};
