/*
 * Lets the user pick a stretch of a clip, previews it in a loop and writes its frames as JPEG
 * files for a GIF. Loading probes the clip first, then sets the slider ranges and time fields, and
 * only then hands the path to the player. The preview needs both a loaded clip and a player that
 * has reported ready, so a start requested too early is remembered and carried out later. The
 * start slider holds the start time and the duration text holds the duration; a request copies
 * both, and frame writing works from that copy alone.
 */
#include "MainModule/ToolBox/GIFMaker/VideoMakerViewCtrl.h"

#include "BasicModule/TimeScheduler/TimeLabelFormatter.h"
#include "Foundation/CocoaControl/View/BackgroundView.h"
#include "Foundation/ThemeKit/ThemeColor.h"
#include "MainModule/ToolBox/GIFMaker/GifMakerConstants.h"
#include "MainModule/ToolBox/GIFMaker/GifMakerLabel.h"

#include "Basterra/IM_Logger.h"
#include "Lumivar/Widgets/IM_Player.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QUrl>

#include <cmath>

using namespace GifMakerConstants;

namespace {

QString localized(const char* text)
{
    return QCoreApplication::translate("Localizable", text);
}

QLabel* textLabel(QWidget* parent, const QRect& frame, int pixelSize = 12, bool bold = false)
{
    QLabel* label = GifMakerLabel::textLabel(parent, pixelSize, bold);
    label->setGeometry(frame);
    return label;
}

int sliderValue(double seconds)
{
    return int(std::lround(seconds * VideoMakerViewCtrl::kSliderScale));
}

double sliderSeconds(const QSlider* slider)
{
    return double(slider->value()) / VideoMakerViewCtrl::kSliderScale;
}

} // namespace

// The probe is held as a replaceable function, with the real reader as its default.
VideoMakerViewCtrl::VideoMakerViewCtrl(QObject* parent) : QObject(parent), m_clipProbe(&VideoGifFrameReader::probe)
{
    m_previewTimer.setInterval(int(kPreviewStep * 1000));
    connect(&m_previewTimer, &QTimer::timeout, this, &VideoMakerViewCtrl::previewGif);
    buildView();
}

// The delegate is cleared before the player stops, so no load report can reach a half-destroyed
// object. The view was created without a parent and is deleted here, after the player that draws
// into it has stopped.
VideoMakerViewCtrl::~VideoMakerViewCtrl()
{
    m_previewTimer.stop();
    if (m_player) {
        m_player->setLoadDelegate(nullptr);
        m_player->stop();
    }
    delete m_view;
}

