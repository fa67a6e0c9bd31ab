// The live edits of IM_EffectPlayer: each writes the item's record and lets the playback rebuild
// its graphs from it, so the view always shows what the conversion writes.
#include "Lumivar/Widgets/IM_EffectPlayer.h"

#include "Lumivar/LumivarPlayback.h"
#include "Lumivar/LumivarSource.h"
#include "Lumivar/Widgets/IM_PlayerLoadDelegate.h"

#include "Basterra/IM_Logger.h"
#include "Questrel/IM_MediaItem.h"
#include "Questrel/tagEffectData.h"
#include "Questrel/tagExternalSubtitle.h"
#include "Questrel/tagMediaInfo.h"
#include "Questrel/tagRotationData.h"
#include "Questrel/tagWatermarkEffect.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>
#include <QThreadPool>

#include <algorithm>
#include <cmath>

namespace {

// The longest path the item's records take.
constexpr qsizetype kMaxRecordPath = 1023;
// Milliseconds, the shortest gap editChanged() leaves between two rebuilds during play.
constexpr int kFrameMs = 40; // edits closer together than a frame are shown once while playing
constexpr double kMinVRScale = 0.2;
constexpr double kMaxVRScale = 1.2;

// T is deduced from all three numbers, so they must have the same type; that is why the unsigned
// font size is given 1u and 1000u. `what` only names the value in the log.
template <class T> T clamped(const char* what, T value, T low, T high)
{
    if (value < low || value > high) {
        const T used = std::clamp(value, low, high);
        IM_Logger::share().logError("IM_EffectPlayer: %s %s is outside %s to %s; %s is used", what,
                                    qUtf8Printable(QString::number(value)), qUtf8Printable(QString::number(low)),
                                    qUtf8Printable(QString::number(high)), qUtf8Printable(QString::number(used)));
        return used;
    }
    return value;
}

// Counts UTF-16 units, as QString::size() does, not bytes. A path of exactly 1023 units still
// fits.
bool pathFits(const char* what, const QString& path)
{
    if (path.size() > kMaxRecordPath) {
        IM_Logger::share().logError("IM_EffectPlayer: the %s path is longer than %d characters and was not taken.",
                                    what, int(kMaxRecordPath));
        return false;
    }
    return true;
}

int32_t fontTraitsOf(const QFont& font)
{
    return (font.italic() ? kSubtitleFontTraitItalic : 0) | (font.bold() ? kSubtitleFontTraitBold : 0);
}

} // namespace

// A borrowed pointer, null when the playback has no item. The playback shares the ownership, so
// don't keep it beyond the current call.
IM_MediaItem* IM_EffectPlayer::editedItem() const
{
    return m_playback->item().get();
}

// Call this after the record is written. It only arms a single-shot timer; rebuild() runs later
// from the event loop, so several edits made in one handler end in one rebuild.
void IM_EffectPlayer::editChanged()
{
    if (!m_rebuild) {
        m_rebuild = new QTimer(this);
        m_rebuild->setSingleShot(true);
        connect(m_rebuild, &QTimer::timeout, this, [this] { rebuild(); });
    }
    if (m_rebuild->isActive()) {
        return; // the waiting rebuild reads the record as it is then: the last edit wins
    }
    // Playing, a rebuild starts decoding again: at most one a frame. Paused, the picture on screen
    // is filtered again, and the playback itself takes the last of the edits made meanwhile.
    const qint64 since = m_sinceRebuild.isValid() ? m_sinceRebuild.elapsed() : kFrameMs;
    // An edit 15 ms after the last rebuild waits 25 ms during play; one after 40 ms or more, or
    // the first of all, waits 0 ms. Paused, the delay is always 0, which still means the next turn
    // of the event loop.
    m_rebuild->start(isPlay() ? int(std::max<qint64>(0, kFrameMs - since)) : 0);
}

void IM_EffectPlayer::rebuild()
{
    // The gap is counted from the start of a rebuild, also of one that updateIfNotPlay() asks for
    // directly, so the next edit during play keeps its distance from that one too.
    m_sinceRebuild.restart();
    m_playback->updateItem();
}

// ---- crop pane

void IM_EffectPlayer::setDisplayResizeMethod(int32_t method)
{
    // The pattern of the plain setters below: without an item nothing happens, otherwise the value
    // is brought into range, written to the record and announced with editChanged(). The order
    // matters, since the rebuild reads the record and not the argument.
    if (IM_MediaItem* item = editedItem()) {
        item->setImageResizeModel(clamped("resize method", method, 0, 5));
        editChanged();
    }
}

