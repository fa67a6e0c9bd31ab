/*
 * Runs the pop-up lists of the control bar: it builds their rows, marks the current choice and
 * carries out the clicked row. A button handler calls openMenu, which records the new list under a
 * role; the list then asks this class for its rows, and roleOf turns the list pointer back into
 * the role. Subtitle rows come from m_subtitleNames, filled just before the menu opens, and
 * subtitleHighlight and subtitleClicked both depend on that row order. Choices are stored on the
 * media item or play item and passed to the active player. Snapshots and their folder are handled
 * here too.
 */
#include "MainModule/MediaPlayer/MediaPlayerWinCtrl.h"

#include "BasicModule/DataCollection/GA/GaCollectManager.h"
#include "BasicModule/Preferences/PreferencesConstants.h"
#include "Foundation/CocoaControl/Window/PopupWindow.h"
#include "Foundation/Common/CommonFunUI.h"
#include "Foundation/Common/SnapshotFolder.h"
#include "Lumivar/Widgets/IM_EffectPlayer.h"
#include "MainModule/MediaPlayer/MediaPlayerItem.h"
#include "MainModule/MediaPlayer/MediaPlayerStreamEngine.h"
#include "MainModule/MediaPlayer/View/MediaPlayerControlBarView.h"
#include "MainModule/MediaPlayer/View/MediaPlayerListView.h"
#include "Questrel/IM_MediaItem.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

// ---- opening

MediaPlayerWinCtrl::MenuRole MediaPlayerWinCtrl::roleOf(const MediaPlayerListView* list) const
{
    // Turned away first, or a null list would match a role whose pointer is still null.
    if (!list) {
        return MenuRole::None;
    }
    if (list == m_castList) {
        return MenuRole::Cast;
    }
    if (list == m_subtitleList) {
        return MenuRole::Subtitle;
    }
    if (list == m_snapshotList) {
        return MenuRole::Snapshot;
    }
    if (list == m_audioList) {
        return MenuRole::Audio;
    }
    return MenuRole::None;
}

void MediaPlayerWinCtrl::openMenu(MenuRole role)
{
    // Deletion waits for the event loop, so a call still running inside the old list can finish.
    if (m_menuList) {
        m_menuList->deleteLater();
    }
    auto* list = new MediaPlayerListView(m_popupWindow);
    // The role pointer is set before the delegate and data source, since the list's row callbacks
    // find their role through it.
    switch (role) {
    case MenuRole::Cast:
        m_castList = list;
        break;
    case MenuRole::Subtitle:
        m_subtitleList = list;
        break;
    case MenuRole::Snapshot:
        m_snapshotList = list;
        break;
    case MenuRole::Audio:
        m_audioList = list;
        break;
    case MenuRole::None:
        break;
    }
    m_menuList = list;
    list->setDelegate(this);
    list->setDataSource(this);
    list->move(0, 0);
    list->show();
    m_popupWindow->resize(list->size());
    list->setSelectedItemIndex(role == MenuRole::Subtitle ? subtitleHighlight()
                               : role == MenuRole::Audio  ? audioHighlight()
                                                          : MediaPlayerListView::kNoSelection);
    // Right-aligned on top of the bar.
    const QPoint barTopRight = m_controlBar->mapToGlobal(QPoint(m_controlBar->width(), 0));
    // With the bar's top right corner at (1000, 700) and a pop-up of 200 by 90, the pop-up goes to
    // (800, 610), its lower edge on the bar. Its size must be set before this.
    m_popupWindow->move(barTopRight.x() - m_popupWindow->width(), barTopRight.y() - m_popupWindow->height());
    m_popupWindow->beginFakeMenu();
}

void MediaPlayerWinCtrl::clickSnapshot()
{
    openMenu(MenuRole::Snapshot);
    GaCollectManager::shareNewGaCollectManager().sendCollectActionLabelLabValue(
        QStringLiteral("Player"), QStringLiteral("Screenshot"), QString(), QStringLiteral("0"));
}

