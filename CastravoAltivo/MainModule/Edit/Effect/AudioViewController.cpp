/*
 * Builds the pane's controls and carries their values between the preview's item, the effect
 * player and the form. Volume changes take effect at once in item and player, so undo has to write
 * the old value back, while the replacement file stays in the form until the pane is left with
 * saving. Loading such a file is asynchronous: the pane takes the player's load delegate slot,
 * waits for one report, then gives the slot back. Two flags steer this: m_asyncPlay is set while a
 * report is awaited, and m_asyncStop makes a report that arrives after leaving count for nothing.
 */
#include "MainModule/Edit/Effect/AudioViewController.h"

#include "BasicModule/MessageBox/MGMessageBox.h"
#include "BasicModule/Preferences/PreferencesConstants.h"
#include "Foundation/CocoaControl/Control/MGCheckButton.h"
#include "Foundation/CocoaControl/Control/MGHoverButton.h"
#include "Foundation/CocoaControl/View/BackgroundView.h"
#include "Foundation/Common/CommonFunUI.h"
#include "Foundation/ThemeKit/ThemeColor.h"
#include "MainModule/Edit/Effect/EffectPaneControls.h"
#include "MainModule/Edit/Player/PlayerViewController.h"

#include "Basterra/IM_Logger.h"
#include "Lumivar/Widgets/IM_EffectPlayer.h"
#include "Questrel/IM_MediaItem.h"
#include "Questrel/tagMediaInfo.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QStandardPaths>
#include <QThread>

namespace {

// The folder the MP3 choice opens in: the stored one when it exists, else the videos folder.
QString startFolder()
{
    QString folder = CommonFunUI::dirForPreferencesKey(KUDKeyDefaultOpenVideoPathKey);
    // The file system calls do not expand a tilde, so it is replaced here. mid(1) keeps the slash:
    // "~/Clips" becomes the home path plus "/Clips", and a bare "~" becomes the home path alone.
    if (folder.startsWith(QLatin1String("~/")) || folder == QLatin1String("~")) {
        folder = QDir::homePath() + folder.mid(1);
    }
    if (!folder.isEmpty() && QFileInfo(folder).isDir()) {
        return folder;
    }
    const QString movies = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
    return movies.isEmpty() ? QDir::homePath() : movies;
}

} // namespace

// The chooser starts as the shared file dialog; setFileChooser can replace it at any time, since
// it is looked up at each click.
AudioViewController::AudioViewController(QObject* parent)
    : QObject(parent), m_chooseFile(EffectPaneControls::chooseFile)
{
    buildView();
}

AudioViewController::~AudioViewController()
{
    IM_Logger::share().logDebug("%s Enter", __func__);
    // Comes first, because the player would otherwise keep a pointer to a destroyed delegate.
    resignLoadDelegate();
    m_delegate = nullptr;
    m_playerViewCtrl = nullptr;
    // m_view is a QPointer, so this does nothing when a parent widget has already deleted the
    // view.
    delete m_view;
    IM_Logger::share().logDebug("%s Leave", __func__);
}

const QStringList& AudioViewController::audioExtensions()
{
    static const QStringList extensions{QStringLiteral("mp3")};
    return extensions;
}

void AudioViewController::buildView()
{
    using namespace EffectPaneControls;
    m_view = new QWidget;
    m_view->setObjectName(QStringLiteral("AudioViewController"));
    m_view->resize(kWidth, kHeight);

    m_txtVolume = label(m_view, QString(), QRect(30, 24, 120, 22));
    m_sldVolume = slider(m_view, kVolumeMin, kVolumeMax, kVolumeDefault, QRect(160, 23, 420, 24));
    // The label is filled by hand because the slider is connected further down, and its starting
    // value triggers no slot.
    setVolumeValue(kVolumeDefault);
    auto* line = new BackgroundView(m_view);
    line->setGeometry(30, 62, 560, 1);
    line->setBackgroundColor(ThemeColor::splitterLineColor());
    m_btnCheckAudio = checkButton(m_view, tr("Replace the Original audio"), QRect(30, 78, 260, 22), false);
    m_lblChoose = label(m_view, tr("Choose audio:"), QRect(30, 122, 120, 22));
    m_txtAudioPath = pathField(m_view, QRect(160, 121, 382, 24));
    m_btnChooseAudio = EffectPaneControls::chooseButton(m_view, QRect(550, 121, 30, 24));
    // Matches the unchecked box above: a file can be chosen only while the sound is to be
    // replaced.
    m_btnChooseAudio->setEnabled(false);
    m_btnApplyToAll = EffectPaneControls::applyToAllButton(m_view, QRect(760, 130, 110, 26));

    connect(m_sldVolume, &QSlider::valueChanged, this, [this] { clickVolumeSlider(); });
    connect(m_btnCheckAudio, &QAbstractButton::clicked, this, [this] { clickCheckAudio(); });
    connect(m_btnChooseAudio, &QAbstractButton::clicked, this, [this] { clickChooseAudio(); });
    connect(m_btnApplyToAll, &QAbstractButton::clicked, this, [this] { clickApplyToAllBtn(); });
}

