/*
 * Opens a path or a disc title and plays it through an IM_Player, turning engine signals into a
 * status and delegate messages. open starts a probe on a pool thread; the item comes back to this
 * object's thread in probed, which gives it to the player and waits for the engine's loaded signal
 * before play can work. Each open and close raises m_request, so a result carrying an older number
 * is dropped. m_status decides which calls take effect and how a stop of the engine is read.
 * Delegate messages pass through report.
 */
#include "Lumivar/Widgets/QVUltraPlayer.h"

#include "Lumivar/LumivarPlayback.h"
#include "Lumivar/LumivarSnapshot.h"
#include "Lumivar/Widgets/IM_Player.h"
#include "Lumivar/Widgets/QVUltraPlayerDelegate.h"

#include "Basterra/IM_Logger.h"
#include "Questrel/IM_MediaItem.h"
#include "Questrel/ProgramInfo.h"
#include "Questrel/QVIFOFileInfo.h"
#include "Questrel/QVMediaFileInfo.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>
#include <QWidget>

namespace {

// Keeps the player's view the size of its host.
class FollowHost : public QObject {
public:
    // The filter belongs to the host, while the player is only borrowed, so the host must get no
    // resize once the player is gone; the destructor of QVUltraPlayer deletes one right after the
    // other.
    FollowHost(QWidget* host, IM_Player* player) : QObject(host), m_player(player) { host->installEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize) {
            if (QWidget* view = m_player->playerView()) {
                view->setGeometry(static_cast<QWidget*>(watched)->rect());
            }
        }
        // The event is only watched; false lets it go on to the host.
        return false;
    }

private:
    IM_Player* m_player;
};

// Runs on a pool thread and so works on its arguments alone. Gives the item to play, or null with
// the reason in error.
std::shared_ptr<IM_MediaItem> probe(const QString& path, int32_t programID, int32_t sourceType,
                                    const std::atomic<bool>* cancel, QString* error)
{
    if (sourceType == QVUltraPlayer::kSourceTypeDvdTitle) {
        const auto disc = QVIFOFileInfo::create(path, error, cancel);
        if (!disc) {
            return nullptr;
        }
        for (const auto& title : disc->programInfos()) {
            // Zero or a negative programID takes the first title; 3 takes the title whose ID is 3,
            // wherever it stands in the list.
            if (programID <= 0 || title->ID == programID) {
                return IM_MediaItem::createDVDItemWithTitleInfo(title, disc);
            }
        }
        *error = QStringLiteral("The disc has no title %1.").arg(programID);
        return nullptr;
    }
    const auto info = QVMediaFileInfo::create(path, 0, error, cancel);
    if (!info || info->programInfos().empty()) {
        // A reason already given by create is kept; the general sentence is for a file that opened
        // but has no programs.
        if (error->isEmpty()) {
            *error = QStringLiteral("The file holds nothing to play.");
        }
        return nullptr;
    }
    return std::make_shared<IM_MediaItem>(info->programInfos().at(0), info);
}

} // namespace

QVUltraPlayer::QVUltraPlayer(QObject* parent) : QObject(parent), m_player(new IM_Player(this)), m_host(new QWidget)
{
    m_host->resize(320, 240);
    m_player->createPlayerRect(QRectF(QPointF(0, 0), m_host->size()), m_host);
    new FollowHost(m_host, m_player);
    // Makes a stream open at 0 and not at its item's trimBegin.
    m_player->setNeedsSettingPlayTime(false);

    LumivarPlayback* playback = m_player->playback();
    connect(playback, &LumivarPlayback::started, this, [this] {
        m_status = kStatusPlaying;
        report([](QVUltraPlayerDelegate& d) { d.mediaPlayDidStarted(); });
    });
    connect(playback, &LumivarPlayback::progressChanged, this, [this] {
        const double at = m_player->realProgressTime();
        report([at](QVUltraPlayerDelegate& d) { d.mediaPlayDidProgress(at); });
    });
    connect(playback, &LumivarPlayback::stopped, this, [this] {
        if (m_status == kStatusOpening) {
            return; // the stop of an earlier stream, or of a failed open, which reports itself
        }
        // The engine sends the same signal for a requested stop and for the end of the stream. The
        // flag set in stop tells them apart, and it is used up here so that the next natural end
        // counts as an end.
        if (m_stopAsked) {
            m_stopAsked = false;
            m_status = kStatusStopped;
            report([](QVUltraPlayerDelegate& d) { d.mediaPlayDidStoped(); });
            return;
        }
        m_status = kStatusEnded;
        report([](QVUltraPlayerDelegate& d) { d.mediaPlayDidEnd(); });
    });
    // The picture of a seek settles after the frame that shows it: look until it has.
    m_seekWatch = new QTimer(this);
    m_seekWatch->setInterval(10);
    connect(m_seekWatch, &QTimer::timeout, this, [this] { checkSeekDone(); });
}