// Builds the rows that subtitleHighlight and subtitleClicked later map back by position. For the
// effect player both groups run backwards: files a, b and inner tracks x, y give b, a, y, x and
// then No Subtitle. For the stream player each group keeps its order.
void MediaPlayerWinCtrl::clickSubtitle()
{
    m_subtitleNames.clear();
    if (m_effectPlayerMode && m_currentMediaItem) {
        const QStringList files = m_currentMediaItem->externalSubtitlePathArray();
        for (qsizetype i = files.size() - 1; i >= 0; --i) {
            m_subtitleNames << QFileInfo(files.at(i)).fileName();
        }
        const QStringList inner = m_currentMediaItem->subtitleDescriptions();
        for (qsizetype i = inner.size() - 1; i >= 0; --i) {
            m_subtitleNames << inner.at(i);
        }
    } else if (m_playItem) {
        for (const QString& file : m_playItem->exSubtitles()) {
            m_subtitleNames << QFileInfo(file).fileName();
        }
        if (m_streamEngine) {
            for (const QVUltraSubtitle& inner : m_streamEngine->innerSubtitles()) {
                m_subtitleNames << inner.subtitleName;
            }
        }
    }
    // Always the last row, so rows - 1 means no subtitle in both modes.
    m_subtitleNames << tr("No Subtitle");
    openMenu(MenuRole::Subtitle);
}

void MediaPlayerWinCtrl::clickAudio()
{
    openMenu(MenuRole::Audio);
}

// ---- rows

int MediaPlayerWinCtrl::numberOfRowsInListView(MediaPlayerListView* list)
{
    switch (roleOf(list)) {
    case MenuRole::Subtitle:
        return int(m_subtitleNames.size());
    case MenuRole::Snapshot:
        return 3;
    case MenuRole::Audio:
        // One row more than there are tracks, for No Audio; without an item that row stands alone.
        return m_currentMediaItem ? int(m_currentMediaItem->audioTrackDescriptions().size()) + 1 : 1;
    case MenuRole::Cast:
    case MenuRole::None:
        break;
    }
    return 0;
}

QString MediaPlayerWinCtrl::listViewObjectValueForRow(MediaPlayerListView* list, int row)
{
    switch (roleOf(list)) {
    case MenuRole::Subtitle:
        return m_subtitleNames.value(row);
    case MenuRole::Snapshot: {
        static const char* const rows[] = {"Snapshot", "Open Snapshot Folder", "Set Snapshot Folder"};
        return row >= 0 && row < 3 ? tr(rows[row]) : QString();
    }
    case MenuRole::Audio: {
        const QStringList tracks = m_currentMediaItem ? m_currentMediaItem->audioTrackDescriptions() : QStringList();
        // The row after the last track is No Audio; with 2 tracks that is row 2.
        return row < tracks.size() ? tracks.value(row) : tr("No Audio");
    }
    case MenuRole::Cast:
    case MenuRole::None:
        break;
    }
    return {};
}

// Inverts the row order of clickSubtitle. With 2 files and 3 inner tracks there are 6 rows: file
// index 1 is row 2 - 1 - 1 = 0, inner index 0 is row 6 - 2 - 0 = 4, inner index 2 is row 2, and no
// choice is row 5.
int MediaPlayerWinCtrl::subtitleHighlight() const
{
    const int rows = int(m_subtitleNames.size());
    if (m_effectPlayerMode) {
        if (!m_currentMediaItem) {
            return rows - 1;
        }
        const int external = int(m_currentMediaItem->externalSubtitlePathArray().size());
        if (m_currentMediaItem->externalSubtitlePathIndexInArray() >= 0) {
            return external - 1 - m_currentMediaItem->externalSubtitlePathIndexInArray();
        }
        if (m_currentMediaItem->indexOfSelectedSubtitle() >= 0) {
            return rows - 2 - m_currentMediaItem->indexOfSelectedSubtitle();
        }
        return rows - 1;
    }
    if (!m_playItem) {
        return rows - 1;
    }
    const QStringList files = m_playItem->exSubtitles();
    const int innerId = m_playItem->selectedInnerSubtitleId();
    const QString chosen = m_playItem->selectedExternalSubtitle();
    if (innerId == -1) {
        return chosen.isEmpty() ? rows - 1 : int(files.indexOf(chosen));
    }
    // An inner id together with a chosen file is ambiguous, and without an engine the id cannot be
    // looked up, so no row is marked.
    if (!chosen.isEmpty() || !m_streamEngine) {
        return MediaPlayerListView::kNoSelection;
    }
    // The stream's own ids name its inner rows.
    const QList<QVUltraSubtitle> inner = m_streamEngine->innerSubtitles();
    for (int i = 0; i < inner.size(); ++i) {
        if (inner.at(i).streamID == innerId) {
            return int(files.size()) + i;
        }
    }
    return MediaPlayerListView::kNoSelection;
}

int MediaPlayerWinCtrl::audioHighlight() const
{
    if (!m_currentMediaItem) {
        return 0;
    }
    const int tracks = int(m_currentMediaItem->audioTrackDescriptions().size());
    // Without tracks row 0 is No Audio, so a stored track index must not be used as a row.
    if (tracks == 0) {
        return 0;
    }
    const int chosen = m_currentMediaItem->indexOfSelectedAudioStream();
    return chosen >= 0 ? chosen : tracks;
}

