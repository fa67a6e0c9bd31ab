// The row's audio-track and subtitle choosers and its external subtitle files.

#include "DataModule/Converter/Controller/MediaItemViewCtr.h"

#include "BasicModule/MessageBox/MGMessageBox.h"
#include "Basterra/IM_Logger.h"
#include "Basterra/LoggedValue.h"
#include "DataModule/Converter/Controller/LoadSubtitle/LoadSubtitleManager.h"
#include "DataModule/Converter/Controller/LoadSubtitle/LoadSubtitleManagerDelegate.h"
#include "DataModule/Converter/Controller/LoadSubtitle/SubtitleTrackTable.h"
#include "DataModule/Converter/Controller/MediaItemViewCtrDelegate.h"
#include "DataModule/Converter/Model/External/IM_MediaItem+Extended.h"
#include "Foundation/CocoaControl/Control/MGCheckButton.h"
#include "Foundation/CocoaControl/Control/MGHoverButton.h"
#include "Foundation/CocoaControl/Control/MGPullDownButton.h"
#include "Foundation/CocoaControl/Control/MGPullDownButtonCell.h"
#include "Foundation/CocoaControl/TableView/CustomHighLightTableView.h"
#include "Foundation/CocoaControl/View/TipsViewCtrl.h"
#include "Foundation/ThemeKit/ThemeColor.h"
#include "Foundation/UIManager/UIManager.h"
#include "MainModule/LoadMedia/MediaLoadQueue.h"
#include "Questrel/IM_MediaItem.h"
#include "Questrel/QVCodecTable.h"
#include "Questrel/QVLoadingInfo.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFrame>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QStandardItemModel>
#include <QTimer>

namespace {

// Looks the text up in the "Localizable" context. Without a matching translation Qt hands the
// source text back, so the English literals in this code double as the fallback.
QString localized(const char* text)
{
    return QCoreApplication::translate("Localizable", text);
}

using SubtitleTrackTable::fittedLanguage;
using SubtitleTrackTable::nameWithoutExtension;

// The languages as the source tags them (the record keeps at most 9 characters of each).
QStringList sourceLanguages(const IM_MediaItem& item, bool audio)
{
    // The record's own languages come first and are replaced by the program's where those say
    // more. Streams are matched by position: {"eng", "fre"} with stream languages {"English", ""}
    // becomes {"English", "fre"}.
    QStringList langs = audio ? item.audioLangs() : item.subtitleLangs();
    const auto program = item.programInfo();
    if (!program) {
        return langs;
    }
    int i = 0;
    if (audio) {
        for (const AudioStreamInfo& stream : program->audioStreamInfos) {
            if (i < langs.size() && !stream.language.isEmpty()) {
                langs[i] = stream.language;
            }
            // Counts streams that were skipped too, so that stream i keeps lining up with entry i.
            ++i;
        }
    } else {
        for (const SubPicStreamInfo& stream : program->subPicStreamInfos) {
            if (i < langs.size() && !stream.languageDesc.isEmpty()) {
                langs[i] = stream.languageDesc;
            }
            ++i;
        }
    }
    return langs;
}

constexpr int kBoxHeight = 20;
// Distance from one track box to the next: 20 for the box and 12 of gap, 32 in all.
constexpr int kTrackRowHeight = kBoxHeight + 12;
constexpr int kAudioWindowWidth = 240;
constexpr int kSubtitleWindowWidth = 300;
constexpr int kSubtitleRowHeight = 20;

// The ticked box uses one slice for both normal and hover; only the unticked one changes under the
// mouse.
void styleMultiTrackBox(MGCheckButton* box)
{
    box->setNormalImageOnState(
        UIManager::sliceNamed(QStringLiteral("zrk11-2-slicex5907x4efd-4-60"), QStringLiteral("multiTrack")));
    box->setHoverImageOnState(
        UIManager::sliceNamed(QStringLiteral("zrk11-2-slicex5907x4efd-4-60"), QStringLiteral("multiTrack")));
    box->setNormalImageOffState(
        UIManager::sliceNamed(QStringLiteral("zrk11-2-slicex5907x4efd-4-56"), QStringLiteral("multiTrack")));
    box->setHoverImageOffState(
        UIManager::sliceNamed(QStringLiteral("zrk11-2-slicex5907x4efd-4-58"), QStringLiteral("multiTrack")));
    box->setTextColor(ThemeColor::commonTextColor());
}

void stylePullDown(MGPullDownButton* pullDown)
{
    pullDown->setMainBarLook();
    pullDown->setTextColor(ThemeColor::hBStrokeNormalTextColor());
}

// Empty: the shared loader.
MediaItemViewCtr::SubtitleProber& customProber()
{
    // One prober for the whole process, built on first use. Each row reads it again at every
    // probe, so a change also reaches rows that already exist.
    static MediaItemViewCtr::SubtitleProber prober;
    return prober;
}

// Tells the row of subtitle menu changes without making the row a manager delegate type itself.
class RowSubtitleListener : public LoadSubtitleManagerDelegate {
public:
    explicit RowSubtitleListener(MediaItemViewCtr* row) : m_row(row) {}
    void loadSubTitleDidChange() override
    {
        if (m_row) {
            m_row->loadSubTitleDidChange();
        }
    }
    void loadSubTitleDidFail(const QString& path, const QString& reason) override
    {
        if (m_row) {
            m_row->loadSubTitleDidFail(path, reason);
        }
    }

private:
    // Turns null by itself when the row is destroyed, so a notice that arrives after that is
    // dropped by the checks above.
    QPointer<MediaItemViewCtr> m_row;
};

} // namespace