// The tip and the settings box cover the same area, and one of them is shown at a time: the tip
// until a clip loads, the box afterwards.
void VideoMakerViewCtrl::buildView()
{
    m_view = new QWidget;
    m_view->setObjectName(QStringLiteral("VideoMakerView"));
    m_view->resize(kViewWidth, kViewHeight);

    m_tip = textLabel(m_view, QRect(), 13);
    m_tip->setAlignment(Qt::AlignCenter);
    m_tip->setText(QStringLiteral("%1").arg(localized(kVideoTip)));
    m_tip->adjustSize();
    m_tip->move((kViewWidth - m_tip->width()) / 2, (kViewHeight - m_tip->height()) / 2);

    m_settingsBox = new QWidget(m_view);
    m_settingsBox->setGeometry(0, 0, kViewWidth, kViewHeight);
    auto* movie = new BackgroundView(m_settingsBox);
    movie->setGeometry(20, 16, kViewWidth - 40, 300);
    movie->setBackgroundColor(ThemeColor::titleBarColor());
    m_movieView = movie;

    constexpr int labelX = 20;
    constexpr int sliderX = 110;
    constexpr int sliderWidth = 390;
    constexpr int row1 = 332;
    constexpr int row2 = 370;
    constexpr int row3 = 404;
    m_startLabel = textLabel(m_settingsBox, QRect(labelX, row1, 88, 24));
    m_startLabel->setText(localized(kStartTime));
    m_durationLabel = textLabel(m_settingsBox, QRect(labelX, row2, 88, 24));
    m_durationLabel->setText(localized(kDuration));
    m_sizeLabel = textLabel(m_settingsBox, QRect(labelX, row3, 88, 24));
    m_sizeLabel->setText(localized(kSize));

    m_startSlider = new QSlider(Qt::Horizontal, m_settingsBox);
    m_startSlider->setGeometry(sliderX, row1, sliderWidth, 24);
    m_durationSlider = new QSlider(Qt::Horizontal, m_settingsBox);
    m_durationSlider->setGeometry(sliderX, row2, sliderWidth, 24);
    connect(m_startSlider, &QSlider::valueChanged, this, [this] { startTimeChange(); });
    connect(m_durationSlider, &QSlider::valueChanged, this, [this] { durationTimeChange(); });

    // Hours, minutes, seconds, hundredths.
    auto* timeControlBox = new BackgroundView(m_settingsBox);
    timeControlBox->setGeometry(sliderX + sliderWidth + 20, row1, 170, 24);
    timeControlBox->setBackgroundColor(ThemeColor::textfieldBGColor());
    m_timeBox = timeControlBox;
    const char* separators[] = {":", ":", "."};
    for (int i = 0; i < 4; ++i) {
        auto* field = new QLineEdit(m_timeBox);
        // Fields are 28 wide with a pitch of 40, which leaves exactly 12 for the separator: the
        // first field spans 8 to 36, its colon 36 to 48, and the next field starts at 48.
        field->setGeometry(8 + i * 40, 2, 28, 20);
        field->setAlignment(Qt::AlignCenter);
        field->setFrame(false);
        m_formatters[i] = new TimeLabelFormatter(field);
        m_formatters[i]->setMinIntValue(0);
        field->setValidator(m_formatters[i]);
        connect(field, &QLineEdit::editingFinished, this, [this] { sartFailedTimeChange(); });
        m_timeFields[i] = field;
        if (i < 3) {
            auto* separator = textLabel(m_timeBox, QRect(36 + i * 40, 2, 12, 20));
            separator->setAlignment(Qt::AlignCenter);
            separator->setText(QString::fromLatin1(separators[i]));
        }
    }
    m_formatters[3]->setMaxIntValue(99);

    m_durationTime = new QLineEdit(m_settingsBox);
    m_durationTime->setGeometry(sliderX + sliderWidth + 20, row2, 60, 24);
    m_durationTime->setReadOnly(true);
    auto* seconds = textLabel(m_settingsBox, QRect(sliderX + sliderWidth + 84, row2, 20, 24));
    seconds->setText(QStringLiteral("s"));
    m_gifSize = textLabel(m_settingsBox, QRect(sliderX, row3, 200, 24), 14, true);

    // No clip yet.
    for (QSlider* slider : {m_startSlider, m_durationSlider}) {
        const QSignalBlocker quiet(slider);
        slider->setValue(0);
        slider->setEnabled(false);
    }
    m_durationTime->clear();
    m_gifSize->clear();
    m_durationTime->setEnabled(false);
    m_timeBox->setEnabled(false);
    m_settingsBox->hide();
    m_tip->show();
}

// One player is made on first use and kept for later clips, so repeated calls do nothing.
void VideoMakerViewCtrl::setupPlayer()
{
    if (m_player) {
        return;
    }
    m_player = new IM_Player(this);
    m_player->setLoadDelegate(this);
    m_player->setDecodeVideo(true, false); // still frames, no sound
    m_player->setSilentMode(true);
    m_player->createPlayerRect(QRectF(m_movieView->rect()), m_movieView);
}