QVUltraPlayer::~QVUltraPlayer()
{
    // The probe shares ownership of the flag, so it can still read it after this object is gone.
    if (m_cancelProbe) {
        *m_cancelProbe = true;
    }
    m_delegate = nullptr;
    delete m_player; // its threads end before the view goes
    m_player = nullptr;
    delete m_host.data();
}

// The delegate is looked up on delivery, so a message queued before the delegate was cleared is
// dropped. Messages must capture the values they carry, as the player may have moved on by then.
void QVUltraPlayer::report(const std::function<void(QVUltraPlayerDelegate&)>& message)
{
    // Always from the event loop, never from inside the caller's call.
    QMetaObject::invokeMethod(
        this,
        [this, message] {
            if (m_delegate) {
                message(*m_delegate);
            }
        },
        Qt::QueuedConnection);
}

void QVUltraPlayer::fail(const QString& error, bool cast)
{
    m_status = kStatusEnded;
    IM_Logger::share().logError("QVUltraPlayer: %s", qUtf8Printable(error));
    // A failed cast sends two messages, the cast error first and then the general one.
    if (cast) {
        report([error](QVUltraPlayerDelegate& d) { d.mediaCastPlayDidError(error); });
    }
    report([error](QVUltraPlayerDelegate& d) { d.mediaPlayDidError(error); });
}

// Replaces whatever was opening or playing. The completion of an open that is replaced or closed
// before it ends is dropped without being called.
void QVUltraPlayer::open(const QString& path, int32_t programID, int32_t playType, int32_t sourceType,
                         Completion completion)
{
    if (m_cancelProbe) {
        *m_cancelProbe = true;
    }
    const uint64_t request = ++m_request;
    m_subtitles.clear();
    m_seekTarget = -1.0;
    m_stopAsked = false;
    // Set before the old item is closed, because the stopped handler ignores a stop while opening;
    // otherwise the old stream's stop would be reported as an end of the new one.
    m_status = kStatusOpening;
    m_player->setMediaItem(nullptr);
    if (playType == kPlayTypeCast) {
        // Nothing casts on this system: the play fails before any cast message.
        fail(QStringLiteral("No cast device can be reached."), true);
        if (completion) {
            // Queued like the error messages above it, so it runs after them and after open has
            // returned.
            QMetaObject::invokeMethod(
                this, [completion] { completion(false); }, Qt::QueuedConnection);
        }
        return;
    }
    m_completion = std::move(completion);
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    m_cancelProbe = cancel;
    QPointer<QVUltraPlayer> self(this);
    // The worker never touches the player itself, which may be deleted meanwhile. It posts to
    // qApp, and self is tested there, on the application's thread.
    QThreadPool::globalInstance()->start([self, request, path, programID, sourceType, cancel] {
        QString error;
        auto item = probe(path, programID, sourceType, cancel.get(), &error);
        // A cancelled probe posts nothing, neither an item nor an error.
        if (cancel->load()) {
            return;
        }
        QMetaObject::invokeMethod(
            qApp,
            [self, request, item, error] {
                if (self) {
                    self->probed(request, item, error);
                }
            },
            Qt::QueuedConnection);
    });
}