// Applies to all rows, not to the one it is set through. Passing an empty function brings the
// shared loader back.
void MediaItemViewCtr::setSubtitleProber(SubtitleProber prober)
{
    customProber() = std::move(prober);
}

// Needs the view and both pull-downs to exist. It must run once per row: a second run would build
// another pair of windows and connect each pull-down twice, so one click would be handled two
// times.
void MediaItemViewCtr::buildChoosers()
{
    stylePullDown(m_audioPullDown);
    stylePullDown(m_subtitlePullDown);
    connect(m_audioPullDown, &QAbstractButton::clicked, this, &MediaItemViewCtr::clickAudioTrackBtn);
    connect(m_subtitlePullDown, &QAbstractButton::clicked, this, &MediaItemViewCtr::clickSubtitleTrackBtn);

    // Audio window: the all-tracks box, a line, then one box per track.
    m_audioWindow = new QWidget(m_view.data(), Qt::Popup | Qt::FramelessWindowHint);
    m_audioWindow->setObjectName(QStringLiteral("audioTrackWindow"));
    m_audioWindow->setAutoFillBackground(true);
    QPalette colours = m_audioWindow->palette();
    colours.setColor(QPalette::Window, ThemeColor::popWinBackgroundColor().color());
    m_audioWindow->setPalette(colours);
    // This box gets no trackTag, so the property reads as 0 for it; selectAudioTrack recognises it
    // by its pointer instead.
    m_ckbtnAllAudioTrack = new MGCheckButton(m_audioWindow);
    m_ckbtnAllAudioTrack->setGeometry(8, 8, kAudioWindowWidth - 16, kBoxHeight);
    m_ckbtnAllAudioTrack->setTitle(localized("Select all audio track(s)"));
    styleMultiTrackBox(m_ckbtnAllAudioTrack);
    m_audioTrackLine = new QFrame(m_audioWindow);
    m_audioTrackLine->setFrameShape(QFrame::HLine);
    // The line sits at y = 8 + 20 + 6 = 34. Its position is the anchor for the track boxes and for
    // the window height in setAudioTrackList, so moving it moves both.
    m_audioTrackLine->setGeometry(8, 8 + kBoxHeight + 6, kAudioWindowWidth - 16, 1);
    m_audioWindow->resize(kAudioWindowWidth, m_audioTrackLine->y() + 6);
    connect(m_ckbtnAllAudioTrack, &QAbstractButton::clicked, this, [this] { selectAudioTrack(m_ckbtnAllAudioTrack); });

    // Subtitle window.
    m_subtitleWindow = new QWidget(m_view.data(), Qt::Popup | Qt::FramelessWindowHint);
    m_subtitleWindow->setObjectName(QStringLiteral("subtitleTrackWindow"));
    m_subtitleWindow->setAutoFillBackground(true);
    m_subtitleWindow->setPalette(colours);
    auto* caption = new QLabel(localized("Subtitle"), m_subtitleWindow);
    caption->setGeometry(8, 6, 120, 20);
    m_btnAddSubtitle = new MGHoverButton(m_subtitleWindow);
    m_btnEditSubtitle = new MGHoverButton(m_subtitleWindow);
    m_btnAddSubtitle->setButtonDisplayType(MGHoverButtonDisplayTypeDialog);
    m_btnEditSubtitle->setButtonDisplayType(MGHoverButtonDisplayTypeDialog);
    m_btnAddSubtitle->setText(localized("Add"));
    m_btnEditSubtitle->setText(localized("Edit"));
    m_btnAddSubtitle->setGeometry(kSubtitleWindowWidth - 124, 4, 56, 22);
    m_btnEditSubtitle->setGeometry(kSubtitleWindowWidth - 64, 4, 56, 22);
    m_ckbtnNoSubtitle = new MGCheckButton(m_subtitleWindow);
    m_ckbtnKeepAllSubtitle = new MGCheckButton(m_subtitleWindow);
    // The radio style does not link the two boxes to each other. Each handler sets both states
    // itself, and so must new code that changes one of them.
    m_ckbtnNoSubtitle->setCheckBoxStyle(MGCheckBoxStyleRadio);
    m_ckbtnKeepAllSubtitle->setCheckBoxStyle(MGCheckBoxStyleRadio);
    m_ckbtnNoSubtitle->setTitle(localized("No Subtitle"));
    m_ckbtnKeepAllSubtitle->setTitle(localized("Keep all subtitle track(s)"));
    m_ckbtnNoSubtitle->setGeometry(8, 32, kSubtitleWindowWidth - 16, kBoxHeight);
    m_ckbtnKeepAllSubtitle->setGeometry(8, 56, kSubtitleWindowWidth - 40, kBoxHeight);
    m_btnKeepSubtitleTips = new MGHoverButton(m_subtitleWindow);
    m_btnKeepSubtitleTips->setGeometry(kSubtitleWindowWidth - 28, 58, 16, 16);
    m_tvSubtitleList = new CustomHighLightTableView(m_subtitleWindow);
    // A view does not own the model set on it; the parent given here is what ties the model's
    // lifetime to the table.
    m_subtitleModel = new QStandardItemModel(0, 1, m_tvSubtitleList);
    m_tvSubtitleList->setModel(m_subtitleModel);
    // Room for five rows, from y = 82 to 182, just above the export box at 188. Longer lists
    // scroll.
    m_tvSubtitleList->setGeometry(8, 82, kSubtitleWindowWidth - 16, 5 * kSubtitleRowHeight);
    m_tvSubtitleList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tvSubtitleList->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tvSubtitleList->setShowGrid(false);
    m_tvSubtitleList->setFrameShape(QFrame::NoFrame);
    m_tvSubtitleList->horizontalHeader()->hide();
    m_tvSubtitleList->horizontalHeader()->setStretchLastSection(true);
    m_tvSubtitleList->verticalHeader()->hide();
    m_tvSubtitleList->verticalHeader()->setDefaultSectionSize(kSubtitleRowHeight);
    m_tvSubtitleList->setHighlightColor(ThemeColor::boxContentColor());
    QPalette listColours = m_tvSubtitleList->palette();
    listColours.setColor(QPalette::Base, ThemeColor::boxContentColor().color());
    listColours.setColor(QPalette::Text, ThemeColor::commonTextColor().color());
    m_tvSubtitleList->setPalette(listColours);
    m_ckbtnExportSubtitle = new MGCheckButton(m_subtitleWindow);
    m_ckbtnExportSubtitle->setTitle(localized("Export subtitle(s)"));
    m_ckbtnExportSubtitle->setGeometry(8, 188, 160, kBoxHeight);
    auto* embed = new QLabel(localized("Embed subtitle(s)"), m_subtitleWindow);
    // The width is measured from the translated text, so the tip button placed after it follows
    // the label in every language.
    embed->setGeometry(8, 212, embed->fontMetrics().horizontalAdvance(embed->text()) + 4, 20);
    m_btnEmberTips = new MGHoverButton(m_subtitleWindow);
    m_btnEmberTips->setGeometry(embed->x() + embed->width() + 8, 214, 16, 16);
    for (MGHoverButton* tip : {m_btnKeepSubtitleTips, m_btnEmberTips}) {
        tip->setDrawMode(0);
        tip->setImageName(QStringLiteral("multiTrack"));
        tip->setNormalSliceName(QStringLiteral("zrk11-2-slicex5907x4efd-4-12"));
        tip->setHoverSliceName(QStringLiteral("zrk11-2-slicex5907x4efd-4-14"));
        tip->setDownSliceName(QStringLiteral("zrk11-2-slicex5907x4efd-4-13"));
    }
    for (QLabel* text : {caption, embed}) {
        QPalette textColours = text->palette();
        textColours.setColor(QPalette::WindowText, ThemeColor::commonTextColor().color());
        text->setPalette(textColours);
    }
    m_subtitleWindow->resize(kSubtitleWindowWidth, 238);

    connect(m_ckbtnNoSubtitle, &QAbstractButton::clicked, this, &MediaItemViewCtr::selectNoSubtitle);
    connect(m_ckbtnKeepAllSubtitle, &QAbstractButton::clicked, this, &MediaItemViewCtr::selectKeepAllSubtitle);
    connect(m_btnAddSubtitle, &QAbstractButton::clicked, this, &MediaItemViewCtr::addExternalSubtitle);
    connect(m_btnEditSubtitle, &QAbstractButton::clicked, this, &MediaItemViewCtr::clickEditSubtitle);
    connect(m_btnKeepSubtitleTips, &QAbstractButton::clicked, this, [this] {
        showTip(m_btnKeepSubtitleTips,
                localized("When choose mp4 or mov, all the subtitles will be saved for internal subtitles."));
    });
    connect(m_btnEmberTips, &QAbstractButton::clicked, this,
            [this] { showTip(m_btnEmberTips, localized("The subtitle will be printed on video.")); });
    // Listens to clicks and not to selection changes. The selectRow and clearSelection calls
    // elsewhere in the row therefore only move the highlight and do not alter the item's choice.
    connect(m_tvSubtitleList, &QAbstractItemView::clicked, this,
            [this](const QModelIndex& index) { tableViewSelectionDidChange(index.row()); });
}