bool VideoMakerViewCtrl::loadMovieWithPath(const QString& pathOrUrl)
{
    m_previewTimer.stop();
    // Accepts a file URL as well as a plain path; text that is not a file URL is used unchanged.
    const QUrl url(pathOrUrl);
    const QString path = url.isLocalFile() ? url.toLocalFile() : pathOrUrl;
    m_videoName = QFileInfo(path).completeBaseName();
    const auto clip = m_clipProbe ? m_clipProbe(path) : std::nullopt;
    if (!clip) {
        loadMovieError(localized(kVideoLoadError));
        return false;
    }
    m_hasMovie = true;
    m_moviePath = path;
    m_movieDuration = clip->length;
    const double length = m_movieDuration;
    for (QSlider* slider : {m_startSlider, m_durationSlider}) {
        slider->setEnabled(true);
    }
    m_durationTime->setEnabled(true);
    m_timeBox->setEnabled(true);
    {
        // Changing range or value would fire the change handlers, and the start handler would seek
        // a player that may still hold the previous clip. The labels the handlers would have
        // refreshed are therefore set by hand below.
        const QSignalBlocker quietStart(m_startSlider);
        const QSignalBlocker quietDuration(m_durationSlider);
        m_startSlider->setRange(0, sliderValue(length));
        m_startSlider->setValue(0);
        // A clip shorter than the shortest stretch is taken whole.
        const double maximum = length < kMaxDuration ? length : kMaxDuration;
        m_durationSlider->setRange(sliderValue(std::min(kMinDuration, maximum)), sliderValue(maximum));
        m_durationSlider->setValue(sliderValue(length < kDefaultDuration ? length : kDefaultDuration));
    }
    // This text is more than display: durationTime() reads the duration back from it, so it must
    // be filled before the preview or a request uses it.
    m_durationTime->setText(QString::asprintf("%.2f", sliderSeconds(m_durationSlider)));
    m_curPreViewTime = 0.0;
    setTimedForamt();
    // Readiness is withdrawn before the new path is given, so the report for this clip can set it
    // again. Whether that report comes at once or later, startPreview() below either starts the
    // timer or leaves a wish for playerDidLoadFile().
    m_playerReady = false;
    setupPlayer();
    m_player->setPlayFilePath(path);
    m_settingsBox->show();
    m_tip->hide();
    setGifSize();
    startPreview();
    return true;
}

// Returns to the tip, now carrying the message. With the clip flag down, gifRequest() answers an
// empty request and the preview cannot start.
void VideoMakerViewCtrl::loadMovieError(const QString& message)
{
    m_hasMovie = false;
    m_moviePath.clear();
    m_movieDuration = 0.0;
    for (QSlider* slider : {m_startSlider, m_durationSlider}) {
        // Without the blocker, the reset would run durationTimeChange(), which does not check for
        // a clip.
        const QSignalBlocker quiet(slider);
        slider->setValue(0);
        slider->setEnabled(false);
    }
    m_settingsBox->hide();
    m_tip->setText(message);
    m_tip->adjustSize();
    m_tip->move((kViewWidth - m_tip->width()) / 2, (kViewHeight - m_tip->height()) / 2);
    m_tip->show();
}

// An empty error means the clip is open. The wish is cleared before starting, so one request
// starts one preview.
void VideoMakerViewCtrl::playerDidLoadFile(IM_Player* /*player*/, const QString& error)
{
    m_playerReady = error.isEmpty();
    if (m_playerReady && m_wantsPreview) {
        m_wantsPreview = false;
        startPreview();
    }
}