void QVUltraPlayer::probed(uint64_t request, std::shared_ptr<IM_MediaItem> item, const QString& error)
{
    // The flag can be set just after the worker tested it, with the result already on its way; the
    // number catches that case.
    if (request != m_request) {
        return;
    }
    // Taken out and cleared before it is called, so a completion that opens another stream can
    // store a new one. The explicit null is needed because a moved-from function has no defined
    // content.
    Completion completion = std::move(m_completion);
    m_completion = nullptr;
    if (!item) {
        fail(error, false);
        if (completion) {
            completion(false);
        }
        return;
    }
    item->setIsNoSubtitle(true); // the stream plays as it is until a subtitle is chosen
    const QList<int32_t> ids = item->subtitleIDs();
    const QStringList names = item->subtitleDescriptions();
    for (qsizetype i = 0; i < ids.size(); ++i) {
        // The IDs lead and the names may be fewer or empty: a missing name at index 1 becomes
        // "Subtitle 2".
        const QString name =
            i < names.size() && !names.at(i).isEmpty() ? names.at(i) : QStringLiteral("Subtitle %1").arg(i + 1);
        m_subtitles.push_back(QVUltraSubtitle{name, ids.at(i)});
    }
    LumivarPlayback* playback = m_player->playback();
    // The handler needs its own connection to end it, but connect returns that only after the
    // lambda is made, hence the shared holder filled in afterwards. Connecting before setMediaItem
    // below makes sure that the result is not missed.
    auto once = std::make_shared<QMetaObject::Connection>();
    *once =
        connect(playback, &LumivarPlayback::loaded, this, [this, once, request, completion](const QString& loadError) {
            // Done before the number is checked, so an outdated handler goes too. When an open is
            // replaced during its load, the older handler is still connected and hears the later
            // result.
            disconnect(*once);
            if (request != m_request) {
                return;
            }
            if (!loadError.isEmpty()) {
                fail(loadError, false);
                if (completion) {
                    completion(false);
                }
                return;
            }
            // Loading does not start playing. Leaving the opening status lets play through and
            // makes the stopped handler count again.
            m_status = kStatusStopped;
            report([](QVUltraPlayerDelegate& d) { d.mediaInfoDidLoaded(); });
            if (completion) {
                completion(true);
            }
        });
    m_player->setMediaItem(item);
}

std::shared_ptr<IM_MediaItem> QVUltraPlayer::mediaItem() const
{
    return m_player->mediaItem();
}

double QVUltraPlayer::duration() const
{
    // Zero without an item, which also makes seekabled false.
    return m_player->mediaItem() ? m_player->length() : 0.0;
}

bool QVUltraPlayer::seekabled() const
{
    return m_player->playback()->isLoaded() && duration() > 0.0;
}

bool QVUltraPlayer::videoEnabled() const
{
    return m_player->playback()->isLoaded() && m_player->playback()->hasVideo();
}

QWidget* QVUltraPlayer::playView() const
{
    return m_host;
}

double QVUltraPlayer::currentTime() const
{
    return m_player->realProgressTime();
}

bool QVUltraPlayer::play()
{
    // A paused stream goes through resume, so the delegate gets mediaPlayDidResume. Otherwise the
    // status changes only when the engine's started signal arrives.
    if (m_status == kStatusOpening || !m_player->playback()->isLoaded()) {
        return false;
    }
    if (m_status == kStatusPaused) {
        resume();
        return true;
    }
    return m_player->play();
}

void QVUltraPlayer::seek(double seconds)
{
    if (!seekabled()) {
        return;
    }
    // With a duration of 90, a seek to 120 goes to 90 and one to -5 goes to 0. A second seek
    // before the first has settled overwrites the target, so only the later one is reported.
    m_seekTarget = std::clamp(seconds, 0.0, duration());
    m_player->seekRealPlayTime(m_seekTarget);
    m_seekWatch->start();
}