// ---- audio

void MediaItemViewCtr::setAudioTrackList()
{
    // Brings boxes, title and record in line with the item. There are three outcomes: no tracks at
    // all, an output that can carry several tracks, and an output (or a merge) limited to one.
    loadViewIfNeeded();
    if (!m_mediaItem) {
        return;
    }
    IM_MediaItem& item = *m_mediaItem;
    tagMediaInfo& record = *item.mediaInfo();
    const QStringList tracks = item.audioTrackDescriptions();
    if (tracks.isEmpty()) {
        m_audioPullDown->setTitle(localized("No Audio"));
        // Deleting the boxes leaves their pointers in the list, so it has to be cleared right
        // after.
        qDeleteAll(m_ckbtnAudioTracks);
        m_ckbtnAudioTracks.clear();
        m_audioWindow->resize(kAudioWindowWidth, m_audioTrackLine->y());
        m_ckbtnAllAudioTrack->setEnabled(false);
        m_ckbtnAllAudioTrack->setState(0);
        askResetWhenFinish();
        return;
    }
    // Boxes are rebuilt only when the number of tracks differs. Otherwise they keep their states,
    // and the single-track branch below relies on those to find the track to go on with.
    if (m_ckbtnAudioTracks.size() != tracks.size()) {
        qDeleteAll(m_ckbtnAudioTracks);
        m_ckbtnAudioTracks.clear();
        for (int i = 0; i < tracks.size(); ++i) {
            auto* box = new MGCheckButton(m_audioWindow);
            box->setGeometry(m_ckbtnAllAudioTrack->x(), m_audioTrackLine->y() + 6 + i * kTrackRowHeight,
                             m_ckbtnAllAudioTrack->width(), kBoxHeight);
            // Tags start at 1, because a box without the property reads as 0 and must not pass for
            // the first track.
            box->setProperty("trackTag", i + 1);
            box->setTitle(tracks.at(i));
            styleMultiTrackBox(box);
            // A child made after its parent was shown stays hidden until it is shown itself.
            box->show();
            connect(box, &QAbstractButton::clicked, this, [this, box] { selectAudioTrack(box); });
            m_ckbtnAudioTracks.append(box);
        }
        // With three tracks the boxes stand at y = 40, 72 and 104, and the window is 34 + 6 + 3 *
        // 32 = 136 high.
        m_audioWindow->resize(kAudioWindowWidth,
                              m_audioTrackLine->y() + 6 + static_cast<int>(tracks.size()) * kTrackRowHeight);
    }
    const QStringList langs = sourceLanguages(item, true);
    // The record may hold a different number of entries than there are descriptions, so each
    // access below is checked against the list it goes to.
    const size_t counted = record.audioTracks.size();
    if (item.formatSupportMultiTrack() && !m_isMerge) {
        m_ckbtnAllAudioTrack->setEnabled(true);
        // Zero means that no multi-track choice has been recorded yet, so everything is selected.
        // With two or more tracks the flag is then set, and later calls take the other branch and
        // keep the user's choice. A single track leaves it at 0 and is selected again each time.
        if (record.bMultiTrack == 0) {
            if (counted >= 2) {
                record.bMultiTrack = 1;
            }
            m_ckbtnAllAudioTrack->setState(1);
            for (size_t i = 0; i < counted; ++i) {
                // value() gives an empty text when there are fewer languages than entries. A long
                // one is cut to fit the record: "Portuguese" has 10 characters and is stored as
                // "Portugue".
                record.audioTracks[i].language = fittedLanguage(langs.value(static_cast<int>(i)));
                record.audioTracks[i].selected = 1;
                if (static_cast<int>(i) < m_ckbtnAudioTracks.size()) {
                    m_ckbtnAudioTracks[static_cast<int>(i)]->setState(1);
                }
            }
            m_audioPullDown->setTitle(m_ckbtnAudioTracks.first()->text());
        } else {
            // Starts false for a record without entries, so the all-tracks box is not ticked for
            // nothing.
            bool all = counted > 0;
            QString first;
            for (int i = 0; i < m_ckbtnAudioTracks.size(); ++i) {
                const bool on =
                    static_cast<size_t>(i) < counted && record.audioTracks[static_cast<size_t>(i)].selected == 1;
                m_ckbtnAudioTracks[i]->setState(on ? 1 : 0);
                all = all && on;
                if (on && first.isNull()) {
                    first = tracks.at(i);
                }
            }
            m_ckbtnAllAudioTrack->setState(all ? 1 : 0);
            m_audioPullDown->setTitle(first.isNull() ? localized("No Audio") : first);
        }
    } else {
        m_ckbtnAllAudioTrack->setEnabled(false);
        m_ckbtnAllAudioTrack->setState(0);
        // Only one track can stay. The first ticked box wins, and the first track is taken if none
        // is ticked. With boxes 2 and 3 ticked, chosen is 1 (counted from 0). The search has to
        // come before the loop that unticks everything.
        int chosen = 0;
        for (int i = 0; i < m_ckbtnAudioTracks.size(); ++i) {
            if (m_ckbtnAudioTracks[i]->state() == 1) {
                chosen = i;
                break;
            }
        }
        for (MGCheckButton* box : m_ckbtnAudioTracks) {
            box->setState(0);
        }
        // Clearing the flag also means that a later switch to a multi-track format starts again
        // with all tracks selected.
        record.bMultiTrack = 0;
        item.setIndexOfSelectedAudioStream(chosen);
        item.encodeParam()->AudioDisable = counted == 0 ? 1 : 0;
        m_ckbtnAudioTracks[chosen]->setState(1);
        m_audioPullDown->setTitle(m_ckbtnAudioTracks[chosen]->text());
    }
    askResetWhenFinish();
}