// Runs `change` at once on a copy of the item's rotation and hands the result back through
// setRotation(), so a change touches only the fields it names and the others keep their values.
void IM_EffectPlayer::changeRotation(const std::function<void(tagRotationData&)>& change)
{
    if (IM_MediaItem* item = editedItem()) {
        tagRotationData rotation = *item->rotation();
        change(rotation);
        item->setRotation(&rotation);
        editChanged();
    }
}

void IM_EffectPlayer::rotateLeft()
{
    // Counts quarter turns modulo 4, so four calls lead back to 0.
    changeRotation([](tagRotationData& r) { r.quarterTurns = (r.quarterTurns + 1) % 4; });
}

void IM_EffectPlayer::rotateRight()
{
    // Adding 3 is one turn back without going below zero: 0 becomes 3, and 3 becomes 2.
    // Subtracting 1 would give -1 at 0, as % keeps the sign in C++.
    changeRotation([](tagRotationData& r) { r.quarterTurns = (r.quarterTurns + 3) % 4; });
}

void IM_EffectPlayer::flipHorizontal()
{
    changeRotation([](tagRotationData& r) { r.horizontalFlip = r.horizontalFlip ? 0 : 1; });
}

void IM_EffectPlayer::flipVertical()
{
    changeRotation([](tagRotationData& r) { r.verticalFlip = r.verticalFlip ? 0 : 1; });
}

void IM_EffectPlayer::resetRotation()
{
    // A fresh record clears the turns and both flips together.
    changeRotation([](tagRotationData& r) { r = tagRotationData(); });
}

// Keeps the crop inside the picture and at least 2 pixels wide and high. The rectangle is limited,
// not refused, and a log line tells when it had to change.
void IM_EffectPlayer::setCropRect(const tagRECT& rect)
{
    IM_MediaItem* item = editedItem();
    if (!item) {
        return;
    }
    const int32_t width = item->width();
    const int32_t height = item->height();
    tagRECT kept = rect;
    // While the item's size is not known (0), there is nothing to limit against and the rectangle
    // is stored as given.
    if (width > 0 && height > 0) {
        // Left and top go first because the limits of right and bottom start from them. In a 1920
        // pixel wide picture, left 1919 and right 4000 become 1918 and 1920; a right edge at or
        // before the left one becomes left + 2.
        kept.left = std::clamp(rect.left, 0, width - 2);
        kept.top = std::clamp(rect.top, 0, height - 2);
        kept.right = std::clamp(rect.right, kept.left + 2, width);
        kept.bottom = std::clamp(rect.bottom, kept.top + 2, height);
    }
    if (!(kept == rect)) {
        IM_Logger::share().logError("IM_EffectPlayer: crop %d,%d,%d,%d lies outside the %dx%d picture; kept inside it",
                                    rect.left, rect.top, rect.right, rect.bottom, width, height);
    }
    item->setCropRect(&kept);
    editChanged();
}

// ---- effect pane

void IM_EffectPlayer::setBrightness(int32_t value)
{
    if (IM_MediaItem* item = editedItem()) {
        // Written straight into the item's effect record, so there is no setter call to hand it
        // back as for the rotation.
        item->effect()->brightness = clamped("brightness", value, -100, 100);
        editChanged();
    }
}

void IM_EffectPlayer::setContrast(int32_t value)
{
    if (IM_MediaItem* item = editedItem()) {
        item->effect()->contrast = clamped("contrast", value, -100, 100);
        editChanged();
    }
}

void IM_EffectPlayer::setSaturation(int32_t value)
{
    if (IM_MediaItem* item = editedItem()) {
        item->effect()->saturation = clamped("saturation", value, -100, 100);
        editChanged();
    }
}

void IM_EffectPlayer::setDeintelaceStyle(int32_t style)
{
    if (IM_MediaItem* item = editedItem()) {
        item->effect()->deinterlace = clamped("deinterlace style", style, 0, 4);
        editChanged();
    }
}

void IM_EffectPlayer::setVideoEnchance(bool enhance)
{
    if (IM_MediaItem* item = editedItem()) {
        item->effect()->enhance = enhance ? 1 : 0;
        editChanged();
    }
}

