#pragma once

#include "MainModule/ToolBox/GIFMaker/VideoGifFrameReader.h"

#include "Lumivar/Widgets/IM_PlayerLoadDelegate.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <optional>

class IM_Player;
class QLabel;
class QLineEdit;
class QSlider;
class QWidget;
class TimeLabelFormatter;

// The GIF maker's video tab: one clip, a start and a stretch of 0.5 to 10 s, a preview stepping
// through the stretch four still frames a second (exact seeks, no sound), and the extraction of
// the GIF's frames. Owns its view. GUI thread, except `getGifArray`, which the window calls on its
// worker with the start and duration it read when Create GIF was confirmed.
class VideoMakerViewCtrl : public QObject, public IM_PlayerLoadDelegate {
    Q_OBJECT
public:
    static constexpr int kViewWidth = 720;
    static constexpr int kViewHeight = 440;
    static constexpr double kMinDuration = 0.5;
    static constexpr double kMaxDuration = 10.0;
    static constexpr double kDefaultDuration = 6.0;
    static constexpr double kPreviewStep = 0.25;
    // Slider positions per second.
    static constexpr int kSliderScale = 100;

    // What a clip is, for the tab; a fake stands in for long clips in tests.
    using ClipProbe = std::function<std::optional<VideoGifFrameReader::ClipInfo>(const QString& path)>;

    explicit VideoMakerViewCtrl(QObject* parent = nullptr);
    ~VideoMakerViewCtrl() override;

    QWidget* view() const { return m_view; }
    void setClipProbe(ClipProbe probe) { m_clipProbe = std::move(probe); }

    // Loads the clip at `path` (a path or a file URL's text); false, with "Loading video error."
    // shown, when it cannot be opened.
    bool loadMovieWithPath(const QString& path);
    bool hasAddMovie() const { return m_hasMovie; }

    // What the frame extraction needs, taken on the GUI thread when Create GIF is confirmed.
    struct GifRequest {
        QString moviePath; // empty: no clip
        QString videoName;
        double start = 0.0;
        double duration = 0.0;
    };
    GifRequest gifRequest() const;
    // The frames of the stretch as JPEG files "<clip name>NN.jpg" in `folder`, in time order;
    // frames that cannot be made are left out; none without a clip. Any thread.
    static QStringList getGifArray(const GifRequest& request, const QString& folder);
    // As above for the tab's current clip and stretch (GUI thread).
    QStringList getGifArray(const QString& folder) const { return getGifArray(gifRequest(), folder); }

    void startPreview();
    void stopPreview();
    bool isPreviewing() const { return m_previewTimer.isActive(); }

    // Actions of the controls.
    void startTimeChange();
    void durationTimeChange();
    void sartFailedTimeChange();

    double startTime() const;
    double durationTime() const;
    double movieDuration() const { return m_movieDuration; }
    double curPreViewTime() const { return m_curPreViewTime; }
    QString videoName() const { return m_videoName; }
    // "%.2f MB" of the duration at 0.2 MB a second.
    QString gifSizeText() const;

    // Writes `image` as a JPEG at `path`: 0, or -1 no image, -2 a path that is not absolute, -3 the
    // file cannot be created, -4 the JPEG cannot be written (logged). Replaces a file there.
    static int CGImageWriteToFile(const QImage& image, const QString& path);

    // Parts, for tests and the gallery.
    QSlider* startSlider() const { return m_startSlider; }
    QSlider* durationSlider() const { return m_durationSlider; }
    QLineEdit* durationField() const { return m_durationTime; }
    QLabel* sizeField() const { return m_gifSize; }
    QLabel* tipLabel() const { return m_tip; }
    QWidget* settingsBox() const { return m_settingsBox; }
    QWidget* movieView() const { return m_movieView; }
    QLineEdit* hoursField() const { return m_timeFields[0]; }
    QLineEdit* minutesField() const { return m_timeFields[1]; }
    QLineEdit* secondsField() const { return m_timeFields[2]; }
    QLineEdit* hundredthsField() const { return m_timeFields[3]; }
    TimeLabelFormatter* formatter(int field) const { return m_formatters[field]; }
    IM_Player* player() const { return m_player; }
    bool isPlayerReady() const { return m_playerReady; }

    void playerDidLoadFile(IM_Player* player, const QString& error) override;

private:
    void buildView();
    void loadMovieError(const QString& message);
    void setTimedForamt();
    void setTimeStringValue(float seconds);
    void setGifSize();
    void seekTo(double seconds);
    void previewGif();
    void setupPlayer();

    QPointer<QWidget> m_view;
    QWidget* m_settingsBox = nullptr;
    QWidget* m_movieView = nullptr;
    QLabel* m_tip = nullptr;
    QLabel* m_startLabel = nullptr;
    QLabel* m_durationLabel = nullptr;
    QLabel* m_sizeLabel = nullptr;
    QSlider* m_startSlider = nullptr;
    QSlider* m_durationSlider = nullptr;
    QLineEdit* m_durationTime = nullptr;
    QLabel* m_gifSize = nullptr;
    QWidget* m_timeBox = nullptr;
    QLineEdit* m_timeFields[4] = {};
    TimeLabelFormatter* m_formatters[4] = {};

    IM_Player* m_player = nullptr;
    bool m_playerReady = false;
    bool m_wantsPreview = false;
    bool m_hasMovie = false;
    QString m_moviePath;
    QString m_videoName;
    double m_movieDuration = 0.0;
    double m_curPreViewTime = 0.0;
    QTimer m_previewTimer;
    ClipProbe m_clipProbe;
};