// Expects the box to carry its new state already, as it does once a click is reported. Carries
// that state over to the item's chosen stream, AudioDisable, the record's selected flags and the
// title, in a way that depends on whether the format takes several tracks and whether the
// all-tracks box was the one clicked.
void MediaItemViewCtr::selectAudioTrack(MGCheckButton* box)
{
    loadViewIfNeeded();
    if (!m_mediaItem || !box) {
        return;
    }
    IM_MediaItem& item = *m_mediaItem;
    tagMediaInfo& record = *item.mediaInfo();
    tagEncodeParamEx& param = *item.encodeParam();
    // Silence is stored in two places, the stream index and AudioDisable; chooseTrack sets the
    // same two the other way, so they stay in step.
    const auto noAudio = [&] {
        m_audioPullDown->setTitle(localized("No Audio"));
        item.setIndexOfSelectedAudioStream(-1);
        param.AudioDisable = 1;
    };
    const auto chooseTrack = [&](int index) {
        item.setIndexOfSelectedAudioStream(index);
        param.AudioDisable = 0;
        // value() gives a null pointer for an index outside the list, which leads to an empty
        // title and no access past the end.
        m_audioPullDown->setTitle(m_ckbtnAudioTracks.value(index) ? m_ckbtnAudioTracks[index]->text() : QString());
    };
    const int tag = box->property("trackTag").toInt();
    if (!item.formatSupportMultiTrack()) {
        record.bMultiTrack = 0;
        // With one track at most, unticking a box means no audio, while ticking one replaces the
        // earlier choice.
        if (box->state() != 1) {
            noAudio();
        } else {
            // Has to be read before chooseTrack overwrites the index, or the box of the old track
            // could not be found and would stay ticked.
            const int previous = item.indexOfSelectedAudioStream();
            if (previous >= 0 && previous < m_ckbtnAudioTracks.size() && m_ckbtnAudioTracks[previous] != box) {
                m_ckbtnAudioTracks[previous]->setState(0);
            }
            chooseTrack(tag - 1);
        }
    } else if (box == m_ckbtnAllAudioTrack) {
        const bool on = box->state() != 0; // mixed counts as on
        for (MGCheckButton* track : m_ckbtnAudioTracks) {
            track->setState(on ? 1 : 0);
        }
        // The record is changed together with the boxes because setAudioTrackList restores the
        // boxes from it while bMultiTrack is set.
        for (tagAudioTrackEntry& track : record.audioTracks) {
            track.selected = on ? 1 : 0;
        }
        if (!m_ckbtnAudioTracks.isEmpty() && on) {
            chooseTrack(0);
        } else {
            noAudio();
        }
    } else {
        // One track box was clicked: all boxes are read again and the first ticked one gives the
        // title and the stream index. If track 1 of three is unticked while 2 and 3 stay on,
        // firstOn is 1, the title names track 2, the all-tracks box turns mixed and audio stays
        // enabled.
        bool all = true;
        int firstOn = -1;
        for (int i = 0; i < m_ckbtnAudioTracks.size(); ++i) {
            const bool on = m_ckbtnAudioTracks[i]->state() == 1;
            all = all && on;
            if (on && firstOn < 0) {
                firstOn = i;
            }
        }
        if (firstOn >= 0) {
            m_audioPullDown->setTitle(m_ckbtnAudioTracks[firstOn]->text());
            item.setIndexOfSelectedAudioStream(firstOn);
        }
        if (all && !m_ckbtnAudioTracks.isEmpty()) {
            m_ckbtnAllAudioTrack->setState(1);
            chooseTrack(0);
        } else if (firstOn < 0) {
            m_ckbtnAllAudioTrack->setState(0);
            noAudio();
        } else {
            // -1 is the mixed state: some tracks are ticked, but not all.
            m_ckbtnAllAudioTrack->setState(-1);
            param.AudioDisable = 0;
        }
        // For a tag of 0 the subtraction gives -1, which as size_t is a huge number, so the bounds
        // check below turns it away.
        const size_t index = static_cast<size_t>(tag - 1);
        if (index < record.audioTracks.size()) {
            record.audioTracks[index].selected = box->state() == 1 ? 1 : 0;
        }
    }
    askResetWhenFinish();
    tellTrackDidChange();
}

