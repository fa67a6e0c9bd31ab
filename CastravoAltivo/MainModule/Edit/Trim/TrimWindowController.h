#pragma once

#include "MainModule/Convert/Convertering/ITrimWindow.h"
#include "MainModule/Edit/Player/PlayerViewControllerDelegate.h"
#include "Foundation/CocoaControl/Window/ModalRunDialog.h"
#include "MainModule/Edit/Trim/Timeline/Controller/TimelineViewControllerDelegate.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>

#include <array>
#include <cstdint>
#include <memory>

class BackgroundView;
class EditBackgroundView;
class IM_MediaItem;
class MGCheckButton;
class MGHoverButton;
class OnlyIntegerValueFormatter2;
class PlayerViewController;
class QLabel;
class QLineEdit;
class QSlider;
class TimelineViewController;
class TrimSection;

// The modal window in which the user cuts one item into kept sections: the trim-mode preview
// (the kept sections played joined) over the timeline, the playhead's exact time in four fields
// with two step arrows, Cut, Delete, Fit and Reset, the zoom slider and buttons, "Merge All
// Segments", Cancel and OK. Edits go straight into the item's sections; copies taken at opening
// put them back when the user discards. Clicks, keys and the fields do nothing until the preview
// is ready, 1.0 s after opening. GUI thread.
class TrimWindowController : public QObject,
                             public ITrimWindow,
                             public PlayerViewControllerDelegate,
                             public TimelineViewControllerDelegate {
    Q_OBJECT
public:
    static constexpr int kReadyDelayMs = 1000;
    static constexpr int kOptionHeight = 40;
    static constexpr int kDefaultWidth = 960;
    static constexpr int kDefaultHeight = 680;

    explicit TrimWindowController(QObject* parent = nullptr);
    ~TrimWindowController() override;

    int runModalWithMediaItem(const std::shared_ptr<IM_MediaItem>& item, const QRect& parentRect,
                              bool isEditList) override;

    // Tests shorten the wait before the window takes input.
    void setReadyDelayMs(int ms) { m_readyDelayMs = ms; }
    bool isPlayerReady() const { return m_playerReady; }
    int result() const { return m_result; }

    ModalRunDialog* window() const { return m_window; }
    PlayerViewController* playerCtrl() const { return m_playerCtrl; }
    TimelineViewController* timelineCtrl() const { return m_timelineCtrl; }
    MGHoverButton* cutButton() const { return m_cutBtn; }
    MGHoverButton* deleteButton() const { return m_deleteBtn; }
    MGHoverButton* fitButton() const { return m_fitBtn; }
    MGHoverButton* resetButton() const { return m_resetBtn; }
    MGHoverButton* cancelButton() const { return m_cancelBtn; }
    MGHoverButton* okButton() const { return m_okBtn; }
    MGHoverButton* incArrowButton() const { return m_incBtn; }
    MGHoverButton* redArrowButton() const { return m_redBtn; }
    MGHoverButton* zoomInButton() const { return m_zoomInBtn; }
    MGHoverButton* zoomOutButton() const { return m_zoomOutBtn; }
    QSlider* zoomSlider() const { return m_zoomSlider; }
    MGCheckButton* mergeBox() const { return m_mergeBox; }
    QLabel* totalTimeLabel() const { return m_totalTimeLabel; }
    QLabel* currentTimeLabel() const { return m_currentTimeLabel; }
    // hours, minutes, seconds, frames
    QLineEdit* timeField(int index) const { return m_fields.at(size_t(index)); }
    // The time the fields show, in seconds.
    double fieldsTime() const;

    // Actions.
    void splitClick();
    void deleteClick();
    void fitClick();
    void resetClick();
    void changeTimelineScale();
    void incTimelineScale();
    void decTimelineScale();
    void clickIncTrimTime();
    void clickRedTrimTime();
    void cancelClick();
    void OKClick();

    // PlayerViewControllerDelegate
    void playerViewCtrlChangedProgressTime(PlayerViewController* ctrl, double seconds) override;
    // TimelineViewControllerDelegate
    void timelineUpdateSplitEnabled(bool enabled) override;
    void timelineUpdateTrimed() override;
    void timelineScaleValueChanged() override;
    void timelineScaleMinValueChanged(double value) override;

private:
    void buildWindow();
    void layoutWindow();
    void showTime(double seconds);
    void controlTextDidEndEditing();
    void stepTime(bool up);
    bool askIsCancelExit();
    void saveExit();
    void discardExit();
    void closeWindow();
    void timelineDidChanged(bool needPlay);
    void windowResized();
    void setSliderMinimum(double value);
    double playerVirtualLength() const;
    double playerVirtualProgress() const;

    QPointer<ModalRunDialog> m_window;
    PlayerViewController* m_playerCtrl = nullptr;
    TimelineViewController* m_timelineCtrl = nullptr;
    EditBackgroundView* m_previewHost = nullptr;
    EditBackgroundView* m_optionBar = nullptr;
    EditBackgroundView* m_timelineHost = nullptr;
    EditBackgroundView* m_bottomBar = nullptr;
    QLabel* m_currentTimeLabel = nullptr;
    QLabel* m_totalTimeLabel = nullptr;
    BackgroundView* m_fieldsBackground = nullptr;
    std::array<QLineEdit*, 4> m_fields{};
    std::array<OnlyIntegerValueFormatter2*, 4> m_formatters{};
    std::array<QLabel*, 3> m_dots{};
    MGHoverButton* m_incBtn = nullptr;
    MGHoverButton* m_redBtn = nullptr;
    MGHoverButton* m_cutBtn = nullptr;
    MGHoverButton* m_fitBtn = nullptr;
    MGHoverButton* m_deleteBtn = nullptr;
    MGHoverButton* m_resetBtn = nullptr;
    MGHoverButton* m_cancelBtn = nullptr;
    MGHoverButton* m_okBtn = nullptr;
    QLabel* m_zoomLabel = nullptr;
    MGHoverButton* m_zoomOutBtn = nullptr;
    MGHoverButton* m_zoomInBtn = nullptr;
    QSlider* m_zoomSlider = nullptr;
    MGCheckButton* m_mergeBox = nullptr;

    std::shared_ptr<IM_MediaItem> m_mediaItem;
    QList<std::shared_ptr<TrimSection>> m_saveTrimArray;
    int m_result = NothingChanged;
    bool m_playerReady = false;
    int64_t m_mergeStateAtOpen = 0;
    int m_readyDelayMs = kReadyDelayMs;
};