// Limits each field to what the clip's length allows and locks the units it does not reach. A clip
// of 754.3 s splits into 0 h, 12 min, 34 s: hours are locked, minutes go to 12 and seconds to 59.
// A clip of 42.7 s locks the minutes too and stops the seconds at 42.
void VideoMakerViewCtrl::setTimedForamt()
{
    const double length = m_movieDuration;
    const int hours = int(length / 3600);
    const double rest = length - 3600.0 * hours;
    const int minutes = int(rest / 60);
    const int restSeconds = int(rest - 60.0 * minutes);
    const char* texts[] = {"00", "00", "00", "0"};
    for (int i = 0; i < 4; ++i) {
        m_timeFields[i]->setText(QString::fromLatin1(texts[i]));
        m_timeFields[i]->setReadOnly(false);
        m_formatters[i]->setMinIntValue(0);
    }
    m_formatters[3]->setMaxIntValue(99);
    if (hours >= 1) {
        m_formatters[0]->setMaxIntValue(hours);
        m_formatters[1]->setMaxIntValue(59);
        m_formatters[2]->setMaxIntValue(minutes >= 1 ? 59 : restSeconds);
        return;
    }
    m_formatters[0]->setMaxIntValue(0);
    m_timeFields[0]->setReadOnly(true);
    if (minutes >= 1) {
        m_formatters[1]->setMaxIntValue(minutes);
        m_formatters[2]->setMaxIntValue(59);
    } else {
        m_formatters[1]->setMaxIntValue(0);
        m_timeFields[1]->setReadOnly(true);
        m_formatters[2]->setMaxIntValue(restSeconds);
    }
}

// Splits seconds over the four fields: 3725.25 gives 01, 02, 05 and 25.
void VideoMakerViewCtrl::setTimeStringValue(float seconds)
{
    const int h = int(seconds / 3600);
    float rest = seconds - 3600.0f * h;
    const int m = int(rest / 60);
    rest -= 60.0f * m;
    const int s = int(rest);
    // The small addition makes up for float values just under a whole hundredth: 2.3 is stored
    // slightly low, and plain truncation would show 29 instead of 30.
    const int f = int((rest - s) * 100 + 1e-3f);
    m_timeFields[0]->setText(QString::asprintf("%02d", h));
    m_timeFields[1]->setText(QString::asprintf("%02d", m));
    m_timeFields[2]->setText(QString::asprintf("%02d", s));
    m_timeFields[3]->setText(QString::asprintf("%d", f));
}

double VideoMakerViewCtrl::startTime() const
{
    return sliderSeconds(m_startSlider);
}

// Taken from the text, so the value is already rounded to two decimals.
double VideoMakerViewCtrl::durationTime() const
{
    return m_durationTime->text().toDouble();
}

// Also rewrites the time fields, so typed values end up showing the position the slider really
// took. A running preview carries on from the new start.
void VideoMakerViewCtrl::startTimeChange()
{
    if (!m_hasMovie) {
        return;
    }
    m_curPreViewTime = startTime();
    setTimeStringValue(float(m_curPreViewTime));
    seekTo(m_curPreViewTime);
}

// Joins the typed fields into seconds: 1, 2, 5 and 25 give 3725.25. The fields together can still
// exceed the clip, for instance 12:59 in one of 12:34; the slider then clamps the value to its
// range.
void VideoMakerViewCtrl::sartFailedTimeChange()
{
    const double start = m_timeFields[0]->text().toInt() * 3600.0 + m_timeFields[1]->text().toInt() * 60.0 +
                         m_timeFields[2]->text().toInt() + m_timeFields[3]->text().toInt() / 100.0;
    {
        // Blocked so that the handler runs once, through the call below, which is needed even when
        // the slider's value does not change because the fields must still be rewritten.
        const QSignalBlocker quiet(m_startSlider);
        m_startSlider->setValue(sliderValue(float(start)));
    }
    startTimeChange();
}

void VideoMakerViewCtrl::durationTimeChange()
{
    m_durationTime->setText(QString::asprintf("%.2f", sliderSeconds(m_durationSlider)));
    setGifSize();
}

// An estimate from the duration alone, at 0.2 MB per second: 5 s shows 1.00 MB. The clip's
// dimensions play no part.
QString VideoMakerViewCtrl::gifSizeText() const
{
    return QString::asprintf("%.2f MB", double(float(sliderSeconds(m_durationSlider)) * 50.0f * 4.0f / 1000.0f));
}