// Sets the stream index and nothing else: boxes, title and AudioDisable stay as they are, and the
// delegate is not told. Choosing the current track again does not ask for a reset.
void MediaItemViewCtr::clickChangeAudio(int track)
{
    loadViewIfNeeded();
    if (m_mediaItem && track != m_mediaItem->indexOfSelectedAudioStream()) {
        m_mediaItem->setIndexOfSelectedAudioStream(track);
        askResetWhenFinish();
    }
}

void MediaItemViewCtr::openChooserWindow(QWidget* window, QWidget* pullDown)
{
    // A popup is a top-level window and is placed in screen coordinates, so the pull-down's lower
    // left corner is mapped to the screen first.
    window->move(pullDown->mapToGlobal(QPoint(0, pullDown->height())));
    window->show();
    window->raise();
    window->activateWindow();
}

// Without a track there is nothing to choose, so the window stays closed.
void MediaItemViewCtr::clickAudioTrackBtn()
{
    loadViewIfNeeded();
    if (m_mediaItem && !m_mediaItem->audioTrackDescriptions().isEmpty()) {
        openChooserWindow(m_audioWindow, m_audioPullDown);
    }
}

// The row offers its own window in place of a menu. The menu is taken off the pull-down here as
// well as after the calls that let the subtitle manager work on it.
void MediaItemViewCtr::clickSubtitleTrackBtn()
{
    loadViewIfNeeded();
    m_subtitlePullDown->setCmmenu(nullptr);
    openChooserWindow(m_subtitleWindow, m_subtitlePullDown);
}

// A null window or one that is already hidden is passed over.
void MediaItemViewCtr::windowDidResignKey(QWidget* window)
{
    loadViewIfNeeded();
    if (window && window->isVisible()) {
        window->hide();
    }
}

// ---- subtitles

bool MediaItemViewCtr::isExportSubtitle() const
{
    loaded();
    return m_ckbtnExportSubtitle->state() == 1;
}