// ---- clicks

void MediaPlayerWinCtrl::listViewItemDidClicked(MediaPlayerListView* list, int row)
{
    // The menu closes before the row is carried out, as some rows open a dialog or restart the
    // player.
    m_popupWindow->endFakeMenu();
    const MenuRole role = roleOf(list);
    // Clicking the marked row does nothing, which spares a needless restart or seek.
    if (role == MenuRole::Cast || row == list->selectedItemIndex()) {
        return;
    }
    switch (role) {
    case MenuRole::Snapshot:
        if (row == 0) {
            snapShot();
        } else if (row == 1) {
            m_openFolder(snapshotFolder());
        } else if (row == 2) {
            setSnapOutputPath();
        }
        break;
    case MenuRole::Subtitle:
        subtitleClicked(row);
        break;
    case MenuRole::Audio:
        audioClicked(row);
        break;
    case MenuRole::Cast:
    case MenuRole::None:
        break;
    }
}

// Passes the item's stored choice to the effect player, then seeks back to where playback was. The
// caller must have updated the item first. The position is read before the switch, and the same
// timeline, virtual or real, serves for reading and seeking.
void MediaPlayerWinCtrl::applySubtitleAtPosition()
{
    if (!m_effectPlayer || !m_currentMediaItem) {
        return;
    }
    const bool joined = m_effectPlayer->trimsPlayMode();
    const double position = joined ? m_effectPlayer->virtualProgressTime() : m_effectPlayer->realProgressTime();
    const std::shared_ptr<IM_MediaItem>& item = m_currentMediaItem;
    if (item->mediaType() != kMediaTypeFile) {
        if (item->useExternalSubtitle()) {
            m_effectPlayer->setExternalSubtitleIndex(item->externalSubtitlePathIndexInArray());
        } else {
            m_effectPlayer->changeSubtitleStream(item->indexOfSelectedSubtitle());
        }
    } else if (item->useExternalSubtitle()) {
        m_effectPlayer->setExternalSubtitleIndex(item->externalSubtitlePathIndexInArray());
    } else {
        m_effectPlayer->setInternalSubtitleIndex(item->indexOfSelectedSubtitle());
    }
    if (joined) {
        m_effectPlayer->seekVirtualPlayTime(position);
    } else {
        m_effectPlayer->seekRealPlayTime(position);
    }
}

// The mirror of subtitleHighlight: with 2 files and 6 rows, row 0 selects file index 1, row 3
// selects inner index 6 - 2 - 3 = 1, and row 5 selects nothing. A file index and an inner index
// exclude each other, so the one not chosen is set to -1.
void MediaPlayerWinCtrl::subtitleClicked(int row)
{
    const int rows = int(m_subtitleNames.size());
    if (m_effectPlayerMode) {
        if (!m_currentMediaItem) {
            return;
        }
        IM_MediaItem& item = *m_currentMediaItem;
        const int external = int(item.externalSubtitlePathArray().size());
        if (row < external) {
            item.setExternalSubtitlePathIndexInArray(external - 1 - row);
            item.setIndexOfSelectedSubtitle(-1);
            item.setUseExternalSubtitle(true);
        } else if (row < rows - 1) {
            item.setExternalSubtitlePathIndexInArray(-1);
            item.setIndexOfSelectedSubtitle(rows - 2 - row);
            item.setUseExternalSubtitle(false);
        } else {
            item.setExternalSubtitlePathIndexInArray(-1);
            item.setIndexOfSelectedSubtitle(-1);
            item.setUseExternalSubtitle(false);
        }
        applySubtitleAtPosition();
        return;
    }
    if (!m_playItem || !m_streamEngine) {
        return;
    }
    const QStringList files = m_playItem->exSubtitles();
    const int fileCount = int(files.size());
    if (row < fileCount) {
        m_streamEngine->setSubtitleStream(-1, files.at(row));
        m_playItem->setSelectedInnerSubtitleId(-1);
        m_playItem->setSelectedExternalSubtitle(files.at(row));
    } else if (row == rows - 1) {
        m_streamEngine->setSubtitleStream(-1, QString());
        m_playItem->setSelectedInnerSubtitleId(-1);
        m_playItem->setSelectedExternalSubtitle(QString());
    } else {
        const QList<QVUltraSubtitle> inner = m_streamEngine->innerSubtitles();
        const int index = row - fileCount;
        // The engine's list is fetched anew here, so it may be shorter than when the menu was
        // built.
        if (index < 0 || index >= inner.size()) {
            return;
        }
        // The engine and the highlight go by stream id, not by the position in the list.
        const int32_t id = inner.at(index).streamID;
        m_playItem->setSelectedInnerSubtitleId(id);
        m_playItem->setSelectedExternalSubtitle(QString());
        m_streamEngine->setSubtitleStream(id, QString());
    }
}

