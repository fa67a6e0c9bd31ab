#pragma once

#include "BasicModule/MediaInformation/IMediaInformationWindow.h"

#include <QList>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <memory>
#include <optional>

class AudioStreamInfoViewCtrl;
class BackgroundView;
class IM_MediaItem;
class MGHoverButton;
class MediaInfomationView;
class ModalRunDialog;
class QDialog;
class QLabel;
class QScrollArea;
class QWidget;
class SubtitleStreamInfoViewCtrl;
class VideoStreamInfoViewCtrl;
struct ProgramInfo;

// The modal "Information" window: the general lines of one probed item (name, format, duration,
// bit rate, size, stream counts) and one panel per stream, stacked in a scroll area (video 220,
// audio 180, subtitle 150 points high), with Copy (the same text to the clipboard) and Close.
// Made once by its caller and reused; each showing fills it from scratch and closing empties it.
// GUI thread.
class MediaInfomationWinCtrl : public QObject, public IMediaInformationWindow {
    Q_OBJECT
public:
    enum BasePair { Name, Format, Duration, CodeRate, FileSize, VideoCount, AudioCount, SubtitleCount };
    static constexpr int kBasePairCount = 8;

    MediaInfomationWinCtrl();
    ~MediaInfomationWinCtrl() override;

    void showInformation(const std::shared_ptr<IM_MediaItem>& item, const QRect& parentRect) override;
    // Shows, fills and runs the window; answers 0 once it is closed.
    int runModalWithMediaItem(const std::shared_ptr<IM_MediaItem>& item, const QRect& parentRect);

    // Where the window's frame goes over `parent`: centred, each size difference cut to a whole
    // number before the integer halving; nothing (centre on the screen) for the all-zero rectangle.
    static std::optional<QPoint> centredOrigin(const QRect& parent, const QSize& window);

    // Fills the window for `item` without running it (the showing's filling step).
    void resetStreamsInfoViewsAndInfos(const std::shared_ptr<IM_MediaItem>& item);
    void clearStreamsInfoViews();
    void resetBaseInfo(const ProgramInfo& info, const QString& path);
    QString getBaseInfo() const;
    // Every line of the window: the general block, then the video, audio and subtitle panels.
    QString copyText() const;
    QRect streamInfoFrameByStartY(int y, int fixedHeight) const;

    void copyClick();
    void closeClick();

    QDialog* window() const;
    QScrollArea* scrollView() const { return m_scrollView; }
    MediaInfomationView* infoView() const { return m_infoView; }
    QWidget* baseView() const { return m_baseView; }
    QLabel* baseLabel(BasePair pair) const { return m_baseLabels[pair]; }
    QLabel* baseValue(BasePair pair) const { return m_baseValues[pair]; }
    MGHoverButton* copyBtn() const { return m_copyBtn; }
    MGHoverButton* closeBtn() const { return m_closeBtn; }
    const QList<std::shared_ptr<VideoStreamInfoViewCtrl>>& videoViewCtrlArr() const { return m_video; }
    const QList<std::shared_ptr<AudioStreamInfoViewCtrl>>& audioViewCtrlArr() const { return m_audio; }
    const QList<std::shared_ptr<SubtitleStreamInfoViewCtrl>>& subtitleViewCtrlArr() const { return m_subtitle; }
    std::shared_ptr<IM_MediaItem> mediaItem() const { return m_mediaItem; }

    // The window is closing: the panels go, the item is let go.
    void windowWillClose();

private:
    // One panel per stream present, stacked from `y` (moved past them).
    template <class Panel, class Streams>
    void addPanels(const Streams& streams, QList<std::shared_ptr<Panel>>& panels, int& y);

    std::unique_ptr<ModalRunDialog> m_window;
    QScrollArea* m_scrollView = nullptr;
    MediaInfomationView* m_infoView = nullptr;
    QWidget* m_baseView = nullptr;
    QLabel* m_baseLabels[kBasePairCount] = {};
    QLabel* m_baseValues[kBasePairCount] = {};
    BackgroundView* m_splitLine1 = nullptr;
    MGHoverButton* m_copyBtn = nullptr;
    MGHoverButton* m_closeBtn = nullptr;
    QList<std::shared_ptr<VideoStreamInfoViewCtrl>> m_video;
    QList<std::shared_ptr<AudioStreamInfoViewCtrl>> m_audio;
    QList<std::shared_ptr<SubtitleStreamInfoViewCtrl>> m_subtitle;
    std::shared_ptr<IM_MediaItem> m_mediaItem;
};