// Null until a player controller is set, and also when that controller holds no item. Callers test
// for both with one check.
std::shared_ptr<IM_MediaItem> AudioViewController::mediaItem() const
{
    return m_playerViewCtrl ? m_playerViewCtrl->mediaItem() : nullptr;
}

IM_EffectPlayer* AudioViewController::effectPlayer() const
{
    return m_playerViewCtrl ? m_playerViewCtrl->effectPlayer() : nullptr;
}

void AudioViewController::setVolumeValue(int volume)
{
    m_txtVolume->setText(QStringLiteral("%1 %2").arg(tr("Volume:")).arg(volume));
}

// ---- loading, undo and leaving

void AudioViewController::loadFromMediaItem(const std::shared_ptr<IM_MediaItem>&)
{
    // The argument is not used: the values come from the preview's item, so the preview must
    // already hold the item being loaded.
    initAudioParam();
}

void AudioViewController::initAudioParam()
{
    m_asyncPlay = false;
    // Cleared for the new item. Left set from the previous one, it would make playerDidLoadFile
    // ignore the report of the load started below.
    m_asyncStop = false;
    const auto item = mediaItem();
    if (!item) {
        return;
    }
    const auto volume = int(item->effect()->volume);
    // Kept as the unclamped word for undoChanges. The slider stops at 150, so it could not give
    // back a larger stored value.
    m_volumeAtLoad = item->effect()->volume;
    {
        // Without the blocker setValue would run clickVolumeSlider, which writes the slider's
        // value into the item and marks the pane as changed merely by loading.
        const QSignalBlocker blocker(m_sldVolume);
        m_sldVolume->setValue(volume);
    }
    setVolumeValue(volume);
    // The stored byte has the opposite sense of the check box: 0 means the item's own sound is
    // replaced.
    const bool replace = item->mediaInfo()->keepOwnSound == 0;
    m_btnCheckAudio->setState(replace ? MGCheckButtonStateOn : MGCheckButtonStateOff);
    m_btnChooseAudio->setEnabled(replace);
    const QString stored = item->mediaInfo()->replacementAudioPath;
    m_txtAudioPath->setText(stored);
    // The preview plays what the output will have: a stored file only while it replaces the sound.
    if (!stored.isEmpty() && replace) {
        // Comes after the button and the path field are set, because a load that starts disables
        // the button again until its report.
        loadAudioFile(stored);
    }
    m_isChanged = false;
}

// Only the volume needs restoring, since the replacement choice is not written to the item before
// exitAudioParam(true). The value goes to the item the preview shows now, so this must run before
// the preview moves to another one.
void AudioViewController::undoChanges()
{
    const auto item = mediaItem();
    if (item && m_volumeAtLoad) {
        item->effect()->volume = *m_volumeAtLoad;
        if (IM_EffectPlayer* player = effectPlayer()) {
            player->setEffectVolume(int32_t(*m_volumeAtLoad));
        }
        // Blocked for the same reason as at loading; the label therefore has to be set separately.
        const QSignalBlocker blocker(m_sldVolume);
        m_sldVolume->setValue(int(*m_volumeAtLoad));
        setVolumeValue(int(*m_volumeAtLoad));
    }
    m_isChanged = false;
}