// Starts the row's subtitle state afresh: a new manager, no chosen track, then widgets set from
// what the item holds. Files already in the item's path list are probed later, from the event
// loop, and join the list when mediaLoaderDidEndLoad runs.
void MediaItemViewCtr::initSubtitleStreams()
{
    loadViewIfNeeded();
    m_isInitSubtitle = true;
    // Replacing the manager destroys the previous one before the listener it points to is replaced
    // further down. The other order would leave the old manager with a dangling delegate for a
    // while.
    m_subtitleLoadMgr = std::make_unique<LoadSubtitleManager>();
    if (!m_mediaItem || !m_mediaItem->hasVideo()) {
        m_subtitlePullDown->setTitle(localized("No Subtitle"));
        m_subtitlePullDown->setEnabled(false);
    } else {
        IM_MediaItem& item = *m_mediaItem;
        m_subtitleListener = std::make_unique<RowSubtitleListener>(this);
        m_subtitleLoadMgr->setDelegate(m_subtitleListener.get());
        m_subtitleLoadMgr->setSubTitleMenuWithMediaItemEx(m_mediaItem, m_subtitlePullDown);
        m_subtitlePullDown->setEnabled(true);
        m_subtitlePullDown->setCmmenu(nullptr);
        // Comes after the manager has been given the item, so a choice made during that setup does
        // not last.
        item.setIndexOfSelectedSubtitle(-1);
        item.setExternalSubtitlePathIndexInArray(-1);
        if (item.subtitleDescriptions().isEmpty() && item.externalSubtitlePathArray().isEmpty()) {
            m_ckbtnNoSubtitle->setState(1);
            m_ckbtnKeepAllSubtitle->setState(0);
            m_btnEditSubtitle->setEnabled(false);
            m_subtitlePullDown->setTitle(localized("No Subtitle"));
        } else if (!item.isNoSubtitle()) {
            updateMediaItem();
        } else {
            // Off until the loop finds a track whose codec can be exported; one such track is
            // enough.
            m_ckbtnExportSubtitle->setEnabled(false);
            tagMediaInfo& record = *item.mediaInfo();
            const QStringList langs = sourceLanguages(item, false);
            // Stops at the shorter of the two lists, since the languages and the record's entries
            // need not be equal in number.
            for (int i = 0; i < langs.size() && static_cast<size_t>(i) < record.subtitleTracks.size(); ++i) {
                tagSubtitleTrackEntry& entry = record.subtitleTracks[static_cast<size_t>(i)];
                entry.language = fittedLanguage(langs.at(i));
                entry.keep = 0;
                if (QVCodecTable::subtitleCanExport(entry.fourCC)) {
                    m_ckbtnExportSubtitle->setEnabled(true);
                }
            }
            m_ckbtnNoSubtitle->setState(1);
            m_ckbtnKeepAllSubtitle->setState(0);
            m_subtitlePullDown->setTitle(localized("No Subtitle"));
        }
    }
    // The files found beside the source are probed once the row is in place.
    QTimer::singleShot(0, this, [this] {
        // Checked again because the item may have changed between the posting of this call and its
        // run. With the row as context, the call does not happen once the row is destroyed.
        if (!m_mediaItem || m_mediaItem->externalSubtitlePathArray().isEmpty()) {
            return;
        }
        // Must be set before the probe starts: mediaLoaderDidEndLoad reads it to decide whether
        // the files are merely listed or the last one is also chosen.
        m_subtitleAutoLoad = true;
        probeExternalSubtitles(m_mediaItem->externalSubtitlePathArray());
    });
}

// Both routes end in mediaLoaderDidEndLoad, but at different times: a custom prober answers before
// this method returns, the shared queue later. Callers therefore have to finish their own setup,
// m_subtitleAutoLoad above all, before they call.
void MediaItemViewCtr::probeExternalSubtitles(const QStringList& paths)
{
    if (customProber()) {
        // A custom prober hands over loaded items only; no failed paths are passed along with
        // them.
        mediaLoaderDidEndLoad(customProber()(paths));
        return;
    }
    // The shared loader's queue: the probe waits its turn and the row hears the end, unless it
    // is gone by then.
    MediaLoadQueue::Request request;
    request.files = paths;
    request.fastLoadType = 1;
    request.owner = this;
    request.completion = [this](const QVLoadingInfo& info, bool) {
        QStringList failed;
        for (const QVariant& entry : info.failedFiles) {
            // Each failure is a map. One without the path key adds an empty string to the list.
            failed << entry.toMap().value(kLoaderFailPathKey).toString();
        }
        mediaLoaderDidEndLoad(info.loadedItems, failed);
    };
    MediaLoadQueue::share().enqueue(std::move(request));
}

// Lets the manager load a subtitle, then compares the item's path list with the record's entries
// to see whether anything was added. New paths are probed; without any, the list just shows the
// current external choice.
void MediaItemViewCtr::addExternalSubtitle()
{
    loadViewIfNeeded();
    if (!m_mediaItem || !m_subtitleLoadMgr) {
        return;
    }
    // The user asked for this file, so the probe's result is to be chosen and not only listed.
    m_subtitleAutoLoad = false;
    m_subtitleLoadMgr->clickLoadSubtitleEx(nullptr);
    m_subtitlePullDown->setCmmenu(nullptr);
    IM_MediaItem& item = *m_mediaItem;
    const QStringList& paths = item.externalSubtitlePathArray();
    const int known = static_cast<int>(item.mediaInfo()->externalSubtitles.size());
    if (paths.size() <= known) {
        const int index = item.externalSubtitlePathIndexInArray();
        if (index >= 0) {
            // Files are listed newest first, so the index is turned round: with three known files,
            // file 0 stands in row 2 and file 2 in row 0.
            const int row = known - 1 - index;
            m_tvSubtitleList->selectRow(row);
            m_tvSubtitleList->scrollTo(m_subtitleModel->index(row, 0));
            m_subtitlePullDown->setTitle(nameWithoutExtension(item.externalSubtitlePath()));
        }
        return;
    }
    // Paths up to known already have an entry in the record. With two entries and three paths only
    // the third is probed.
    probeExternalSubtitles(paths.mid(known));
}

// Takes in the result of a probe. If no entry was added, the current choice, the boxes and the
// list are left as they were.
void MediaItemViewCtr::mediaLoaderDidEndLoad(const QList<std::shared_ptr<IM_MediaItem>>& loadedItems,
                                             const QStringList& failedPaths)
{
    loadViewIfNeeded();
    if (!m_mediaItem) {
        return;
    }
    IM_MediaItem& item = *m_mediaItem;
    // A file beside the source that fails its probe, or holds no subtitle, is not offered.
    if (SubtitleTrackTable::appendLoadedSubtitles(item, loadedItems, failedPaths) <= 0) {
        return;
    }
    tagMediaInfo& record = *item.mediaInfo();

    // Cleared for both cases below, so an embedded track does not remain chosen beside an external
    // file.
    item.setIndexOfSelectedSubtitle(-1);
    if (m_subtitleAutoLoad) {
        item.setExternalSubtitlePathIndexInArray(-1);
        m_subtitlePullDown->setTitle(m_ckbtnNoSubtitle->text());
        m_ckbtnNoSubtitle->setState(1);
        m_ckbtnKeepAllSubtitle->setState(0);
    } else {
        // New entries are appended, so the last one is the newest and appears at the top of the
        // list.
        const QString last = record.externalSubtitles.back().path;
        // The choice is an index into the path list, so the file is looked up there and not
        // counted in the record. A path that is not found gives -1, which stands for no external
        // file.
        item.setExternalSubtitlePathIndexInArray(static_cast<int32_t>(item.externalSubtitlePathArray().indexOf(last)));
        m_subtitlePullDown->setTitle(nameWithoutExtension(last));
        m_ckbtnNoSubtitle->setState(0);
        m_ckbtnKeepAllSubtitle->setState(0);
    }
    // Has to follow the box states set above, because the list ticks a row only when neither box
    // is on.
    reloadSubtitleList();

    // Keep-all is offered when some track can be written out.
    SubtitleTrackTable::clearKeepFlags(record);
    m_ckbtnKeepAllSubtitle->setEnabled(SubtitleTrackTable::keepAllAvailable(item));
}