void QVUltraPlayer::checkSeekDone()
{
    if (m_seekTarget < 0.0 || !m_player->playback()->isSettled()) {
        return;
    }
    // The time reported is the clamped target, not a position read back from the engine. It is
    // copied because the member is reset to -1, which means that no seek is pending.
    const double reached = m_seekTarget;
    m_seekTarget = -1.0;
    m_seekWatch->stop();
    report([reached](QVUltraPlayerDelegate& d) { d.mediaPlayDidFinishSeek(reached); });
}

void QVUltraPlayer::pause()
{
    if (m_status != kStatusPlaying) {
        return;
    }
    m_player->pause();
    // Set here directly, unlike a start or a stop, whose status follows the engine's signal.
    m_status = kStatusPaused;
    report([](QVUltraPlayerDelegate& d) { d.mediaPlayDidPause(); });
}

void QVUltraPlayer::resume()
{
    if (m_status != kStatusPaused) {
        return;
    }
    m_player->resume();
    m_status = kStatusPlaying;
    report([](QVUltraPlayerDelegate& d) { d.mediaPlayDidResume(); });
}

void QVUltraPlayer::stop()
{
    if (m_status == kStatusPlaying || m_status == kStatusPaused) {
        // Set only when there is a play to stop. A flag left over would make the next natural end
        // be reported as a requested stop. The status stays as it is until the engine's signal
        // arrives.
        m_stopAsked = true;
        m_player->stop();
    }
}

void QVUltraPlayer::close()
{
    if (m_cancelProbe) {
        *m_cancelProbe = true;
    }
    ++m_request; // a probe or load on its way is forgotten
    m_stopAsked = false;
    m_status = kStatusStopped;
    m_subtitles.clear();
    m_player->setMediaItem(nullptr);
}

void QVUltraPlayer::setVolume(int volume)
{
    m_player->setVolume(std::clamp(volume, 0, 100));
}

int QVUltraPlayer::volume() const
{
    return m_player->volume();
}

void QVUltraPlayer::setAudioStream(int32_t streamID)
{
    const auto item = m_player->mediaItem();
    if (!item || !item->programInfo()) {
        return;
    }
    // The item stores a position, not an ID: with stream IDs 128 and 129, asking for 129 selects
    // index 1. The engine is reopened only if that differs from the current choice.
    int32_t index = 0;
    for (const AudioStreamInfo& stream : item->programInfo()->audioStreamInfos) {
        if (stream.ID == streamID) {
            if (index != item->indexOfSelectedAudioStream()) {
                item->setIndexOfSelectedAudioStream(index);
                m_player->playback()->reopenKeepingPlace();
            }
            return;
        }
        ++index;
    }
    IM_Logger::share().logError("QVUltraPlayer: the stream has no sound stream %d", streamID);
}

void QVUltraPlayer::setSubtitleStream(int32_t streamID, const QString& file)
{
    const auto item = m_player->mediaItem();
    if (!item) {
        return;
    }
    // A file takes precedence, and streamID is then ignored.
    if (!file.isEmpty()) {
        item->setExternalSubtitlePathArray({file});
        item->setExternalSubtitlePathIndexInArray(0);
        item->setUseExternalSubtitle(true);
        item->setIsNoSubtitle(false);
    } else {
        item->setUseExternalSubtitle(false);
        // With subtitle IDs 3 and 7, asking for 7 gives index 1. A negative streamID gives -1 and
        // turns subtitles off; an unknown one such as 9 does the same but is logged.
        const qsizetype index = streamID < 0 ? -1 : item->subtitleIDs().indexOf(streamID);
        if (streamID >= 0 && index < 0) {
            IM_Logger::share().logError("QVUltraPlayer: the stream has no subtitle stream %d", streamID);
        }
        item->setIndexOfSelectedSubtitle(int32_t(index));
        item->setIsNoSubtitle(index < 0);
    }
    m_player->playback()->updateItem();
    report([](QVUltraPlayerDelegate& d) { d.mediaPlayDidLoadSubtitle(); });
}

bool QVUltraPlayer::captureImage2File(const QString& path)
{
    // Taken from the engine's current frame and not from the widget, so overlays on the view are
    // not in the file.
    return LumivarSnapshot::writeJpeg(m_player->playback()->currentFrame().output(), path);
}