void AudioViewController::exitAsyncPlay()
{
    IM_Logger::share().logDebug("%s Enter bAsyncPlay:%d bAsyncStop:%d", __func__, int(m_asyncPlay.load()),
                                int(m_asyncStop));
    // Set even when no load is running, so that a report already queued for this pane is dropped.
    // It stays set until the next item is read or the next load starts.
    m_asyncStop = true;
    // The report would come from the event loop this call runs on, so waiting for it would never
    // end: the load is cancelled instead, and the player reports nothing more for it.
    if (m_asyncPlay.exchange(false)) {
        if (IM_EffectPlayer* player = effectPlayer()) {
            player->clearAudioFile();
        }
        resignLoadDelegate();
        m_btnChooseAudio->setEnabled(m_btnCheckAudio->state() == MGCheckButtonStateOn);
    }
    IM_Logger::share().logDebug("%s Leave bAsyncPlay:%d bAsyncStop:%d", __func__, int(m_asyncPlay.load()),
                                int(m_asyncStop));
}

void AudioViewController::exitAudioParam(bool save)
{
    IM_Logger::share().logDebug("%s Enter bSave:%d", __func__, int(save));
    // Must come first: it ends a running load, so no report can change the path field while the
    // choice is being stored.
    exitAsyncPlay();
    const auto item = mediaItem();
    if (save && item) {
        tagMediaInfo* info = item->mediaInfo();
        info->keepOwnSound = m_btnCheckAudio->state() == MGCheckButtonStateOn ? 0 : 1;
        const QString path = m_txtAudioPath->text();
        if (!path.isEmpty() && QFileInfo(path).isFile()) {
            if (tagMediaInfo::isValidPath(path)) {
                info->replacementAudioPath = path;
            } else {
                IM_Logger::share().logError("%s the sound file's path is too long to keep: %s", __func__,
                                            qUtf8Printable(path));
            }
        }
    }
    // Needed even after exitAsyncPlay, which clears the player only when a load was still running.
    // A file that had finished loading would otherwise go on sounding in the preview.
    if (IM_EffectPlayer* player = effectPlayer()) {
        player->clearAudioFile();
    }
    m_isChanged = false;
    IM_Logger::share().logDebug("%s Leave bSave:%d", __func__, int(save));
}

// ---- the replacement file

bool AudioViewController::loadAudioFile(const QString& path)
{
    IM_EffectPlayer* player = effectPlayer();
    if (!player || !mediaItem()) {
        return false;
    }
    // The pane listens before the load starts: the report comes from the event loop, after this.
    becomeLoadDelegate();
    if (!player->changedAudioFile(path)) {
        IM_Logger::share().logError("%s the player does not load %s", __func__, qUtf8Printable(path));
        // If m_asyncPlay is still set, an earlier load's report is awaited, and the pane has to
        // remain the delegate to receive it.
        if (!m_asyncPlay) {
            resignLoadDelegate();
        }
        m_btnChooseAudio->setEnabled(m_btnCheckAudio->state() == MGCheckButtonStateOn);
        return false;
    }
    // Blocks a second choice until the report. The check box stays usable, and unchecking it drops
    // the load.
    m_btnChooseAudio->setEnabled(false);
    m_asyncPlay = true;
    m_asyncStop = false;
    return true;
}

void AudioViewController::becomeLoadDelegate()
{
    IM_EffectPlayer* player = effectPlayer();
    // When the pane already holds the slot, going on would record the pane as its own predecessor,
    // and the real previous delegate would be lost.
    if (!player || player->loadDelegate() == this) {
        return;
    }
    m_previousLoadDelegate = player->loadDelegate();
    // Remembered so that the slot is given back on this same player, whatever effectPlayer()
    // answers later.
    m_loadingPlayer = player;
    player->setLoadDelegate(this);
}

void AudioViewController::resignLoadDelegate()
{
    // The slot is given back only if the pane still holds it; a delegate set by someone else in
    // the meantime stays. Clearing both pointers makes a second call harmless, which the
    // destructor relies on.
    if (m_loadingPlayer && m_loadingPlayer->loadDelegate() == this) {
        m_loadingPlayer->setLoadDelegate(m_previousLoadDelegate);
    }
    m_loadingPlayer = nullptr;
    m_previousLoadDelegate = nullptr;
}

void AudioViewController::startPreview()
{
    // playOrPause is a toggle, so calling it on a running preview would stop it.
    if (m_playerViewCtrl && !m_playerViewCtrl->isPlay()) {
        m_playerViewCtrl->playOrPause();
    }
}