// False without an item, and false in a merge whatever the output format can carry.
bool MediaItemViewCtr::keepAllAvailable() const
{
    return m_mediaItem && !m_isMerge && SubtitleTrackTable::keepAllAvailable(*m_mediaItem);
}

// Copies the item's choice to the widgets and writes nothing back. The title is set by several
// steps in turn and the last that applies wins: external file, embedded track, no subtitle, keep
// all.
void MediaItemViewCtr::updateSubtitleChooserFromItem()
{
    if (!m_mediaItem) {
        return;
    }
    const IM_MediaItem& item = *m_mediaItem;
    m_ckbtnKeepAllSubtitle->setEnabled(keepAllAvailable());
    reloadSubtitleList();
    if (item.externalSubtitlePathIndexInArray() >= 0) {
        m_subtitlePullDown->setTitle(nameWithoutExtension(item.externalSubtitlePath()));
    }
    // Comes after the external file, so the embedded track names the title if both are set, the
    // same precedence as in choiceRow.
    if (item.indexOfSelectedSubtitle() >= 0) {
        m_subtitlePullDown->setTitle(item.subtitleDescriptions().value(item.indexOfSelectedSubtitle()));
    }
    if (item.externalSubtitlePathIndexInArray() < 0 && item.indexOfSelectedSubtitle() < 0) {
        m_subtitlePullDown->setTitle(m_ckbtnNoSubtitle->text());
    }
    m_ckbtnNoSubtitle->setState(item.isNoSubtitle() ? 1 : 0);
    if (item.isNoSubtitle()) {
        m_subtitlePullDown->setTitle(m_ckbtnNoSubtitle->text());
    }
    if (item.isKeepAllSubtitle()) {
        // A merge shows keep-all as no subtitle, but only in the widgets. The item's flag stays,
        // so a call after the merge is switched off shows keep-all again.
        if (!m_isMerge) {
            m_ckbtnKeepAllSubtitle->setState(1);
            m_subtitlePullDown->setTitle(m_ckbtnKeepAllSubtitle->text());
        } else {
            m_ckbtnNoSubtitle->setState(1);
            m_ckbtnKeepAllSubtitle->setState(0);
            m_subtitlePullDown->setTitle(m_ckbtnNoSubtitle->text());
        }
    } else {
        m_ckbtnKeepAllSubtitle->setState(0);
    }
}

void MediaItemViewCtr::selectNoSubtitle()
{
    loadViewIfNeeded();
    if (!m_mediaItem) {
        return;
    }
    IM_MediaItem& item = *m_mediaItem;
    // Clicking the active choice must not switch it off, so the box is ticked again and nothing is
    // reset or reported.
    if (item.isNoSubtitle()) {
        m_ckbtnNoSubtitle->setState(1);
        return;
    }
    m_ckbtnNoSubtitle->setState(1);
    m_ckbtnKeepAllSubtitle->setState(0);
    m_subtitlePullDown->setTitle(localized("No Subtitle"));
    item.setIndexOfSelectedSubtitle(-1);
    item.setExternalSubtitlePathIndexInArray(-1);
    item.setIsNoSubtitle(true);
    item.setIsKeepAllSubtitle(false);
    item.setUseExternalSubtitle(false);
    // The answer is not used here. The call comes after the new choice has been stored, so that it
    // works from the current flags.
    MediaItemExtended::isMediaItemLossless(item);
    SubtitleTrackTable::clearKeepFlags(*item.mediaInfo());
    m_tvSubtitleList->clearSelection();
    reloadSubtitleList();
    askResetWhenFinish();
    tellTrackDidChange();
}

// Replaces any single choice: both indexes go to -1 and the keep flags in the record decide which
// tracks are written. Those that cannot be written out are not marked.
void MediaItemViewCtr::selectKeepAllSubtitle()
{
    loadViewIfNeeded();
    if (!m_mediaItem) {
        return;
    }
    IM_MediaItem& item = *m_mediaItem;
    // As with no subtitle, a second click only puts the tick back.
    if (item.isKeepAllSubtitle()) {
        m_ckbtnKeepAllSubtitle->setState(1);
        return;
    }
    m_ckbtnNoSubtitle->setState(0);
    m_ckbtnKeepAllSubtitle->setState(1);
    m_subtitlePullDown->setTitle(m_ckbtnKeepAllSubtitle->text());
    item.setIndexOfSelectedSubtitle(-1);
    item.setExternalSubtitlePathIndexInArray(-1);
    item.setIsNoSubtitle(false);
    item.setIsKeepAllSubtitle(true);
    item.setUseExternalSubtitle(false);
    SubtitleTrackTable::keepAllExportable(*item.mediaInfo());
    MediaItemExtended::isMediaItemLossless(item);
    m_tvSubtitleList->clearSelection();
    reloadSubtitleList();
    askResetWhenFinish();
    tellTrackDidChange();
}