bool IM_EffectPlayer::setVideoEffectGUID(const QString& guid)
{
    IM_MediaItem* item = editedItem();
    if (!item) {
        return false;
    }
    // Refused rather than cut, since a shortened identifier would name another effect or none. The
    // record then keeps its earlier effect. An empty identifier passes and is stored.
    if (guid.size() > tagEffectData::kMaxEffectIDLength) {
        IM_Logger::share().logError("IM_EffectPlayer: the effect identifier is longer than %d characters and was "
                                    "not taken.",
                                    tagEffectData::kMaxEffectIDLength);
        return false;
    }
    item->effect()->effectID = guid;
    editChanged();
    return true;
}

// ---- watermark pane

void IM_EffectPlayer::setWatermarkType(int32_t type)
{
    if (IM_MediaItem* item = editedItem()) {
        // Two flags hold the type: 0 switches the watermark off, 1 sets both flags, 2 enables it
        // with the image flag cleared, which leaves the text.
        type = clamped("watermark type", type, 0, 2);
        item->setEnableWatermark(type != 0);
        item->setUseImageWatermark(type == 1);
        editChanged();
    }
}

void IM_EffectPlayer::setWatermarkOpacity(int32_t opacity)
{
    if (IM_MediaItem* item = editedItem()) {
        item->watermarkEffect()->opacity = clamped("watermark opacity", opacity, 0, 100);
        editChanged();
    }
}

void IM_EffectPlayer::setTextContent(const QString& text)
{
    if (IM_MediaItem* item = editedItem()) {
        item->watermarkEffect()->text = text;
        editChanged();
    }
}

void IM_EffectPlayer::setTextFont(const QFont& font)
{
    if (IM_MediaItem* item = editedItem()) {
        item->watermarkEffect()->fontName = font.family();
        // pointSizeF() is -1 for a font sized in pixels; the record then keeps its earlier size.
        // Fractions are rounded, so 12.5 becomes 13.
        if (font.pointSizeF() > 0) {
            item->watermarkEffect()->fontSize = uint32_t(std::lround(font.pointSizeF()));
        }
        editChanged();
    }
}

void IM_EffectPlayer::setTextFontSize(uint32_t points)
{
    if (IM_MediaItem* item = editedItem()) {
        item->watermarkEffect()->fontSize = clamped("watermark font size", points, 1u, 1000u);
        editChanged();
    }
}

void IM_EffectPlayer::setTextFontColor(const QColor& color)
{
    if (IM_MediaItem* item = editedItem()) {
        item->watermarkEffect()->color = color;
        editChanged();
    }
}

// False means the record is unchanged: there is no item, or the path is too long. A missing file
// is only logged; its path is still stored and the result is true. An empty path is stored without
// a log line.
bool IM_EffectPlayer::setWatermarkImagePath(const QString& path)
{
    IM_MediaItem* item = editedItem();
    if (!item || !pathFits("watermark image", path)) {
        return false;
    }
    if (!path.isEmpty() && !QFileInfo(path).isFile()) {
        IM_Logger::share().logError("IM_EffectPlayer: the watermark image %s does not exist; the picture plays "
                                    "without it.",
                                    qUtf8Printable(path));
    }
    item->watermarkEffect()->imagePath = path;
    editChanged();
    return true;
}

// Stores the rectangle as shares of the output picture instead of pixels, so it keeps its relative
// place when the output size changes. Without an output size there is nothing to divide by, and
// the call does nothing.
void IM_EffectPlayer::setWatermarkRect(const tagRECT& rect)
{
    IM_MediaItem* item = editedItem();
    const QSize output = m_playback->outputSize();
    if (!item || output.isEmpty()) {
        return;
    }
    // The QRect made from two points includes the second one, while right and bottom are exclusive
    // here, hence the - 1. normalized() sorts swapped corners. A part outside is cut off, not
    // pushed back in: 1200 to 1400 in a 1280 wide picture becomes 1200 to 1280.
    const QRect inside = QRect(QPoint(rect.left, rect.top), QPoint(rect.right - 1, rect.bottom - 1))
                             .normalized()
                             .intersected(QRect(QPoint(0, 0), output));
    if (inside.isEmpty()) {
        IM_Logger::share().logError("IM_EffectPlayer: the watermark rectangle lies outside the picture; not taken");
        return;
    }
    // In a 1280x720 output, the rectangle 64,36,320,180 is 256x144 pixels and is stored as 0.05,
    // 0.05, 0.2, 0.2.
    item->watermarkEffect()->rect =
        QRectF(double(inside.x()) / output.width(), double(inside.y()) / output.height(),
               double(inside.width()) / output.width(), double(inside.height()) / output.height());
    editChanged();
}