void MediaPlayerWinCtrl::audioClicked(int row)
{
    if (!m_currentMediaItem) {
        return;
    }
    IM_MediaItem& item = *m_currentMediaItem;
    const int tracks = int(item.audioTrackDescriptions().size());
    // The row after the last track stands for silence, stored as -1.
    if (row != tracks) {
        item.setIndexOfSelectedAudioStream(row);
    } else if (item.hasVideo()) {
        item.setIndexOfSelectedAudioStream(-1);
    } else {
        // Sound is all an audio file has.
        return;
    }
    if (!m_effectPlayerMode || !m_effectPlayer) {
        return;
    }
    // Items of other types switch tracks in the running player. A file is reopened instead, and
    // the position must be read before stopMPlayer clears m_effectPlayer.
    if (item.mediaType() != kMediaTypeFile) {
        m_effectPlayer->changeAudioStream(item.indexOfSelectedAudioStream());
        return;
    }
    const bool joined = m_effectPlayer->trimsPlayMode();
    const double position = joined ? m_effectPlayer->virtualProgressTime() : m_effectPlayer->realProgressTime();
    stopMPlayer();
    // The same pointer is handed over, so playMediaItemByMPlayer keeps this object and the track
    // just chosen on it.
    playMediaItemByMPlayer(m_currentMediaItem);
    if (m_effectPlayer) {
        if (m_effectPlayer->trimsPlayMode()) {
            m_effectPlayer->seekVirtualPlayTime(position);
        } else {
            m_effectPlayer->seekRealPlayTime(position);
        }
    }
}

// ---- snapshots

QString MediaPlayerWinCtrl::snapshotFolder() const
{
    return SnapshotFolder::resolvedFolder();
}

// The picture comes from whichever player is active. Callers can tell success by a non-empty path;
// a full folder, a folder that cannot be made, a missing player or a failed capture yields an
// empty string.
QString MediaPlayerWinCtrl::snapShot()
{
    const QString folder = snapshotFolder();
    const QString base = m_playItem ? QFileInfo(m_playItem->filePath()).completeBaseName() : QString();
    const QString path = SnapshotFolder::GetSnapshotName(folder, base, QStringLiteral(".jpg"));
    if (path.isEmpty()) {
        // Every numbered name is taken: nothing is overwritten.
        m_messageBox(tr("The snapshot folder holds 100,000 snapshots of this video already. Please choose another "
                        "folder."));
        return {};
    }
    if (!SnapshotFolder::makeSureFolder(folder)) {
        return {};
    }
    const bool written = m_effectPlayerMode ? (m_effectPlayer && m_effectPlayer->snapToFile(path, 1))
                                            : (m_streamEngine && m_streamEngine->captureImage2File(path));
    m_openFolder(folder);
    return written ? path : QString();
}

void MediaPlayerWinCtrl::setSnapOutputPath()
{
    const QString chosen = CommonFunUI::dirForPreferencesKey(SNAPFOLDERPATH);
    const QString fallback = SnapshotFolder::defaultFolder();
    // The default folder is made beforehand so the dialog can start inside it. A different chosen
    // folder is not created here.
    if ((chosen.isEmpty() || chosen == fallback) && !QFileInfo(fallback).isDir()) {
        SnapshotFolder::makeSureFolder(fallback);
    }
    auto* dialog = new QFileDialog(m_window, QString(), chosen.isEmpty() ? fallback : chosen);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly, true);
    // Window modality also makes autoHideControllerTimer treat the dialog as a sheet and keep the
    // control bar.
    dialog->setWindowModality(Qt::WindowModal);
    // open() returns at once, so the choice is stored when the dialog reports its end; a cancelled
    // dialog leaves the preference alone.
    connect(dialog, &QFileDialog::finished, this, [dialog](int result) {
        if (result == QDialog::Accepted && !dialog->selectedFiles().isEmpty()) {
            CommonFunUI::setDir(dialog->selectedFiles().first(), SNAPFOLDERPATH);
        }
    });
    dialog->open();
}

// Opens a folder only if it exists and can be written; the two failures get separate messages.
void MediaPlayerWinCtrl::clickOpenSnapFolder(const QString& path)
{
    const QFileInfo info(path);
    if (info.isDir() && info.isWritable()) {
        m_openFolder(path);
    } else if (info.isDir()) {
        m_messageBox(tr("No write privilege"));
    } else {
        m_messageBox(tr("Invalid directory for snapshot"));
    }
}