// Rebuilds all rows from the item. The tick depends on the states of the no-subtitle and keep-all
// boxes as well as on the item's choice, so callers set those boxes first.
void MediaItemViewCtr::reloadSubtitleList()
{
    m_subtitleModel->removeRows(0, m_subtitleModel->rowCount());
    if (!m_mediaItem) {
        return;
    }
    const IM_MediaItem& item = *m_mediaItem;
    const QStringList texts = SubtitleTrackTable::rowTexts(item);
    const int ticked = m_ckbtnNoSubtitle->state() != 1 && m_ckbtnKeepAllSubtitle->state() != 1
                           ? SubtitleTrackTable::choiceRow(item)
                           : -1;
    for (int row = 0; row < texts.size(); ++row) {
        auto* entry = new QStandardItem(texts.at(row));
        // The rows are neither editable nor checkable by the user. The tick is display only, and a
        // click reaches the row through the table's clicked signal.
        entry->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        entry->setData(row == ticked ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
        entry->setForeground(ThemeColor::commonTextColor().color());
        // The model takes ownership of the entry, and removeRows deletes it at the next rebuild.
        m_subtitleModel->appendRow(entry);
    }
}

QStringList MediaItemViewCtr::subtitleListTexts() const
{
    loaded();
    QStringList texts;
    for (int row = 0; row < m_subtitleModel->rowCount(); ++row) {
        texts.append(m_subtitleModel->item(row)->text());
    }
    return texts;
}

// Reads the tick back from the model. A rebuild ticks one row at most, so the first hit is the
// answer; -1 means that no row is ticked.
int MediaItemViewCtr::subtitleListTickedRow() const
{
    loaded();
    for (int row = 0; row < m_subtitleModel->rowCount(); ++row) {
        if (m_subtitleModel->item(row)->checkState() == Qt::Checked) {
            return row;
        }
    }
    return -1;
}

void MediaItemViewCtr::tableViewSelectionDidChange(int row)
{
    loadViewIfNeeded();
    if (row < 0 || !m_mediaItem) {
        return;
    }
    // The item has to hold the new choice before the delegate is told, as the delegate may read
    // it.
    refreshTableView(row);
    tellTrackDidChange();
    MediaItemExtended::isMediaItemLossless(*m_mediaItem);
}

// Makes the clicked row the only choice. The caller has to make sure that there is an item,
// because it is not checked here.
void MediaItemViewCtr::refreshTableView(int row)
{
    loadViewIfNeeded();
    IM_MediaItem& item = *m_mediaItem;
    // With two external files and three embedded tracks, row 0 is external file 1 and row 3 is
    // embedded track 3 - 1 - (3 - 2) = 1.
    const SubtitleTrackTable::Choice choice = SubtitleTrackTable::choiceForRow(item, row);
    bool changed = false;
    if (choice.external >= 0) {
        const int target = choice.external;
        // A row that is already chosen does not ask for a reset; only the flags, the boxes and the
        // list below are refreshed.
        if (target != item.externalSubtitlePathIndexInArray()) {
            item.setIndexOfSelectedSubtitle(-1);
            item.setExternalSubtitlePathIndexInArray(target);
            item.setUseExternalSubtitle(true);
            m_subtitlePullDown->setTitle(nameWithoutExtension(item.externalSubtitlePath()));
            changed = true;
        }
    } else if (choice.embedded >= 0) {
        const int target = choice.embedded;
        if (target != item.indexOfSelectedSubtitle()) {
            item.setIndexOfSelectedSubtitle(target);
            item.setExternalSubtitlePathIndexInArray(-1);
            item.setUseExternalSubtitle(false);
            m_subtitlePullDown->setTitle(item.subtitleDescriptions().value(target));
            changed = true;
        }
    }
    if (changed) {
        askResetWhenFinish();
    }
    // Picking one row ends both no-subtitle and keep-all, so the record's keep flags, the item's
    // flags and the two boxes are cleared together. The rebuild comes last because it reads the
    // boxes.
    SubtitleTrackTable::clearKeepFlags(*item.mediaInfo());
    item.setIsNoSubtitle(false);
    item.setIsKeepAllSubtitle(false);
    m_ckbtnNoSubtitle->setState(0);
    m_ckbtnKeepAllSubtitle->setState(0);
    reloadSubtitleList();
}

// Names the file without its folder in the message. Without a view or window an empty rectangle is
// passed as the frame.
void MediaItemViewCtr::loadSubTitleDidFail(const QString& path, const QString& reason)
{
    const QWidget* window = view() ? view()->window() : nullptr;
    MGMessageBox::warning(localized("The subtitle \"%1\" was not added.").arg(QFileInfo(path).fileName()), QString(),
                          reason, localized("OK"), QImage(), window ? window->frameGeometry() : QRect());
}

void MediaItemViewCtr::loadSubTitleDidChange()
{
    loadViewIfNeeded();
    if (m_delegate) {
        m_delegate->mediaItemDidChangeSubtitle(this);
    }
    // Marks the row as edited only when an external file is in use, and not again once it is
    // marked.
    if (m_mediaItem && m_mediaItem->useExternalSubtitle() && !m_hasEdited) {
        setHasEdited();
    }
}

// The tip controller is created for the first tip and then reused by both tip buttons.
void MediaItemViewCtr::showTip(QWidget* sender, const QString& text)
{
    if (!m_tipViewCtrl) {
        m_tipViewCtrl = std::make_unique<TipsViewCtrl>();
    }
    m_tipViewCtrl->showTransientAbove(sender, text);
}