void VideoMakerViewCtrl::setGifSize()
{
    m_gifSize->setText(gifSizeText());
}

// Seeks are dropped until the player has opened the clip; startPreview() seeks again once it has.
void VideoMakerViewCtrl::seekTo(double seconds)
{
    if (m_player && m_playerReady && seconds >= 0) {
        m_player->seekRealPlayTime(seconds);
    }
}

void VideoMakerViewCtrl::startPreview()
{
    if (m_previewTimer.isActive() || !m_hasMovie) {
        return;
    }
    if (!m_playerReady) {
        m_wantsPreview = true; // begins when the player has opened the clip
        return;
    }
    m_curPreViewTime = startTime();
    setupPlayer();
    seekTo(m_curPreViewTime);
    m_previewTimer.start();
}

void VideoMakerViewCtrl::previewGif()
{
    if (!m_hasMovie) {
        return;
    }
    m_curPreViewTime += kPreviewStep;
    // The tolerance keeps rounding in the repeated additions from cutting off the last position.
    // With start 2 and duration 1 the preview runs up to 3.0 and then jumps back to 2.0. Both
    // bounds are read on each tick, so slider moves take effect at once.
    if (m_curPreViewTime > startTime() + durationTime() + 1e-9) {
        m_curPreViewTime = startTime();
    }
    seekTo(m_curPreViewTime);
}

void VideoMakerViewCtrl::stopPreview()
{
    // Dropping the wish matters while a clip is still opening, since its load report would
    // otherwise start the preview after this stop.
    m_wantsPreview = false;
    m_previewTimer.stop();
    m_curPreViewTime = startTime();
    seekTo(m_curPreViewTime);
}

// Copies the widget values into a plain request, so the frames can be written later without
// touching the view.
VideoMakerViewCtrl::GifRequest VideoMakerViewCtrl::gifRequest() const
{
    if (!m_hasMovie) {
        return {};
    }
    return {m_moviePath, m_videoName, startTime(), durationTime()};
}

// Works from its arguments alone and returns the written files in time order. An empty request or
// an unreadable clip gives an empty list.
QStringList VideoMakerViewCtrl::getGifArray(const GifRequest& request, const QString& folder)
{
    if (request.moviePath.isEmpty()) {
        return {};
    }
    QStringList paths;
    const auto take = [&](int index, const QImage& picture) {
        // The index is padded to at least two digits: 7 gives 07 and 100 stays 100.
        const QString path = QDir(folder).filePath(request.videoName + QString::asprintf("%02d.jpg", index));
        // A picture that fails to write is left out of the list and reading goes on, so the
        // numbers in the names may have gaps.
        if (CGImageWriteToFile(picture, path) == 0) {
            paths << path;
        }
        return true;
    };
    VideoGifFrameReader::read(request.moviePath, request.start, request.duration, kVideoFrameStep, take);
    return paths;
}

// Answers 0 on success, -1 for a null image, -2 for an empty or relative path, -3 when the file
// cannot be opened and -4 when writing fails. An existing file at the path is overwritten.
int VideoMakerViewCtrl::CGImageWriteToFile(const QImage& image, const QString& path)
{
    if (image.isNull()) {
        return -1;
    }
    if (path.isEmpty() || QDir::isRelativePath(path)) {
        return -2;
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return -3;
    }
    QImageWriter writer(&file, "jpeg");
    // Flushing before success is reported brings out errors of buffered data, such as a full disk.
    // The partial file is then removed so no broken frame stays in the folder.
    if (!writer.write(image) || !file.flush()) {
        IM_Logger::share().logError("Failed to write image to %s", qUtf8Printable(path));
        file.close();
        file.remove();
        return -4;
    }
    return 0;
}