void AudioViewController::playerDidLoadFile(IM_Player* player, const QString& error)
{
    IM_Logger::share().logDebug("%s Enter loadError:%s bAsyncPlay:%d", __func__, qUtf8Printable(error),
                                int(m_asyncPlay.load()));
    m_asyncPlay = false;
    if (QThread::currentThread() != thread()) {
        // On a foreign thread the call posts itself to the pane's thread and runs again there,
        // because widgets and the plain m_asyncStop flag belong to that thread. With the pane as
        // context object, Qt drops the queued call if the pane is destroyed first.
        QMetaObject::invokeMethod(
            this, [this, player, error] { playerDidLoadFile(player, error); }, Qt::QueuedConnection);
        return;
    }
    if (m_asyncStop) {
        return;
    }
    resignLoadDelegate();
    m_btnChooseAudio->setEnabled(m_btnCheckAudio->state() == MGCheckButtonStateOn);
    if (!error.isEmpty()) {
        // A file the preview cannot read would fail the conversion later: it is not kept.
        const QString path = m_txtAudioPath->text();
        m_txtAudioPath->clear();
        startPreview();
        const QRect frame = m_view && m_view->window() ? m_view->window()->frameGeometry() : QRect();
        MGMessageBox::warning(tr("The audio file cannot be used."), QString(),
                              QStringLiteral("%1\n%2").arg(QDir::toNativeSeparators(path), error), tr("OK"), QImage(),
                              frame);
    } else {
        startPreview();
    }
    IM_Logger::share().logDebug("%s Leave", __func__);
}

// ---- actions

void AudioViewController::clickVolumeSlider()
{
    // Runs on every value change, not only on a drag, which is why code that sets the slider
    // itself blocks its signals. Item and player are written together, so the preview plays the
    // volume the item holds.
    const auto item = mediaItem();
    IM_EffectPlayer* player = effectPlayer();
    if (!item || !player) {
        return;
    }
    const int volume = m_sldVolume->value();
    setVolumeValue(volume);
    item->effect()->volume = uint32_t(volume);
    player->setEffectVolume(volume);
    m_isChanged = true;
}

void AudioViewController::clickCheckAudio()
{
    const bool replace = m_btnCheckAudio->state() == MGCheckButtonStateOn;
    m_btnChooseAudio->setEnabled(replace);
    // The path stays in the field when the box is unchecked, so checking it again reloads the same
    // file without a new choice.
    const QString path = m_txtAudioPath->text();
    if (replace) {
        if (!path.isEmpty()) {
            loadAudioFile(path);
        }
    } else {
        // A load still running is dropped with the file.
        if (m_asyncPlay.exchange(false)) {
            resignLoadDelegate();
        }
        if (!path.isEmpty()) {
            if (IM_EffectPlayer* player = effectPlayer()) {
                player->clearAudioFile();
            }
        }
    }
    m_isChanged = true;
}

void AudioViewController::clickChooseAudio()
{
    if (!m_chooseFile) {
        return;
    }
    const QString path = m_chooseFile(m_view->window(), startFolder(), audioExtensions(), tr("Load"));
    if (path.isEmpty()) {
        return;
    }
    // Set before the load starts, because playerDidLoadFile takes the name of a failed file from
    // this field.
    m_txtAudioPath->setText(path);
    loadAudioFile(path);
    // The choice is kept by Save, so leaving the item asks about it like any other change.
    m_isChanged = true;
}

void AudioViewController::clickApplyToAllBtn()
{
    const auto item = mediaItem();
    // A copy of the list: its shared pointers keep the items alive while the confirmation is open.
    const QList<std::shared_ptr<IM_MediaItem>> items =
        m_playerViewCtrl ? m_playerViewCtrl->mediaItemArray() : QList<std::shared_ptr<IM_MediaItem>>();
    if (!item || !effectPlayer() || items.size() < 2) {
        return;
    }
    if (!EffectPaneControls::confirmApplyToAll(
            m_view, tr("Are you sure you want to apply the selected effect to all the files?"))) {
        return;
    }
    // The volume only: each item keeps its own replacement choice.
    for (const auto& other : items) {
        if (!other || other == item) {
            continue;
        }
        // Written straight into the other items. undoChanges restores only the current item, so
        // this step is not taken back by it.
        other->effect()->volume = item->effect()->volume;
        if (m_delegate) {
            m_delegate->applyEffectToMediaItem(other);
        }
    }
}