// The way back from the stored shares to pixels of the present output size; all 0 without an item
// or an output size.
tagRECT IM_EffectPlayer::rcWatermarkRealRect() const
{
    const IM_MediaItem* item = editedItem();
    const QSize output = m_playback->outputSize();
    if (!item || output.isEmpty()) {
        return {};
    }
    const QRectF& rect = item->watermarkEffect()->rect;
    const auto left = int32_t(std::lround(rect.x() * output.width()));
    const auto top = int32_t(std::lround(rect.y() * output.height()));
    // Width and height are rounded on their own and then added, so the size in pixels does not
    // depend on the position. The shares 0.05, 0.05, 0.2, 0.2 give 64,36,320,180 at 1280x720 and
    // 32,18,160,90 at 640x360.
    return tagRECT{left, top, left + int32_t(std::lround(rect.width() * output.width())),
                   top + int32_t(std::lround(rect.height() * output.height()))};
}

// ---- subtitle pane

void IM_EffectPlayer::setExternalSubtitleIndex(int32_t index)
{
    IM_MediaItem* item = editedItem();
    if (!item) {
        return;
    }
    const auto count = int32_t(item->externalSubtitlePathArray().size());
    // An index past the list turns into -1, so the record is not given a file that isn't there:
    // with two files, index 2 is logged and none is chosen.
    if (index >= count) {
        IM_Logger::share().logError("IM_EffectPlayer: external subtitle %d of %d does not exist; none is shown", index,
                                    count);
        index = -1;
    }
    item->setUseExternalSubtitle(index >= 0);
    item->setExternalSubtitlePathIndexInArray(index);
    if (index >= 0) {
        // Choosing a file has to lift an earlier "no subtitle" choice. With -1 that flag is left
        // as it was.
        item->setIsNoSubtitle(false);
        if (!QFileInfo(item->externalSubtitlePath()).isFile()) {
            IM_Logger::share().logError("IM_EffectPlayer: the subtitle file %s does not exist; the picture plays "
                                        "without it.",
                                        qUtf8Printable(item->externalSubtitlePath()));
        }
    }
    editChanged();
}

void IM_EffectPlayer::setInternalSubtitleIndex(int32_t index)
{
    IM_MediaItem* item = editedItem();
    if (!item) {
        return;
    }
    const auto count = int32_t(item->subtitleDescriptions().size());
    if (index >= count) {
        IM_Logger::share().logError("IM_EffectPlayer: subtitle track %d of %d does not exist; none is shown", index,
                                    count);
        index = -1;
    }
    // A choice here ends the use of an external file, also when the choice is none. Any negative
    // index is stored as -1 and sets the "no subtitle" flag.
    item->setUseExternalSubtitle(false);
    item->setIndexOfSelectedSubtitle(std::max(-1, index));
    item->setIsNoSubtitle(index < 0);
    editChanged();
}

void IM_EffectPlayer::changeSubtitleStream(int32_t index)
{
    setInternalSubtitleIndex(index);
}

void IM_EffectPlayer::setExternalSubtitleFont(const QFont& font)
{
    if (IM_MediaItem* item = editedItem()) {
        tagExternalSubtitle* style = item->externalSubtitle();
        style->fontName = font.family();
        if (font.pointSizeF() > 0) {
            // Unlike the watermark's font, the size is limited here, after rounding, to the range
            // setExternalSubtitleFontSize() uses. A font sized in pixels reports -1 and leaves the
            // stored size alone.
            style->fontSize = clamped("subtitle font size", int32_t(std::lround(font.pointSizeF())),
                                      tagExternalSubtitle::kMinFontSize, tagExternalSubtitle::kMaxFontSize);
        }
        // The style bits come from the font itself, whatever name its style carries.
        style->fontStyle = fontTraitsOf(font);
        editChanged();
    }
}

void IM_EffectPlayer::setExternalSubtitleFontColor(const QColor& color)
{
    if (IM_MediaItem* item = editedItem()) {
        item->externalSubtitle()->color = color;
        editChanged();
    }
}

void IM_EffectPlayer::setExternalSubtitleFontSize(int32_t size)
{
    if (IM_MediaItem* item = editedItem()) {
        item->externalSubtitle()->fontSize =
            clamped("subtitle font size", size, tagExternalSubtitle::kMinFontSize, tagExternalSubtitle::kMaxFontSize);
        editChanged();
    }
}

void IM_EffectPlayer::setExternalSubtitleTrans(int32_t transparency)
{
    if (IM_MediaItem* item = editedItem()) {
        item->externalSubtitle()->transparency = clamped("subtitle transparency", transparency, 0, 100);
        editChanged();
    }
}

void IM_EffectPlayer::setExternalSubtitleVerticalPositionPercent(double percent)
{
    if (IM_MediaItem* item = editedItem()) {
        // Despite the name this is a share from 0 to 1: a caller passing 50 gets 1.0 and a log
        // line.
        item->externalSubtitle()->verticalPosPercent = clamped("subtitle position", percent, 0.0, 1.0);
        item->setUseCustomSubPos(true);
        editChanged();
    }
}

void IM_EffectPlayer::resetExternelSubtitleYPosition()
{
    if (IM_MediaItem* item = editedItem()) {
        // Takes the default from a fresh record, so its value is kept in one place only.
        item->externalSubtitle()->verticalPosPercent = tagExternalSubtitle{}.verticalPosPercent;
        editChanged();
    }
}

// ---- audio pane

void IM_EffectPlayer::setEffectVolume(int32_t volume)
{
    if (IM_MediaItem* item = editedItem()) {
        // Clamped while still signed: -5 becomes 0, whereas casting first would make it a huge
        // number and end at 150.
        item->effect()->volume = uint32_t(clamped("volume", volume, 0, 150));
        editChanged();
    }
}

void IM_EffectPlayer::changeAudioStream(int32_t index)
{
    IM_MediaItem* item = editedItem();
    if (!item) {
        return;
    }
    const auto count = int32_t(item->audioTrackDescriptions().size());
    // An empty track list gives nothing to check against, so the index is then taken as it is.
    // With two tracks, index 2 falls back to 0, not to -1 as for subtitles.
    if (count > 0 && index >= count) {
        IM_Logger::share().logError("IM_EffectPlayer: sound track %d of %d does not exist; the first is used", index,
                                    count);
        index = 0;
    }
    item->setIndexOfSelectedAudioStream(std::max(-1, index));
    // The decoders are chosen at opening.
    m_playback->reopenKeepingPlace();
}

// Opens the file on a pool thread and finishes on the GUI thread, where the source goes to the
// playback. True means only that the load was started; its outcome comes through the load
// delegate. Each load has its own cancel flag, so starting another one or calling clearAudioFile()
// silences it for good.
bool IM_EffectPlayer::changedAudioFile(const QString& path)
{
    if (!editedItem() || path.isEmpty() || !pathFits("replacement audio", path)) {
        return false;
    }
    if (m_audioLoadCancel) {
        *m_audioLoadCancel = true; // an earlier load is not reported any more
    }
    // Shared with the worker, which may still be reading it after the player is gone or has moved
    // on to another flag.
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    m_audioLoadCancel = cancel;
    QPointer<IM_EffectPlayer> self(this);
    // Held weakly, so a slow load does not keep a closed item alive; it serves only to notice that
    // another item was opened meanwhile.
    std::weak_ptr<IM_MediaItem> item = m_playback->item();
    QThreadPool::globalInstance()->start([self, path, cancel, item] {
        LumivarSource::Request what;
        what.path = path;
        // Only the sound is asked for, so a film file serves as well as a sound file.
        what.video = false;
        QString error;
        // Handed to the GUI thread, which gives it to the playback.
        auto source = std::make_shared<std::unique_ptr<LumivarSource>>(LumivarSource::open(what, cancel.get(), &error));
        // An open that succeeds may still lack a sound decoder, and a failed one may come without
        // a sentence. Both get a text here, because an empty `error` means success from here on.
        if (*source && !(*source)->audioDecoder()) {
            error = QStringLiteral("The file holds no sound.");
        } else if (!*source && error.isEmpty()) {
            error = QStringLiteral("The file could not be opened.");
        }
        // qApp is the context object because it lives on the GUI thread and outlasts the player.
        // `self` is looked at only in there, as a QPointer may not be tested while another thread
        // destroys its object.
        QMetaObject::invokeMethod(
            qApp,
            [self, path, cancel, error, source, item] {
                // The flag is raised on this same thread, so it cannot change between this check
                // and the use below. A cancelled load ends here without a delegate call, and its
                // source is freed with the last copy of `source`.
                if (!self || cancel->load()) {
                    return;
                }
                // Still this load's own flag: a newer load would have raised `cancel` before
                // replacing it.
                self->m_audioLoadCancel.reset();
                QString reported = error;
                if (reported.isEmpty() && item.lock() != self->m_playback->item()) {
                    reported = QStringLiteral("Another item was opened before the sound file was read.");
                }
                if (reported.isEmpty()) {
                    // The unique_ptr is reached through a shared_ptr because the lambdas must be
                    // copyable; moving out of it passes the source on to the playback.
                    self->m_playback->setReplacementAudio(std::move(*source), path);
                } else {
                    IM_Logger::share().logError("IM_EffectPlayer: the sound file %s cannot be used: %s",
                                                qUtf8Printable(path), qUtf8Printable(reported));
                }
                // Called for success and failure alike, with an empty text for success, and after
                // the playback has its new sound.
                if (IM_PlayerLoadDelegate* delegate = self->loadDelegate()) {
                    delegate->playerDidLoadFile(self, reported);
                }
            },
            Qt::QueuedConnection);
    });
    return true;
}

void IM_EffectPlayer::clearAudioFile()
{
    // Raised before the sound is reset, so a load still under way cannot bring its file back
    // later.
    if (m_audioLoadCancel) {
        *m_audioLoadCancel = true;
        m_audioLoadCancel.reset();
    }
    m_playback->setReplacementAudio(nullptr, QString());
}

QString IM_EffectPlayer::replacementAudioFile() const
{
    return m_playback->replacementAudioPath();
}

// ---- VR view

void IM_EffectPlayer::setVRShowMode(int32_t mode)
{
    m_vrShowMode = clamped("VR show mode", mode, 0, 2);
    updateViewFilter();
}

void IM_EffectPlayer::setVRProjectMode(int32_t mode)
{
    m_vrProjectMode = clamped("VR projection", mode, 0, 2);
    updateViewFilter();
}

void IM_EffectPlayer::setVRShowScale(double scale)
{
    m_vrScale = clamped("VR scale", scale, kMinVRScale, kMaxVRScale);
    updateViewFilter();
}

void IM_EffectPlayer::setVRRotateAngle4xDegree(double x, double y, double z)
{
    // The angles are added to the present ones, not set: x rolls, y yaws and z pitches. Roll and
    // yaw wrap into -180 to 180, so 170 + 20 becomes -170; pitch stops at straight up or down
    // instead of turning over.
    m_vrRoll = std::remainder(m_vrRoll + x, 360.0);
    m_vrYaw = std::remainder(m_vrYaw + y, 360.0);
    m_vrPitch = std::clamp(m_vrPitch + z, -90.0, 90.0);
    updateViewFilter();
}

// Builds the libavfilter text for the VR view from the stored modes, scale and angles. With both
// modes 0, or no output size yet, the text is empty; the setters' values stay in the fields and
// count the next time a filter is built.
void IM_EffectPlayer::updateViewFilter()
{
    QString filter;
    const QSize output = m_playback->outputSize();
    if ((m_vrShowMode != 0 || m_vrProjectMode != 0) && !output.isEmpty()) {
        // The scale is the share of a 100° view: smaller looks closer.
        const double horizontal = 100.0 * m_vrScale;
        // The vertical angle follows from the picture's shape, so that the flat view is not
        // stretched. At scale 1 a 1920x1080 output has 100° across and 2 * atan(tan(50°) * 1080 /
        // 1920), about 67.7°, down. The cap keeps very tall pictures below 180°.
        const double vertical =
            std::min(179.0, 2.0 * std::atan(std::tan(horizontal * M_PI / 360.0) * output.height() / output.width()) *
                                180.0 / M_PI);
        const char* stereo = m_vrShowMode == 1 ? "sbs" : m_vrShowMode == 2 ? "tb" : "2d";
        // The result has the output's own size, and a stereo input is reduced to a 2d picture.
        filter = QStringLiteral("v360=input=e:output=flat:in_stereo=%1:out_stereo=2d:yaw=%2:pitch=%3:roll=%4:"
                                "h_fov=%5:v_fov=%6:w=%7:h=%8")
                     .arg(QLatin1String(stereo))
                     .arg(m_vrYaw, 0, 'f', 2)
                     .arg(m_vrPitch, 0, 'f', 2)
                     .arg(m_vrRoll, 0, 'f', 2)
                     .arg(horizontal, 0, 'f', 2)
                     .arg(vertical, 0, 'f', 2)
                     .arg(output.width())
                     .arg(output.height());
    }
    // Angles are written with two decimals, so a turn too small to show in the text, or any change
    // while the filter stays empty, costs no rebuild.
    if (filter == m_playback->viewFilter()) {
        return;
    }
    m_playback->setViewFilter(filter);
    editChanged();
}
