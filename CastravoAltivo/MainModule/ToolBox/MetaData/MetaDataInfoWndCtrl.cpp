/*
 * Edits the tags of a media file or item through one form, m_form, which stands between the
 * ID3Info of the media item, a MediaMetaData record from a file or a search, and the widgets of a
 * dialog built on first use. Reading fills the form and then scrolltoTop() copies it to the
 * widgets; edits come back through the bind handlers, which update the form and call
 * setMetaDataChanged(). While code writes the widgets itself, m_showingForm is raised so that the
 * handlers ignore the signals. File loads report back through the mediaFile callbacks, and
 * searches run on a pool thread and return on the main queue. At the end ok() stores the form in
 * the media item, save() writes it to the file, and cancel() sends out the opening name again.
 */
#include "MainModule/ToolBox/MetaData/MetaDataInfoWndCtrl.h"

#include "DataModule/Converter/Model/External/IM_MediaItem+Extended.h"
#include "Foundation/CocoaAdditions/MaxLengthFormatter.h"
#include "Foundation/CocoaControl/Control/CustomizeScroller.h"
#include "MainModule/ToolBox/CMMenu+AddItem.h"
#include "MainModule/ToolBox/CustomLevelIndicator.h"
#include "MainModule/ToolBox/MetaData/CustomComboCell.h"
#include "MainModule/ToolBox/MetaData/MTMetaDataConfig.h"
#include "MainModule/ToolBox/MetaData/MTWebImageView.h"
#include "MainModule/ToolBox/MetaData/MetaDataInfoPictureDelegate.h"
#include "MainModule/ToolBox/MetaData/MetaDataInfoShowNameDelegate.h"
#include "MainModule/ToolBox/MetaData/TSTTextGrowth.h"
#include "MainModule/ToolBox/MetaData/TSTTokenGrowth.h"
#include "MainModule/ToolBox/MetaData/UnderLineTableRowView.h"
#include "Platform/MainQueue.h"
#include "Questrel/IM_MediaItem.h"
#include "Tagravel/AudioMediaMetaData.h"
#include "Tagravel/MovieRating.h"
#include "Tagravel/VideoMediaMetaData.h"

#include "BasicModule/MessageBox/MGMessageBox.h"
#include "Foundation/CocoaControl/Control/MGComboBoxCell.h"
#include "Foundation/CocoaControl/Control/MGHoverButton.h"
#include "Foundation/CocoaControl/Control/SimpleHUDView.h"
#include "Foundation/CocoaControl/Window/ModalRunDialog.h"
#include "Foundation/GlobalDefine/FormatSupportUtil.h"
#include "Foundation/ThemeKit/ThemeColor.h"
#include "Tagravel/MediaFileError.h"
#include "Tagravel/MediaFileItem.h"
#include "Tagravel/MediaMetaManager.h"
#include "Tagravel/MediaMetaSearcher.h"

#include "Basterra/IM_Logger.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QStandardPaths>
#include <QThreadPool>
#include <QTimer>

namespace {

// Tags of the kind menu, also used as ID3Info::videoKind and, with one exception, as the mediaType
// of a record. Home video is 0 in the menu but 25 in a record; mediaMetaTypeForVKind() and
// tagForMediaMetaType() convert between the two.
constexpr int32_t kKindHomeVideo = 0;
constexpr int32_t kKindMusic = 1;
constexpr int32_t kKindMusicVideo = 6;
constexpr int32_t kKindMovie = 9;
constexpr int32_t kKindTVShow = 10;
constexpr int32_t kMetaTypeHomeVideo = 25;

// The window's own layout (points): one column of labelled fields over the bottom buttons.
constexpr int kWindowWidth = 640;
// Height with the choose-file row. buildWindow() takes one row step off for style 0: 664 - 34 =
// 630.
constexpr int kWindowHeight = 664;
constexpr int kResultWidth = 280;
constexpr int kResultHeight = 110;
constexpr int kTagViewHeight = 240;
constexpr int kPublishHeight = 60;
constexpr int kLabelX = 20;
constexpr int kLabelWidth = 110;
constexpr int kFieldX = 140;
constexpr int kFieldWidth = 460;
constexpr int kRowHeight = 24;
// A row of 24 plus a gap of 10.
constexpr int kRowStep = 34;
constexpr int kBottomHeight = 56;
constexpr int kButtonWidth = 100;
constexpr int kButtonHeight = 28;

// The genres offered; any other may be typed.
const char* const kGenres[] = {"Action & Adventure",
                               "Anime",
                               "Classics",
                               "Comedy",
                               "Concert Films",
                               "Documentary",
                               "Drama",
                               "Foreign",
                               "Holiday",
                               "Horror",
                               "Independent",
                               "Kids & Family",
                               "Made for TV",
                               "Music documentaries",
                               "Music Feature Films",
                               "Musicals",
                               "Romance",
                               "Sci-Fi & Fantasy",
                               "Short Films",
                               "Special interest",
                               "Sports",
                               "Thriller",
                               "Urban",
                               "Western"};

// The grey palette set here is also copied by buildWindow() and buildAudioView() onto the labels
// they place by hand, so a colour changed here reaches those too.
QLabel* makeLabel(const QString& text, QWidget* parent, int y)
{
    auto* label = new QLabel(text, parent);
    label->setGeometry(kLabelX, y, kLabelWidth, kRowHeight);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, ThemeColor::color_B1B1B1().color());
    label->setPalette(palette);
    return label;
}

QLineEdit* makeField(QWidget* parent, int y, int width = kFieldWidth)
{
    auto* field = new QLineEdit(parent);
    field->setGeometry(kFieldX, y, width, kRowHeight);
    return field;
}

// The platform's open panel for one existing file with one of `extensions`; empty when cancelled.
QString chooseOneFile(QWidget* parent, const QStringList& extensions, const QString& prompt, const QString& folder)
{
    // The extensions become one filter of space-separated patterns, for example "*.jpg *.png", so
    // the panel shows files of the different types together.
    QStringList patterns;
    for (const QString& extension : extensions) {
        patterns.append(QStringLiteral("*.") + extension);
    }
    QFileDialog dialog(parent);
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (!prompt.isEmpty()) {
        dialog.setLabelText(QFileDialog::Accept, prompt);
    }
    dialog.setNameFilter(patterns.join(QLatin1Char(' ')));
    if (!folder.isEmpty()) {
        dialog.setDirectory(folder);
    }
    return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().constLast()
                                                                                   : QString();
}

// An absent text shows as, and is stored back as, the empty string.
QString present(QString& text)
{
    if (text.isNull()) {
        text = QString(QLatin1String(""));
    }
    return text;
}

// Zero and negative numbers show as an empty field, not as "0". Reading an empty field back with
// toInt() gives 0, so an unset track number of 0 survives the round trip.
QString numberText(int32_t value)
{
    return value > 0 ? QString::number(value) : QString(QLatin1String(""));
}

// Splits a stored list of people, dropping empty parts: "A||B" gives "A" and "B".
// collectDetailsWithIMMediaItem() joins the names with the same '|' again.
QStringList tokens(const QString& text)
{
    return text.split(QLatin1Char('|'), Qt::SkipEmptyParts);
}

// The item's tag record keeps the rating as its extended text; the form as the menu tag.
int32_t ratingTagOf(const QString& stored)
{
    // Text that parses as a number is taken as the menu tag itself, so "3" gives 3; other text,
    // such as "PG-13", is looked up by MovieRating.
    bool number = false;
    const int tag = stored.toInt(&number);
    return number ? tag : MovieRating::movieRating(stored);
}

} // namespace

// Fills the menus of the form without making a window, so an item can be shown to the form,
// changed and collected before or without the dialog.
MetaDataInfoWndCtrl::MetaDataInfoWndCtrl(uint32_t style, QObject* parent) : QObject(parent), m_style(style)
{
    const QList<std::pair<const char*, const char*>> languages{
        {"English", "en"}, {"French", "fr"}, {"Italian", "it"}, {"Portuguese", "pt"},
        {"Spanish", "es"}, {"German", "de"}, {"Japanese", "ja"}};
    const QStringList preferred = QLocale::system().uiLanguages();
    // The first two letters of the system's preferred language choose the search language: "pt-BR"
    // gives "pt" and so Portuguese. A language that is not in the list leaves tag 0, English.
    const QString code = preferred.isEmpty() ? QString() : preferred.first().left(2);
    int32_t languageTag = 0;
    for (int32_t tag = 0; tag < languages.size(); ++tag) {
        m_form.language.addItem(tr(languages.at(tag).first), tag);
        if (code.size() == 2 && code == QLatin1String(languages.at(tag).second)) {
            languageTag = tag;
        }
    }
    m_form.language.selectItemWithTag(languageTag);
    m_form.kind.addItem(MTMetaDataConfig::typeForMovie(), kKindMovie);
    m_form.kind.addItem(MTMetaDataConfig::typeForTVShow(), kKindTVShow);
    m_form.kind.addItem(MTMetaDataConfig::typeForHomeVideos(), kKindHomeVideo);
    m_form.kind.addItem(MTMetaDataConfig::typeForMusicVideo(), kKindMusicVideo);
    m_form.kind.addItem(MTMetaDataConfig::typeForMusic(), kKindMusic);
    m_form.kind.selectItemWithTag(kKindMovie);
    m_form.definition.addItem(tr("SD"), 0);
    m_form.definition.addItem(tr("HD"), 1);
    m_form.definition.selectItemAtIndex(0);
    // Comes after the kind is selected, because the ratings offered depend on it; here they are
    // those for a movie.
    refreshContentRatingMenu();
    m_mediaMetaSearcher = MediaMetaSearcher::sharedSearcher();
}

// The file item is handed back to the manager before the members go away. Deleting the window also
// deletes the widgets inside it, the overlay included.
MetaDataInfoWndCtrl::~MetaDataInfoWndCtrl()
{
    removeMediaFileItem();
    delete m_window;
}

// Prepares the controller for another item, so one instance and its window can serve several items
// in turn. A null item clears the results but leaves the text fields of the form as they were.
void MetaDataInfoWndCtrl::setMediaItem(std::shared_ptr<IM_MediaItem> item)
{
    m_mediaItem = std::move(item);
    // ok() and cancel() both leave this flag set. Without the reset, cancel() would return at once
    // for the new item and artwork changes would no longer be reported.
    m_canceled = false;
    // Kept so that cancel() can send this name out after a search or a load has already announced
    // another one.
    m_originName = m_mediaItem ? m_mediaItem->dstTitle() : QString();
    m_tableDataSource.clear();
    m_hasResultList = false;
    reloadResultTable();
    if (m_mediaItem) {
        const int32_t kind = m_mediaItem->id3Info()->videoKind;
        // A music kind is first selected as a movie. For an item without video,
        // updateDetailsWithIMMediaItem() then swaps the menu for the one that holds just the music
        // kind and selects that.
        m_form.kind.selectItemWithTag(kind == kKindMusic ? kKindMovie : kind);
    }
    // Must run before the item's details are read: it refills the content rating menu for the kind
    // and resets its selection, which would wipe out a rating selected earlier.
    typeChanged();
    updateDetailsWithIMMediaItem(m_mediaItem.get());
}

// Sets which kinds the menu offers: 1 is audio with a single kind, 2 is video with four. For
// another value it returns false and leaves the menu and m_fileType untouched. For video it
// selects no kind itself; mediaFileLoadFinish() does that afterwards.
bool MetaDataInfoWndCtrl::toggleMediaFileType(int32_t fileType)
{
    if (fileType == 1) {
        m_form.kind.removeAllItems();
        m_form.kind.addItem(MTMetaDataConfig::typeForMusic(), kKindMusic);
        m_form.kind.selectItemAtIndex(0);
    } else if (fileType == 2) {
        m_form.kind.removeAllItems();
        m_form.kind.addItem(MTMetaDataConfig::typeForMovie(), kKindMovie);
        m_form.kind.addItem(MTMetaDataConfig::typeForTVShow(), kKindTVShow);
        m_form.kind.addItem(MTMetaDataConfig::typeForHomeVideos(), kKindHomeVideo);
        m_form.kind.addItem(MTMetaDataConfig::typeForMusicVideo(), kKindMusicVideo);
    } else {
        IM_Logger::share().logError("toggleMediaFileType: The media type is not support!!!!!!!!!!!");
        return false;
    }
    m_fileType = fileType;
    return true;
}

// Runs after the selected kind has changed. The music layout has no content rating menu, so the
// ratings are refilled just for the other kinds; then the fields that belong to the kind are shown
// or hidden.
void MetaDataInfoWndCtrl::typeChanged()
{
    if (m_form.kind.selectedTag() != kKindMusic) {
        refreshContentRatingMenu();
    }
    showKindFields();
}

// Rebuilds the content ratings for the selected kind: movies get the tags 1 to 5, other kinds the
// TV tags 7 to 12, both between "NO rated" (0) and "Unrated" (6). For home video the menu stays as
// it is.
void MetaDataInfoWndCtrl::refreshContentRatingMenu()
{
    const int32_t kind = m_form.kind.selectedTag();
    if (kind == kKindHomeVideo) {
        return;
    }
    MetaDataPullDownState& menu = m_form.contentRating;
    menu.removeAllItems();
    menu.addItem(tr("NO rated"), 0);
    if (kind == kKindMovie) {
        menu.addItem(tr("G"), 1);
        menu.addItem(tr("PG"), 2);
        menu.addItem(tr("PG-13"), 3);
        menu.addItem(tr("R"), 4);
        menu.addItem(tr("NC-17"), 5);
    } else {
        menu.addItem(tr("TV-Y"), 7);
        menu.addItem(tr("TV-Y7"), 8);
        menu.addItem(tr("TV-G"), 9);
        menu.addItem(tr("TV-PG"), 10);
        menu.addItem(tr("TV-14"), 11);
        menu.addItem(tr("TV-MA"), 12);
    }
    menu.addItem(tr("Unrated"), 6);
    // A refill puts the selection back on "NO rated", so a caller with a rating to show has to
    // select it after this call.
    menu.selectItemAtIndex(0);
}

void MetaDataInfoWndCtrl::setRating(int32_t level)
{
    if (level != m_rating) {
        m_rating = level;
        m_form.ratingLevel = level;
    }
}

void MetaDataInfoWndCtrl::selectDefinition(int32_t tag)
{
    // Full HD outputs have the tag 2, which the SD/HD menu lacks: they are HD.
    m_form.definition.selectItemWithTag(tag >= 2 ? 1 : tag);
}

// Asks the artwork view for the file once a window exists, and otherwise uses the path in the
// form. The view makes a new picture file when it shows a picture, so a caller that needs the path
// twice should call this once and keep the result.
QString MetaDataInfoWndCtrl::saveImage()
{
    if (m_artworkView) {
        return m_artworkView->saveImage();
    }
    const QString path = m_form.artworkPath;
    if (path.isEmpty()) {
        return {};
    }
    return path;
}

// Copies the item's tags into the form and, when the window exists, on to the widgets. It also
// changes the item a little: null texts that pass through present() are stored back as empty ones.
void MetaDataInfoWndCtrl::updateDetailsWithIMMediaItem(IM_MediaItem* item)
{
    if (!item) {
        return;
    }
    ID3Info& tags = *item->id3Info();
    QString name = tags.title;
    // A title of nothing but spaces counts as missing and the output title takes its place. For
    // DVD titles and chapters that name is cleaned first, which may give null; the form then gets
    // an empty string.
    if (name.trimmed().isEmpty()) {
        name = item->dstTitle();
        if (item->isDVDTitle() || item->isDVDChapter()) {
            name = filterDVDTitle(name);
        }
    }
    m_form.name = name.isNull() ? QString(QLatin1String("")) : name;
    m_form.releaseDate = present(tags.releaseDate);
    m_form.genre = getLocalizedGenre(tags.genre);
    if (m_form.genre.isNull()) {
        m_form.genre = QString(QLatin1String(""));
    }
    if (item->hasVideo()) {
        toggleMediaFileType(2);
        m_form.episodeName = present(tags.show);
        m_form.actors = tokens(tags.actors);
        m_form.directors = tokens(tags.directors);
        m_form.screenwriters = tokens(tags.screenwriters);
        m_form.tagline = present(tags.tagline);
        m_form.description = present(tags.description);
        m_form.comment = present(tags.comment);
        m_form.artworkPath = tags.picturePath;
        // A negative number shows as 0: a season of -1 becomes "0".
        m_form.season = QString::number(std::max(0, tags.season));
        m_form.episode = QString::number(std::max(0, tags.episode));
        // Works because the rating menu was already filled for the kind. The stored value may be
        // rating text or a number; ratingTagOf() accepts both.
        m_form.contentRating.selectItemWithTag(ratingTagOf(tags.contentRating));
        // The output size decides between SD and HD. A size of 1280 by 720 becomes "1280*720" and
        // gives tag 1, HD; 720 by 576 gives 0, SD.
        const QSizeF size = MediaItemExtended::dstResolutionSize(*item);
        const QString resolution = QStringLiteral("%1*%2").arg(int(size.width())).arg(int(size.height()));
        selectDefinition(static_cast<int32_t>(tagForResolutionString(resolution, tags.definition)));
        // For a TV show the name field holds the series and the episode field the title. With
        // title "Pilot" and show "Harbor", the form gets name "Harbor" and episode name "Pilot".
        // The show was already made non-null above, so it can be copied directly.
        // collectDetailsWithIMMediaItem() swaps them back.
        if (tags.videoKind == kKindTVShow) {
            m_form.episodeName = present(tags.title);
            m_form.name = tags.show;
        }
    } else {
        toggleMediaFileType(1);
        m_form.artist = present(tags.artist);
        m_form.album = present(tags.album);
        m_form.albumArtist = present(tags.albumArtist);
        m_form.year = tags.year.isNull() ? QString(QLatin1String("")) : tags.year;
        m_form.trackNumber = numberText(tags.trackNumber);
        m_form.trackCount = numberText(tags.trackCount);
        m_form.discNumber = numberText(tags.discNumber);
        m_form.discCount = numberText(tags.discCount);
        m_form.audioComment = present(tags.comment);
        m_form.artworkPath = tags.picturePath;
        m_form.ratingLevel = tags.rating;
        // Shown as text such as "320kb/s". The number itself is not read back from this text:
        // collecting uses m_audioBitRate.
        if (tags.bitrate > 0) {
            m_form.bitRate = QStringLiteral("%1kb/s").arg(tags.bitrate);
        }
    }
    // Brings the widgets in line with the form; without a window it returns at once.
    scrolltoTop();
}

// The reverse of updateDetailsWithIMMediaItem(): stores the form in the item's ID3Info. The
// selected kind decides which group of fields is written; the tags of the other group keep their
// old values, apart from the few that both groups share.
void MetaDataInfoWndCtrl::collectDetailsWithIMMediaItem(IM_MediaItem* item)
{
    if (!item) {
        return;
    }
    ID3Info& tags = *item->id3Info();
    tags.videoKind = m_form.kind.selectedTag();
    tags.picturePath = saveImage();
    tags.title = m_form.name;
    tags.releaseDate = m_form.releaseDate;
    tags.genre = m_form.genre;
    if (tags.videoKind != kKindMusic) {
        // An empty or non-numeric text gives 0.
        tags.season = m_form.season.toInt();
        tags.episode = m_form.episode.toInt();
        tags.show = m_form.episodeName;
        tags.actors = m_form.actors.join(QLatin1Char('|'));
        tags.directors = m_form.directors.join(QLatin1Char('|'));
        tags.screenwriters = m_form.screenwriters.join(QLatin1Char('|'));
        tags.tagline = m_form.tagline;
        tags.description = m_form.description;
        tags.comment = m_form.comment;
        tags.definition = m_form.definition.selectedTag();
        // Stored as rating text and not as the menu tag; ratingTagOf() turns it into the tag again
        // when the item is shown next.
        tags.contentRating = MovieRating::stringWithMovieRating(m_form.contentRating.selectedTag());
        // Overrides the title and show set above, since for a TV show the two fields have swapped
        // roles. Name "Harbor", season "2" and episode name "Pilot" give show "Harbor", title
        // "Pilot" and album "Harbor, Season 2".
        if (tags.videoKind == kKindTVShow) {
            tags.album = QStringLiteral("%1, Season %2").arg(m_form.name, m_form.season);
            tags.title = m_form.episodeName;
            tags.show = m_form.name;
        }
        // Stays below the assignments above, so that it works on the new tags. For DVD titles and
        // chapters the resulting metadata is then put into the encoding parameters.
        tags.setDataInfoToEncoding();
        if (item->isDVDTitle() || item->isDVDChapter()) {
            item->encodeParam()->metaData = tags.metaDataInfo();
        }
    } else {
        tags.artist = m_form.artist;
        tags.album = m_form.album;
        tags.albumArtist = m_form.albumArtist;
        const int year = m_form.year.toInt();
        // Normalises the year: "2011" stays "2011", while "0", a negative number or text that is
        // no number is stored as empty.
        tags.year = year > 0 ? QString::number(year) : QString(QLatin1String(""));
        tags.trackNumber = m_form.trackNumber.toInt();
        tags.trackCount = m_form.trackCount.toInt();
        tags.discNumber = m_form.discNumber.toInt();
        tags.discCount = m_form.discCount.toInt();
        tags.comment = m_form.audioComment;
        tags.rating = m_form.ratingLevel;
        // m_audioBitRate is filled from a record in updataDetailsWithMetadata(). When no record
        // gave one, the item keeps its own bit rate.
        if (m_audioBitRate >= 1) {
            tags.bitrate = m_audioBitRate;
        }
    }
}

// Copies a record, read from the file or chosen from the search results, into the form and the
// widgets. A null record just takes the overlay away and leaves the form alone; searchDidFinish()
// and tableViewSelectionDidChange() call it that way.
void MetaDataInfoWndCtrl::updataDetailsWithMetadata(const std::shared_ptr<MediaMetaData>& record)
{
    removeMaskEffect();
    if (!record) {
        return;
    }
    // Replaces a null property by an empty string in the record itself, not in a copy. The record
    // is shared, so its other holders, such as the result list, see the change too.
    auto presentText = [&](const QString& name) {
        if (record->properties().value(name).toString().isNull()) {
            record->setProperties({{name, QString(QLatin1String(""))}});
        }
    };
    for (const char* name : {"title", "releaseDate", "comment"}) {
        presentText(QLatin1String(name));
    }
    m_form.name = record->title();
    m_form.genre = getLocalizedGenre(record->genre());
    if (m_form.genre.isNull()) {
        m_form.genre = QString(QLatin1String(""));
    }
    m_form.releaseDate = record->releaseDate();
    // The class of the record, not the kind menu, decides which group of fields is filled.
    if (auto* video = dynamic_cast<VideoMediaMetaData*>(record.get())) {
        for (const char* name : {"tvname", "tagLine", "overview", "season", "episode"}) {
            presentText(QLatin1String(name));
        }
        m_form.episodeName = video->tvname();
        m_form.actors = video->actors();
        m_form.directors = video->directors();
        m_form.screenwriters = video->screenWriters();
        m_form.tagline = video->tagLine();
        m_form.description = video->overview();
        m_form.comment = video->comment();
        m_form.artworkPath = video->banner();
        m_form.season = video->season();
        m_form.episode = video->episode();
        m_form.contentRating.selectItemWithTag(MovieRating::movieRating(video->contentRating()));
        selectDefinition(video->hdVideo());
        // Same swap as for an item: the series goes into the name field and the title into the
        // episode field. The kind is taken from the record here, so the menu need not agree with
        // it.
        if (video->mediaType() == kKindTVShow) {
            m_form.name = video->tvname();
            m_form.episodeName = video->title();
        }
    } else if (auto* audio = dynamic_cast<AudioMediaMetaData*>(record.get())) {
        for (const char* name : {"artist", "album", "albumArtist"}) {
            presentText(QLatin1String(name));
        }
        m_form.artist = audio->artist();
        m_form.album = audio->album();
        m_form.albumArtist = audio->albumArtist();
        m_form.year = numberText(audio->year());
        m_form.trackNumber = numberText(audio->trackNumber());
        m_form.trackCount = numberText(audio->trackCount());
        m_form.discNumber = numberText(audio->discNumber());
        m_form.discCount = numberText(audio->discCount());
        m_form.audioComment = audio->comment();
        m_form.artworkPath = audio->artworkUrl();
        // Both lines are needed. If m_rating is 3 while an item has set the form's level to 5, a
        // record rated 3 makes setRating() do nothing, and the next line is what brings the form
        // back to 3.
        setRating(audio->rating().toInt());
        m_form.ratingLevel = audio->rating().toInt();
        // The number is kept for collectDetailsWithIMMediaItem(), the text is for display. A
        // record without a bit rate leaves both as they were.
        if (audio->bitrate() >= 1) {
            m_audioBitRate = audio->bitrate();
            m_form.bitRate = QStringLiteral("%1kb/s").arg(audio->bitrate());
        }
    }
    // Announces the new name at once, before the user has confirmed anything; cancel() announces
    // the opening name again. It needs the complete form, because the name is built from several
    // of its fields.
    excuteShowNameDidChanged(generateFileName());
    scrolltoTop();
}

// The reverse of updataDetailsWithMetadata(): save() uses it to put the form into the file's
// record just before the record is written. A null record is ignored.
void MetaDataInfoWndCtrl::collectDetailsWithMetadata(const std::shared_ptr<MediaMetaData>& record)
{
    if (!record) {
        return;
    }
    // Asked for once and reused below, because the artwork view creates a new file per request
    // when it shows a picture. A video record takes the same path both as banner and as artwork
    // path.
    const QString picture = saveImage();
    record->setGenre(m_form.genre);
    record->setReleaseDate(m_form.releaseDate);
    if (auto* video = dynamic_cast<VideoMediaMetaData*>(record.get())) {
        video->setActors(m_form.actors);
        video->setDirectors(m_form.directors);
        video->setScreenWriters(m_form.screenwriters);
        video->setTagLine(m_form.tagline);
        video->setOverview(m_form.description);
        video->setComment(m_form.comment);
        video->setBanner(picture);
        video->setArtworkPath(picture);
        video->setHdVideo(m_form.definition.selectedTag());
        // Set before the title and the TV name, as the test below reads the type back from the
        // record. Menu tag 0, home video, is stored as 25.
        video->setMediaType(mediaMetaTypeForVKind(m_form.kind.selectedTag()));
        video->setContentRating(MovieRating::stringWithMovieRating(m_form.contentRating.selectedTag()));
        video->setSeason(m_form.season);
        video->setEpisode(m_form.episode);
        // For a TV show the fields are crossed over, so name "Harbor" and episode name "Pilot" are
        // stored as TV name "Harbor" and title "Pilot".
        if (video->mediaType() != kKindTVShow) {
            video->setTitle(m_form.name);
            video->setTvname(m_form.episodeName);
        } else {
            video->setTitle(m_form.episodeName);
            video->setTvname(m_form.name);
        }
    } else if (auto* audio = dynamic_cast<AudioMediaMetaData*>(record.get())) {
        audio->setTitle(m_form.name);
        audio->setArtist(m_form.artist);
        audio->setAlbum(m_form.album);
        audio->setAlbumArtist(m_form.albumArtist);
        // Empty fields are stored as 0, which numberText() shows as empty again.
        audio->setYear(m_form.year.toInt());
        audio->setTrackNumber(m_form.trackNumber.toInt());
        audio->setTrackCount(m_form.trackCount.toInt());
        audio->setDiscNumber(m_form.discNumber.toInt());
        audio->setDiscCount(m_form.discCount.toInt());
        audio->setComment(m_form.audioComment);
        audio->setArtworkPath(picture);
        audio->setRating(QString::number(m_form.ratingLevel));
    }
}

// Builds the display name from the form. Kinds other than TV show use the name itself, or null
// when it is empty. A TV show gives "Harbor_Pilot" when it has an episode name and otherwise
// "Harbor_2_5" for season 2, episode 5.
QString MetaDataInfoWndCtrl::generateFileName()
{
    if (m_form.kind.selectedTag() != kKindTVShow) {
        return m_form.name.isEmpty() ? QString() : m_form.name;
    }
    if (!m_form.episodeName.isEmpty()) {
        // Both texts are passed to one arg() call, which fills the places in a single pass. With
        // chained calls, a name that contains "%2" would itself be filled in.
        return QStringLiteral("%1_%2").arg(m_form.name, m_form.episodeName);
    }
    // A side effect: for an episode without a name, the item's show is set here too, even if the
    // form is not collected afterwards.
    if (m_mediaItem) {
        m_mediaItem->id3Info()->show = m_form.name;
    }
    return QStringLiteral("%1_%2_%3").arg(m_form.name, m_form.season, m_form.episode);
}

// Without a delegate that implements the show-name interface nothing happens, not even to the
// item. Otherwise the item gets its name first, so a listener that looks at the item already finds
// the new one.
void MetaDataInfoWndCtrl::excuteShowNameDidChanged(const QString& name)
{
    auto* listener = dynamic_cast<MetaDataInfoShowNameDelegate*>(m_delegate.data());
    if (!listener) {
        return;
    }
    if (m_mediaItem) {
        m_mediaItem->setDisplayName(name);
    }
    listener->metaDataInfoCtrlShowNameDidChanged(this, name);
}

// Makes a readable name of a DVD title. "MY_MOVIE_DISC_Title_1" is cut at "_Title_", loses its
// last part and becomes "MY MOVIE". "MOVIE_Title_1" has a single part before the marker and gives
// null. Without the marker, underscores simply become spaces: "A_B" gives "A B".
QString MetaDataInfoWndCtrl::filterDVDTitle(const QString& title)
{
    const QLatin1String marker("_Title_");
    const qsizetype at = title.indexOf(marker);
    if (at < 0) {
        return QString(title).replace(QLatin1Char('_'), QLatin1Char(' '));
    }
    QStringList parts = title.left(at).split(QLatin1Char('_'));
    if (parts.size() <= 1) {
        return {};
    }
    parts.removeLast();
    return parts.join(QLatin1Char(' '));
}

// Uses just the first part that is not blank: "|Drama|Comedy" gives the translation of "Drama".
// The result is null when there is no such part, and callers turn that into an empty string. The
// "Genre" context is the one the combo box entries are translated with, so the texts agree.
QString MetaDataInfoWndCtrl::getLocalizedGenre(const QString& genre)
{
    if (genre.isNull()) {
        return {};
    }
    for (const QString& part : genre.split(QLatin1Char('|'))) {
        if (part.trimmed().isEmpty()) {
            continue;
        }
        // translate() returns its source text when there is no translation, so an unknown genre
        // passes through unchanged.
        const QString localised = QCoreApplication::translate("Genre", part.toUtf8().constData());
        return localised.isEmpty() ? part : localised;
    }
    return {};
}

// Classes a "width*height" text as 2 for full HD, 1 for HD and 0 for SD. Width and height must
// both reach the limit: "1920*800" gives 1 and "1280*544" gives 0. Text without exactly two parts
// gives the default tag.
uint32_t MetaDataInfoWndCtrl::tagForResolutionString(const QString& resolution, int32_t defaultTag)
{
    const QStringList parts = resolution.split(QLatin1Char('*'));
    if (resolution.isNull() || parts.size() != 2) {
        return static_cast<uint32_t>(defaultTag);
    }
    const int width = parts.at(0).toInt();
    const int height = parts.at(1).toInt();
    if (width >= 1920 && height >= 1080) {
        return 2;
    }
    return width >= 1280 && height >= 720 ? 1 : 0;
}

// Turns a menu kind into the media type of a record. Kinds not listed here, home video's 0 among
// them, become 25.
int32_t MetaDataInfoWndCtrl::mediaMetaTypeForVKind(int32_t kind)
{
    switch (kind) {
    case kKindMusic:
    case kKindMusicVideo:
    case kKindMovie:
    case kKindTVShow:
        return kind;
    default:
        return kMetaTypeHomeVideo;
    }
}

// Turns the media type of a record into a menu kind, with 25 becoming 0. A type not named here
// falls back on the file type: music for an audio file, otherwise movie. The result thus fits the
// menu that toggleMediaFileType() has just built when the type belongs to the file type.
uint32_t MetaDataInfoWndCtrl::tagForMediaMetaType(int32_t mediaType, uint32_t fileType)
{
    if (mediaType == kKindMusic || mediaType == kKindMusicVideo || mediaType == kKindTVShow) {
        return static_cast<uint32_t>(mediaType);
    }
    if (mediaType == kMetaTypeHomeVideo) {
        return kKindHomeVideo;
    }
    return fileType == 1 ? kKindMusic : kKindMovie;
}

// Builds the window on first use and keeps it for later calls. m_window is set inside
// buildWindow(), before windowDidLoad() shows the form and possibly starts a file load; those
// steps rely on the finished widgets.
ModalRunDialog* MetaDataInfoWndCtrl::window()
{
    if (!m_window) {
        buildWindow();
        windowDidLoad();
    }
    return m_window;
}

// Blocks in the dialog's own event loop until closeSheetWindow() calls done(). Callbacks from file
// loads and searches are handled in the meantime.
void MetaDataInfoWndCtrl::runModal()
{
    window()->exec();
}

// Creates the widgets, ties them to the form and lays them out with absolute positions, y being
// the top of the next row. The form's values are not shown yet; windowDidLoad() sees to that.
void MetaDataInfoWndCtrl::buildWindow()
{
    // Style 0 has no choose-file row: everything sits one row higher.
    const int chooseRow = m_style == 0 ? 0 : kRowStep;
    const int windowHeight = kWindowHeight - (kRowStep - chooseRow);
    m_window = new ModalRunDialog(0);
    m_window->setWindowTitle(tr("Fix Video Metadata"));
    m_window->setWindowFlag(Qt::WindowMinMaxButtonsHint, false);
    m_window->setFixedSize(kWindowWidth, windowHeight);
    m_window->setAutoFillBackground(true);
    QPalette palette = m_window->palette();
    palette.setColor(QPalette::Window, ThemeColor::metadataWndBGColor().color());
    palette.setColor(QPalette::Base, ThemeColor::textfieldBGColor().color());
    palette.setColor(QPalette::Text, ThemeColor::color_B1B1B1().color());
    m_window->setPalette(palette);
    // The close box ends the editing as Cancel does.
    m_window->onCloseBox = [this] { cancel(); };

    // General box: file, language and kind, name and search, season and episode, results.
    int y = 16;
    m_chooseLabel = makeLabel(tr("Choose file:"), m_window, y);
    m_pathField = makeField(m_window, y, kFieldWidth - kButtonWidth - 10);
    m_pathField->setReadOnly(true);
    m_chooseButton = new MGHoverButton(m_window);
    m_chooseButton->setGeometry(kFieldX + kFieldWidth - kButtonWidth, y - 2, kButtonWidth, kButtonHeight);
    m_chooseButton->setDrawMode(0);
    m_chooseButton->setImageName(QStringLiteral("MainSlice"));
    m_chooseButton->setNormalSliceName(QStringLiteral("Slice-picture-182_"));
    m_chooseButton->setHoverSliceName(QStringLiteral("Slice-picture-184_"));
    m_chooseButton->setDownSliceName(QStringLiteral("Slice-picture-186_"));
    // Reuses the translated label and drops its last character, the colon, so no second
    // translation is needed.
    m_chooseButton->setText(tr("Choose file:").chopped(1));
    connect(m_chooseButton, &QAbstractButton::clicked, this, [this] { load(); });
    // The row is created for style 0 as well and just hidden, because later labels copy the
    // palette of m_chooseLabel and scrolltoTop() writes to m_pathField.
    if (m_style == 0) {
        m_chooseLabel->hide();
        m_pathField->hide();
        m_chooseButton->hide();
    }
    y += chooseRow;
    makeLabel(tr("Language:"), m_window, y);
    m_languagePullDown = new MGPullDownButton(m_window);
    m_languagePullDown->setGeometry(kFieldX, y, 150, kRowHeight);
    m_languagePullDown->setDelegate(this);
    // Placed by hand because it shares its row with the language menu, while makeLabel() puts
    // labels in the left column.
    auto* kindLabel = new QLabel(tr("Type:"), m_window);
    kindLabel->setGeometry(kFieldX + 160, y, 60, kRowHeight);
    kindLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    kindLabel->setPalette(m_chooseLabel->palette());
    m_kindPullDown = new MGPullDownButton(m_window);
    m_kindPullDown->setGeometry(kFieldX + 230, y, 170, kRowHeight);
    m_kindPullDown->setDelegate(this);
    y += kRowStep;
    makeLabel(tr("Name:"), m_window, y);
    m_nameField = makeField(m_window, y, kFieldWidth - kButtonWidth - 10);
    bindField(m_nameField, &Form::name);
    m_searchButton = new MGHoverButton(m_window);
    m_searchButton->setButtonDisplayType(5);
    m_searchButton->setText(tr("Search"));
    m_searchButton->setGeometry(kFieldX + kFieldWidth - kButtonWidth, y - 2, kButtonWidth, kButtonHeight);
    connect(m_searchButton, &QAbstractButton::clicked, this, [this] { search(); });
    y += kRowStep;
    m_seasonLabel = makeLabel(tr("Season:"), m_window, y);
    m_seasonField = makeField(m_window, y, 80);
    bindNumberField(m_seasonField, &Form::season);
    m_episodeLabel = new QLabel(tr("Episode:"), m_window);
    m_episodeLabel->setGeometry(kFieldX + 90, y, 70, kRowHeight);
    m_episodeLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_episodeLabel->setPalette(m_seasonLabel->palette());
    m_episodeField = new QLineEdit(m_window);
    m_episodeField->setGeometry(kFieldX + 170, y, 80, kRowHeight);
    bindNumberField(m_episodeField, &Form::episode);
    y += kRowStep;
    m_resultTable = new QListWidget(m_window);
    m_resultTable->setGeometry(kFieldX, y, kResultWidth, kResultHeight);
    // The delegate is a child of the table, which matters because a view does not take ownership
    // of its item delegate.
    m_resultTable->setItemDelegate(new UnderLineTableRowView(m_resultTable));
    m_resultTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_resultTable->setFrameShape(QFrame::NoFrame);
    connect(m_resultTable, &QListWidget::itemSelectionChanged, this, [this] { tableViewSelectionDidChange(); });

    // Image box: the artwork and its cover button, beside the results.
    const int imageX = kFieldX + kResultWidth + 12;
    m_artworkView = new MTWebImageView(m_window);
    m_artworkView->setGeometry(imageX, y, kResultHeight, kResultHeight);
    m_artworkView->setToolTip(tr("Artwork"));
    m_artworkView->setAutoFillBackground(true);
    {
        QPalette well = m_artworkView->palette();
        well.setColor(QPalette::Window, ThemeColor::textfieldBGColor().color());
        m_artworkView->setPalette(well);
    }
    // From here on the view reports loaded pictures and path changes to imageDidLoaded() and
    // imagePathDidChange().
    m_artworkView->setDelegate(this);
    m_coverButton = new MGHoverButton(m_window);
    m_coverButton->setButtonDisplayType(4);
    m_coverButton->setText(tr("Cover"));
    m_coverButton->setToolTip(tr("Edit cover image"));
    // Takes what is left of the row. The artwork starts at 140 + 280 + 12 = 432 and is 110 wide,
    // so the button starts at 550 and is 640 - 20 - 550 = 70 wide.
    m_coverButton->setGeometry(imageX + kResultHeight + 8, y + kResultHeight - kButtonHeight,
                               kWindowWidth - 20 - (imageX + kResultHeight + 8), kButtonHeight);
    connect(m_coverButton, &QAbstractButton::clicked, this, [this] { clickAddCover(); });
    y += kResultHeight + 12;

    // Tag scroll view: the video view, or the audio view for music.
    m_tagScrollView = new QScrollArea(m_window);
    m_tagScrollView->setGeometry(0, y, kWindowWidth, kTagViewHeight);
    m_tagScrollView->setFrameShape(QFrame::NoFrame);
    m_tagScrollView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The content keeps the size given to it by hand. growingFieldDidMove() must therefore resize
    // it when a text field grows, or the lower rows could not be scrolled to.
    m_tagScrollView->setWidgetResizable(false);
    auto* scroller = new CustomizeScroller(Qt::Vertical, m_tagScrollView);
    scroller->setDrawSlot(true);
    scroller->setSlotColor(ThemeColor::metadataWndBGColor());
    scroller->setDrawSystemKnob(true);
    m_tagScrollView->setVerticalScrollBar(scroller);
    auto* tagPages = new QWidget;
    tagPages->setAutoFillBackground(false);
    m_tagScrollView->setWidget(tagPages);
    m_tagScrollView->viewport()->setAutoFillBackground(false);
    buildVideoView(tagPages);
    buildAudioView(tagPages);
    // The video and audio views lie on the same spot and showKindFields() shows one of them, so
    // the page needs the height of the taller one and not their sum.
    tagPages->resize(kWindowWidth - 14, std::max(m_videoView->height(), m_audioView->height()));
    y += kTagViewHeight + 8;

    // Publish box: ratings and definition, or bit rate and rating; genre and date in both.
    m_videoPublishView = new QWidget(m_window);
    m_videoPublishView->setGeometry(0, y, kWindowWidth, kPublishHeight);
    makeLabel(tr("Comment Rating:"), m_videoPublishView, 0);
    m_contentRatingPullDown = new MGPullDownButton(m_videoPublishView);
    m_contentRatingPullDown->setGeometry(kFieldX, 0, 150, kRowHeight);
    m_contentRatingPullDown->setDelegate(this);
    auto* definitionLabel = new QLabel(tr("Definition:"), m_videoPublishView);
    definitionLabel->setGeometry(kFieldX + 160, 0, 90, kRowHeight);
    definitionLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    definitionLabel->setPalette(m_chooseLabel->palette());
    m_definitionPullDown = new MGPullDownButton(m_videoPublishView);
    m_definitionPullDown->setGeometry(kFieldX + 260, 0, 140, kRowHeight);
    m_definitionPullDown->setDelegate(this);
    m_audioPublishView = new QWidget(m_window);
    m_audioPublishView->setGeometry(0, y, kWindowWidth, kPublishHeight);
    makeLabel(tr("BitRate:"), m_audioPublishView, 0);
    m_bitRateField = new QLabel(m_audioPublishView);
    m_bitRateField->setGeometry(kFieldX, 0, 150, kRowHeight);
    m_bitRateField->setPalette(m_chooseLabel->palette());
    auto* ratingLabel = new QLabel(tr("Rating:"), m_audioPublishView);
    ratingLabel->setGeometry(kFieldX + 160, 0, 90, kRowHeight);
    ratingLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ratingLabel->setPalette(m_chooseLabel->palette());
    m_ratingIndicator = new CustomLevelIndicator(m_audioPublishView);
    m_ratingIndicator->setGeometry(kFieldX + 260, 4, 80, 16);
    m_ratingIndicator->setDelegate(this);
    // Genre and release date: moved into whichever publish view is shown.
    m_genreLabel = makeLabel(tr("Genre:"), m_videoPublishView, kRowStep);
    m_genreComboBox = new CustomComboCell(m_videoPublishView);
    m_genreComboBox->setEditable(true);
    m_genreComboBox->setGeometry(kFieldX, kRowStep, 180, kRowHeight);
    for (const char* genre : kGenres) {
        m_genreComboBox->addItem(QCoreApplication::translate("Genre", genre));
        const int index = m_genreComboBox->count() - 1;
        m_genreComboBox->setItemData(index, ThemeColor::color_B1B1B1().color(), Qt::ForegroundRole);
    }
    // A combo box selects the first item added to it. This removes that selection, and it is done
    // before the signal is connected, so it does not count as an edit.
    m_genreComboBox->setCurrentIndex(-1);
    {
        QPalette combo = m_genreComboBox->lineEdit()->palette();
        combo.setColor(QPalette::Text, ThemeColor::color_B1B1B1().color());
        m_genreComboBox->lineEdit()->setPalette(combo);
    }
    // Fires both for a genre picked from the list and for typed text, so one handler covers the
    // two ways of input.
    connect(m_genreComboBox, &QComboBox::currentTextChanged, this, [this](const QString& text) {
        if (m_showingForm) {
            return;
        }
        m_form.genre = text;
        setMetaDataChanged(true);
    });
    m_releaseDateLabel = new QLabel(tr("Release Date:"), m_videoPublishView);
    m_releaseDateLabel->setGeometry(kFieldX + 190, kRowStep, 90, kRowHeight);
    m_releaseDateLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_releaseDateLabel->setPalette(m_chooseLabel->palette());
    m_releaseDateField = new QLineEdit(m_videoPublishView);
    m_releaseDateField->setGeometry(kFieldX + 290, kRowStep, kFieldWidth - 290, kRowHeight);
    bindField(m_releaseDateField, &Form::releaseDate);

    // Bottom gradient box with the buttons.
    auto* bottom = new QWidget(m_window);
    bottom->setGeometry(0, windowHeight - kBottomHeight, kWindowWidth, kBottomHeight);
    {
        const QColor top = ThemeColor::metadataWndBGColor().color();
        // The lower edge is darker by 10 of 255 per colour channel, held at 0 so that a very dark
        // theme colour does not give an invalid value.
        const QColor low = QColor::fromRgbF(std::max(0.0f, top.redF() - 10 / 255.0f),
                                            std::max(0.0f, top.greenF() - 10 / 255.0f),
                                            std::max(0.0f, top.blueF() - 10 / 255.0f), 1.0f);
        QLinearGradient gradient(0, 0, 0, kBottomHeight);
        gradient.setColorAt(0, top);
        gradient.setColorAt(1, low);
        QPalette bottomPalette = bottom->palette();
        bottomPalette.setBrush(QPalette::Window, gradient);
        bottom->setPalette(bottomPalette);
        bottom->setAutoFillBackground(true);
    }
    const int buttonY = (kBottomHeight - kButtonHeight) / 2;
    m_cancelButton = new MGHoverButton(bottom);
    m_cancelButton->setButtonDisplayType(4);
    m_cancelButton->setText(tr("Cancel"));
    m_cancelButton->setGeometry(kWindowWidth - 2 * kButtonWidth - 30, buttonY, kButtonWidth, kButtonHeight);
    connect(m_cancelButton, &QAbstractButton::clicked, this, [this] { cancel(); });
    m_actionButton = new MGHoverButton(bottom);
    m_actionButton->setButtonDisplayType(5);
    // Odd styles write into the file with save(); even styles store the form in the media item
    // with ok(). The caption and the click handler below must use the same test.
    m_actionButton->setText(m_style % 2 ? tr("Save") : tr("OK"));
    m_actionButton->setGeometry(kWindowWidth - kButtonWidth - 20, buttonY, kButtonWidth, kButtonHeight);
    connect(m_actionButton, &QAbstractButton::clicked, this, [this] { m_style % 2 ? save() : ok(); });

    // Started by addMaskEffectWithTitle(). When it runs out, just the overlay is taken away; the
    // load or search behind it is not stopped and may still deliver its result.
    m_maskTimer = new QTimer(this);
    m_maskTimer->setSingleShot(true);
    m_maskTimer->setInterval(kMaskTimeoutMs);
    connect(m_maskTimer, &QTimer::timeout, this, [this] { removeMaskEffect(); });

    // The search is recursive and comes last, so it also reaches the fields inside the scroll area
    // and the line edit of the genre box. A field created after this point would not be filtered.
    for (QLineEdit* field : m_window->findChildren<QLineEdit*>()) {
        field->installEventFilter(this);
    }
    for (QTextEdit* field : m_window->findChildren<QTextEdit*>()) {
        // A text edit is a scroll area and gets its mouse events through the viewport, so the
        // filter has to sit there and not on the edit itself.
        field->viewport()->installEventFilter(this);
    }
}

// Keeps the context menu of the text fields from opening on a mouse click. Returning true stops
// the event; a context menu asked for from the keyboard still goes through.
bool MetaDataInfoWndCtrl::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ContextMenu &&
        static_cast<QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Mouse) {
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void MetaDataInfoWndCtrl::buildVideoView(QWidget* parent)
{
    m_videoView = new QWidget(parent);
    int y = 0;
    makeLabel(tr("Episode Name:"), m_videoView, y);
    m_episodeNameField = makeField(m_videoView, y);
    bindField(m_episodeNameField, &Form::episodeName);
    y += kRowStep;
    // Each row names the widget member to fill and the form list it edits, so a further list of
    // people needs just another line here, besides the code that shows and collects it.
    const struct {
        const char* label;
        TSTTokenGrowth** field;
        QStringList Form::*member;
    } people[] = {{"Actors:", &m_actorsField, &Form::actors},
                  {"Directors:", &m_directorsField, &Form::directors},
                  {"screenwriters:", &m_screenwritersField, &Form::screenwriters}};
    for (const auto& row : people) {
        makeLabel(tr(row.label), m_videoView, y);
        *row.field = new TSTTokenGrowth(QRect(kFieldX, y, kFieldWidth, kRowHeight), m_videoView);
        bindTokens(*row.field, row.member);
        y += kRowStep;
    }
    makeLabel(tr("Tagline:"), m_videoView, y);
    m_taglineField = makeField(m_videoView, y);
    bindField(m_taglineField, &Form::tagline);
    y += kRowStep;
    makeLabel(tr("Description:"), m_videoView, y);
    m_descriptionField = new TSTTextGrowth(QRect(kFieldX, y, kFieldWidth, 2 * kRowHeight), m_videoView);
    {
        QPalette description = m_descriptionField->palette();
        description.setColor(QPalette::Base, ThemeColor::titleBarColor().color());
        description.setColor(QPalette::Text, ThemeColor::color_B1B1B1().color());
        m_descriptionField->setPalette(description);
    }
    m_descriptionFormatter = new MaxLengthFormatter(this);
    m_descriptionFormatter->setMaximumLength(kMaxTextLength);
    // bindText() looks up the limit by comparing the field with m_descriptionField and then keeps
    // that pointer in its handler. Field and formatter must both exist by now; a formatter made
    // later would not be used.
    bindText(m_descriptionField, &Form::description);
    y += 2 * kRowHeight + 10;
    m_commentLabel = makeLabel(tr("Comment:"), m_videoView, y);
    m_commentField = new TSTTextGrowth(QRect(kFieldX, y, kFieldWidth, kRowHeight), m_videoView);
    m_commentFormatter = new MaxLengthFormatter(this);
    m_commentFormatter->setMaximumLength(kMaxTextLength);
    bindText(m_commentField, &Form::comment);
    y += kRowHeight + 10;
    m_videoView->setGeometry(0, 0, kWindowWidth - 14, y);
    // These fields change their height with their text. Each reports its old and new frame, which
    // is used to push the rows below it down or up.
    for (TSTTextGrowth* field : {static_cast<TSTTextGrowth*>(m_actorsField), static_cast<TSTTextGrowth*>(m_directorsField),
                                 static_cast<TSTTextGrowth*>(m_screenwritersField), m_descriptionField, m_commentField}) {
        connect(field, &TSTTextGrowth::frameDidChange, this,
                [this, field](const QRect& from, const QRect& to) { growingFieldDidMove(field, from, to); });
    }
}

void MetaDataInfoWndCtrl::buildAudioView(QWidget* parent)
{
    m_audioView = new QWidget(parent);
    int y = 0;
    // One line per text row; the number flag picks the narrow field and the check for whole
    // numbers.
    const struct {
        const char* label;
        QLineEdit** field;
        QString Form::*member;
        bool number;
    } rows[] = {{"Artist:", &m_artistField, &Form::artist, false},
                {"Album:", &m_albumField, &Form::album, false},
                {"Album Artist:", &m_albumArtistField, &Form::albumArtist, false},
                {"Year:", &m_yearField, &Form::year, true}};
    for (const auto& row : rows) {
        makeLabel(tr(row.label), m_audioView, y);
        *row.field = makeField(m_audioView, y, row.number ? 80 : kFieldWidth);
        if (row.number) {
            bindNumberField(*row.field, row.member);
        } else {
            bindField(*row.field, row.member);
        }
        y += kRowStep;
    }
    // Each pair makes a row such as "3 Of 12", with separate form texts for the number and the
    // count.
    const struct {
        const char* label;
        QLineEdit** number;
        QString Form::*numberMember;
        QLineEdit** count;
        QString Form::*countMember;
    } pairs[] = {{"Track:", &m_trackNumberField, &Form::trackNumber, &m_trackCountField, &Form::trackCount},
                 {"Disc number:", &m_discNumberField, &Form::discNumber, &m_discCountField, &Form::discCount}};
    for (const auto& pair : pairs) {
        makeLabel(tr(pair.label), m_audioView, y);
        *pair.number = makeField(m_audioView, y, 60);
        bindNumberField(*pair.number, pair.numberMember);
        auto* of = new QLabel(tr("Of"), m_audioView);
        of->setGeometry(kFieldX + 66, y, 24, kRowHeight);
        of->setAlignment(Qt::AlignCenter);
        of->setPalette(m_chooseLabel->palette());
        *pair.count = new QLineEdit(m_audioView);
        (*pair.count)->setGeometry(kFieldX + 96, y, 60, kRowHeight);
        bindNumberField(*pair.count, pair.countMember);
        y += kRowStep;
    }
    makeLabel(tr("Comments:"), m_audioView, y);
    m_audioCommentField = makeField(m_audioView, y);
    m_audioCommentFormatter = new MaxLengthFormatter(this);
    m_audioCommentFormatter->setMaximumLength(kMaxTextLength);
    // The validator refuses an edit that is too long before the text changes, so unlike the
    // multi-line fields this one needs no repair in its handler.
    m_audioCommentField->setValidator(m_audioCommentFormatter);
    bindField(m_audioCommentField, &Form::audioComment);
    y += kRowStep;
    m_audioView->setGeometry(0, 0, kWindowWidth - 14, y);
}

void MetaDataInfoWndCtrl::growingFieldDidMove(QWidget* field, const QRect& oldFrame, const QRect& newFrame)
{
    // Negative when the field shrinks, in which case the rows below move up and the view gets
    // shorter.
    const int d = newFrame.height() - oldFrame.height();
    if (d == 0 || !m_videoView) {
        return;
    }
    // What lies below the field moves with its bottom edge; the view grows by as much.
    for (QWidget* child : m_videoView->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        // Compares with the old frame. A field at y 34 with height 24 has its bottom at 57: its
        // own label at 34 stays, while the row at 68 moves. If the field grows to 44, d is 20 and
        // that row goes to 88.
        if (child != field && child->y() >= oldFrame.bottom()) {
            child->move(child->x(), child->y() + d);
        }
    }
    m_videoView->resize(m_videoView->width(), m_videoView->height() + d);
    if (QWidget* pages = m_videoView->parentWidget()) {
        // The page may not become lower than the audio view that shares it.
        pages->resize(pages->width(), std::max(m_videoView->height(), m_audioView ? m_audioView->height() : 0));
    }
}

// Copies each text change into the given member of the form. The member is passed as a pointer to
// member, so this one handler serves the different line fields. Changes made while m_showingForm
// is raised are ignored, as the form already has them.
void MetaDataInfoWndCtrl::bindField(QLineEdit* field, QString Form::*member)
{
    connect(field, &QLineEdit::textChanged, this, [this, member](const QString& text) {
        if (m_showingForm) {
            return;
        }
        m_form.*member = text;
        setMetaDataChanged(true);
    });
}

// The form receives the text with each keystroke, as for a plain field; the check for a whole
// number waits until editing ends. An empty text passes, and so does " 12 "; "12a" and a number
// too large for an int do not.
void MetaDataInfoWndCtrl::bindNumberField(QLineEdit* field, QString Form::*member)
{
    bindField(field, member);
    connect(field, &QLineEdit::editingFinished, this, [this, field] {
        // The alert takes the focus from the field, which makes it report the end of editing
        // again. The second flag keeps that from opening another alert on top of the first.
        if (m_showingForm || m_inFormatAlert) {
            return;
        }
        const QString text = field->text().trimmed();
        bool number = text.isEmpty();
        if (!number) {
            text.toInt(&number);
        }
        if (number) {
            // Remembered as the value that "Discard Change" brings back after a later wrong input.
            m_acceptedText.insert(field, field->text());
        } else {
            controlDidFailToFormatString(field, field->text());
        }
    });
}

// Qt's multi-line edit takes no validator, so the length is checked after the change and a text
// that is too long is undone. m_form still has the last accepted text at that moment, because it
// is updated at the end of the handler.
void MetaDataInfoWndCtrl::bindText(TSTTextGrowth* field, QString Form::*member)
{
    MaxLengthFormatter* limit = field == m_descriptionField ? m_descriptionFormatter : m_commentFormatter;
    connect(field, &QTextEdit::textChanged, this, [this, field, member, limit] {
        if (m_showingForm) {
            return;
        }
        const QString text = field->toPlainText();
        if (limit && !limit->isPartialStringValid(text)) {
            // Refused whole, as the line fields' formatter refuses an edit.
            m_showingForm = true;
            // Emits textChanged again from within this handler; the raised flag makes that inner
            // call return at once. It also moves the cursor to the start, hence the steps that put
            // it back at the end.
            field->setPlainText(m_form.*member);
            QTextCursor end = field->textCursor();
            end.movePosition(QTextCursor::End);
            field->setTextCursor(end);
            m_showingForm = false;
            QApplication::beep();
            return;
        }
        m_form.*member = text;
        setMetaDataChanged(true);
    });
}

// Reads the list of names from the field at each change, instead of splitting its plain text here.
void MetaDataInfoWndCtrl::bindTokens(TSTTokenGrowth* field, QStringList Form::*member)
{
    connect(field, &QTextEdit::textChanged, this, [this, field, member] {
        if (m_showingForm) {
            return;
        }
        m_form.*member = field->objectValue();
        setMetaDataChanged(true);
    });
}

// Asks what to do with a text that is not a whole number. bindNumberField() calls it at the end of
// editing.
void MetaDataInfoWndCtrl::controlDidFailToFormatString(QLineEdit* field, const QString& text)
{
    IM_Logger::share().logInfo("didFailToFormatString");
    m_inFormatAlert = true;
    // These texts stay untranslated.
    QMessageBox alert(QMessageBox::Warning, QString(), QStringLiteral("The value \u201c%1\u201d is invalid.").arg(text),
                      QMessageBox::NoButton, m_window);
    alert.setInformativeText(QStringLiteral("Please provide a valid value."));
    QPushButton* ok = alert.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    QPushButton* discard = alert.addButton(QStringLiteral("Discard Change"), QMessageBox::RejectRole);
    alert.setDefaultButton(ok);
    alert.exec();
    // The accepted text is the one last shown by scrolltoTop() or last passed by the check.
    // setText() triggers the field's normal handler, so the form goes back to that value as well.
    if (field && alert.clickedButton() == discard) {
        // The rejected text goes; the value before it comes back.
        field->setText(m_acceptedText.value(field));
    } else if (field) {
        m_acceptedText.insert(field, field->text());
    }
    m_inFormatAlert = false;
}

// Gives the button a new menu built from the state and selects the state's item in it. Callers
// raise m_showingForm around it, so that titleDidChange() does not take the new title for a choice
// by the user.
void MetaDataInfoWndCtrl::showPullDown(MGPullDownButton* button, const MetaDataPullDownState& state)
{
    if (!button) {
        return;
    }
    auto menu = std::make_shared<CMMenu>();
    for (const MetaDataPullDownState::Item& item : state.items()) {
        CMMenuAddItem::addItemWithTitle(*menu, item.title, item.tag);
    }
    button->setCmmenu(menu);
    if (!button->selectItemWithTag(state.selectedTag())) {
        // The selected item stays shown when the menu was refilled without it.
        button->setTitle(state.titleOfSelectedItem());
    }
}

// Called for the four menus alike; the sender is found by comparing the notification's object with
// each button. The choice is copied into the form by tag, not by title, so it does not depend on
// the translation.
void MetaDataInfoWndCtrl::titleDidChange(const Notification& notification)
{
    if (m_showingForm) {
        return;
    }
    const struct {
        MGPullDownButton* button;
        MetaDataPullDownState* state;
    } pullDowns[] = {{m_languagePullDown, &m_form.language},
                     {m_kindPullDown, &m_form.kind},
                     {m_contentRatingPullDown, &m_form.contentRating},
                     {m_definitionPullDown, &m_form.definition}};
    for (const auto& pullDown : pullDowns) {
        if (!pullDown.button || notification.object != NotificationCenter::objectRef(pullDown.button)) {
            continue;
        }
        // A button without a selected tag, or with a tag the form's menu does not have, changes
        // nothing.
        if (pullDown.button->selectedTag() == MGPullDownNotFound ||
            !pullDown.state->selectItemWithTag(static_cast<int32_t>(pullDown.button->selectedTag()))) {
            return;
        }
        // Another kind brings other ratings and other fields. The new kind is already in the form
        // here, which typeChanged() relies on.
        if (pullDown.button == m_kindPullDown) {
            typeChanged();
        }
        setMetaDataChanged(true);
        return;
    }
}

// Takes the level from the indicator. One equal to m_rating is no change and leaves the action
// button as it is.
void MetaDataInfoWndCtrl::clickRating()
{
    if (!m_ratingIndicator) {
        return;
    }
    const int32_t level = m_ratingIndicator->intValue();
    if (level != m_rating) {
        setRating(level);
        setMetaDataChanged(true);
    }
}

void MetaDataInfoWndCtrl::levelIndicatorIntValueDidChange(const Notification&)
{
    if (!m_showingForm) {
        clickRating();
    }
}

// Lets the user pick a picture and hands its path to the artwork view, which loads it and reports
// back through imagePathDidChange() and imageDidLoaded(). A cancelled panel gives an empty path
// and changes nothing. m_coverPanel, when set, is used in place of the file dialog.
void MetaDataInfoWndCtrl::clickAddCover()
{
    OpenPanel panel = m_coverPanel;
    if (!panel) {
        panel = [](QWidget* parent, const QStringList& extensions) {
            return chooseOneFile(parent, extensions, QString(),
                                 QStandardPaths::writableLocation(QStandardPaths::PicturesLocation));
        };
    }
    // window() builds the window if there is none yet, so the artwork view exists by the time the
    // path comes back.
    const QString path = panel(window(), {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"),
                                          QStringLiteral("bmp"), QStringLiteral("jp2")});
    if (!path.isEmpty() && m_artworkView) {
        m_artworkView->setImagePath(path);
    }
}

// A picture shown while scrolltoTop() writes the widgets is no edit. One that arrives later, for
// example from the web, comes when the flag is down and does mark the data as changed.
void MetaDataInfoWndCtrl::imageDidLoaded(const QImage& image)
{
    if (!m_showingForm) {
        setMetaDataChanged(true);
    }
    excuteID3PictureDidChange(QVariant::fromValue(image));
}

// Keeps the form's path the same as the view's, so that the next scrolltoTop() does not bring the
// old picture back.
void MetaDataInfoWndCtrl::imagePathDidChange(const Notification&)
{
    if (m_artworkView) {
        m_form.artworkPath = m_artworkView->imagePath();
    }
    if (!m_showingForm) {
        setMetaDataChanged(true);
    }
}

// Tells a delegate that implements the picture interface about new artwork. While the window is
// not on screen, the picture is also stored in the item right here. After ok() or cancel() the
// flag m_canceled is set, so a late picture changes neither the item nor the delegate.
void MetaDataInfoWndCtrl::excuteID3PictureDidChange(const QVariant& picture)
{
    if (m_artworkView && !(m_window && m_window->isVisible())) {
        const QString path = m_artworkView->saveImage();
        if (!path.isEmpty() && m_mediaItem && !m_canceled) {
            m_mediaItem->id3Info()->picturePath = path;
        }
    }
    if (m_canceled) {
        return;
    }
    if (auto* listener = dynamic_cast<MetaDataInfoPictureDelegate*>(m_delegate.data())) {
        listener->metaDataInfoCtrlId3PictureDidChanged(this, picture);
    }
}

// Brings the new window to its starting state: fields for the kind, no changes, no file. The
// status is reset before the load at the end, since a load is refused while another one seems to
// be running.
void MetaDataInfoWndCtrl::windowDidLoad()
{
    m_nameField->setFocus();
    showKindFields();
    setMetaDataChanged(false);
    setMediaFileStatu(FileStatusNone);
    // Comes before the load below, which goes through this service. A failed start is just logged
    // and the dialog still opens.
    if (!MediaMetaManager::share().startService()) {
        IM_Logger::share().logError("Failed to start metaData server!!!!");
    }
    scrolltoTop();
    if (m_mediaItem) {
        // Tags already read are shown straight from the item. Otherwise they are read from its
        // file, and mediaFileLoadFinish() fills the form once they arrive.
        if (m_mediaItem->hasLoadID3Info()) {
            updateDetailsWithIMMediaItem(m_mediaItem.get());
        } else {
            loadMediaMetaDataWithPath(m_mediaItem->mediaPath());
        }
    }
}

// Copies the whole form into the widgets and scrolls the tag area back to the top. Callers change
// m_form first and call this last; a form value set afterwards is not shown until the next call.
void MetaDataInfoWndCtrl::scrolltoTop()
{
    if (!m_window) {
        return;
    }
    // Without the flag, setting a text would run the edit handlers and mark the data as changed
    // although the user did nothing.
    m_showingForm = true;
    m_pathField->setText(m_form.path);
    m_nameField->setText(m_form.name);
    const struct {
        QLineEdit* field;
        const QString& text;
    } lines[] = {{m_seasonField, m_form.season},
                 {m_episodeField, m_form.episode},
                 {m_episodeNameField, m_form.episodeName},
                 {m_taglineField, m_form.tagline},
                 {m_artistField, m_form.artist},
                 {m_albumField, m_form.album},
                 {m_albumArtistField, m_form.albumArtist},
                 {m_yearField, m_form.year},
                 {m_trackNumberField, m_form.trackNumber},
                 {m_trackCountField, m_form.trackCount},
                 {m_discNumberField, m_form.discNumber},
                 {m_discCountField, m_form.discCount},
                 {m_audioCommentField, m_form.audioComment},
                 {m_releaseDateField, m_form.releaseDate}};
    for (const auto& line : lines) {
        line.field->setText(line.text);
        // The shown value becomes the one that "Discard Change" restores, so a wrong number typed
        // first can still be undone.
        m_acceptedText.insert(line.field, line.text);
    }
    m_actorsField->setObjectValue(m_form.actors);
    m_directorsField->setObjectValue(m_form.directors);
    m_screenwritersField->setObjectValue(m_form.screenwriters);
    m_descriptionField->setStringValue(m_form.description);
    m_commentField->setStringValue(m_form.comment);
    m_bitRateField->setText(m_form.bitRate);
    m_ratingIndicator->setIntValue(m_form.ratingLevel);
    m_genreComboBox->setCurrentText(m_form.genre);
    m_artworkView->setImagePath(m_form.artworkPath);
    showPullDown(m_languagePullDown, m_form.language);
    showPullDown(m_contentRatingPullDown, m_form.contentRating);
    showPullDown(m_definitionPullDown, m_form.definition);
    m_tagScrollView->verticalScrollBar()->setValue(0);
    // Lowered before the next call, because showKindFields() raises and lowers the same flag
    // itself. It is a plain bool and not a counter, so nested use would switch it off too early.
    m_showingForm = false;
    showKindFields();
}

// Shows the fields of the selected kind: season and episode for a TV show, the audio pages for
// music, the video pages for the rest. It can be repeated at will and does nothing before the
// window exists.
void MetaDataInfoWndCtrl::showKindFields()
{
    if (!m_window) {
        return;
    }
    const int32_t kind = m_form.kind.selectedTag();
    m_showingForm = true;
    showPullDown(m_kindPullDown, m_form.kind);
    showPullDown(m_contentRatingPullDown, m_form.contentRating);
    m_showingForm = false;
    const bool tvShow = kind == kKindTVShow;
    m_seasonLabel->setVisible(tvShow);
    m_seasonField->setVisible(tvShow);
    m_episodeLabel->setVisible(tvShow);
    m_episodeField->setVisible(tvShow);
    // fullSearch() has no search for home videos, so the button is off for them and results of an
    // earlier search are removed.
    m_searchButton->setEnabled(kind != kKindHomeVideo);
    if (kind == kKindHomeVideo) {
        clearSearchList();
    }
    const bool music = kind == kKindMusic;
    m_audioView->setVisible(music);
    m_videoView->setVisible(!music);
    // Genre and release date go into the publish view that is shown.
    QWidget* publish = music ? m_audioPublishView : m_videoPublishView;
    for (QWidget* moved : std::initializer_list<QWidget*>{m_genreLabel, m_genreComboBox, m_releaseDateLabel,
                                                          m_releaseDateField}) {
        // Moved just when the parent really changes. setParent() hides a widget and resets its
        // position to the origin, so the position is saved first and set again, and the widget is
        // shown explicitly.
        if (moved->parentWidget() != publish) {
            const QPoint at = moved->pos();
            moved->setParent(publish);
            moved->move(at);
            moved->show();
        }
    }
    m_audioPublishView->setVisible(music);
    m_videoPublishView->setVisible(!music);
}

QRect MetaDataInfoWndCtrl::windowFrame() const
{
    return m_window ? m_window->frameGeometry() : QRect();
}

// Lets the user choose a media file and starts reading its tags. A cancelled panel leaves the form
// and the loaded file as they are. m_openPanel, when set, replaces the file dialog.
void MetaDataInfoWndCtrl::load()
{
    OpenPanel panel = m_openPanel;
    if (!panel) {
        panel = [](QWidget* parent, const QStringList& extensions) {
            return chooseOneFile(parent, extensions, tr("Load"), QString());
        };
    }
    const QString path = panel(window(), FormatSupportUtil::mediaInfoSupportTypes());
    if (path.isEmpty()) {
        IM_Logger::share().logInfo("no media file selected!!!!!");
        return;
    }
    m_form.path = path;
    m_pathField->setText(path);
    loadMediaMetaDataWithPath(path);
}

// Starts reading the tags of a file; the result comes through the mediaFile callbacks. The call is
// ignored for an empty path and while a load or save is under way, so an item in use is not
// replaced.
void MetaDataInfoWndCtrl::loadMediaMetaDataWithPath(const QString& path)
{
    if (path.isEmpty() || m_mediaFileStatu == FileStatusLoadRequested || m_mediaFileStatu == FileStatusStarted ||
        m_mediaFileStatu == FileStatusSaving) {
        return;
    }
    removeMediaFileItem();
    m_mediaFileItem = MediaMetaManager::share().loadMediaItem(path);
    if (!m_mediaFileItem) {
        IM_Logger::share().logError("Failed to load media item");
        setMediaFileStatu(FileStatusLoadFailed);
        return;
    }
    // Delegate and status are set before reading starts, so an early callback finds both in place
    // and its own status is not overwritten by the requested one.
    m_mediaFileItem->setDelegate(this);
    setMediaFileStatu(FileStatusLoadRequested);
    m_mediaFileItem->readMetaInfo();
}

// Gives the item back to the manager and drops this reference. Can be called when there is no
// item, and again after that.
void MetaDataInfoWndCtrl::removeMediaFileItem()
{
    if (m_mediaFileItem) {
        MediaMetaManager::share().removeMediaItem(m_mediaFileItem);
        m_mediaFileItem.reset();
    }
}

void MetaDataInfoWndCtrl::mediaFileDidStart(MediaFileItem&)
{
    setMediaFileStatu(FileStatusStarted);
}

// Fills the form from the file just read. The order matters: the file type sets the kinds on
// offer, the kind sets the ratings on offer, and only then can the record's rating be selected.
void MetaDataInfoWndCtrl::mediaFileLoadFinish(MediaFileItem& item)
{
    setMediaFileStatu(FileStatusLoaded);
    const std::shared_ptr<MediaMetaData> record = item.metaData();
    if (!record) {
        return;
    }
    if (!toggleMediaFileType(record->fileType())) {
        IM_Logger::share().logError(
            "Exception raised when load file finished : The media type is not support!!!!!!!!!!!");
        setMetaDataChanged(false);
        return;
    }
    m_form.kind.selectItemWithTag(tagForMediaMetaType(record->mediaType(), record->fileType()));
    typeChanged();
    updataDetailsWithMetadata(record);
    // Results found for the form's earlier contents no longer belong to what is shown.
    clearSearchList();
    // The loaded status and the removal of the overlay both enabled the action button. This
    // switches it off again until there is a real edit.
    setMetaDataChanged(false);
    m_lastSearchKeyWord.clear();
    m_fileLoaded = true;
    // An item without tags gets those just read. The flag makes a window built later use the item
    // and not read the file again, and keeps a later file from replacing its tags here.
    if (m_mediaItem && !m_mediaItem->hasLoadID3Info()) {
        collectDetailsWithIMMediaItem(m_mediaItem.get());
        m_mediaItem->setHasLoadID3Info(true);
    }
}

void MetaDataInfoWndCtrl::mediaFileSaveFinish(MediaFileItem&)
{
    setMediaFileStatu(FileStatusSaved);
}

// Decides by error code whether the editing ends, goes on quietly or goes on after a warning. The
// window's frame is read first and passed to the message boxes.
void MetaDataInfoWndCtrl::mediaFileDidFailed(MediaFileItem& item, const MediaFileError& error)
{
    const int32_t code = error.code();
    const QRect frame = windowFrame();
    auto generalWarning = [&] {
        MGMessageBox::warning(tr("Error occured"), QString(QLatin1String("")), errMsg(code), tr("Ok"), QImage(), frame);
    };
    switch (code) {
    case MediaFileError::ServiceStopped:
    case MediaFileError::FileMissing:
        MGMessageBox::warning(code == MediaFileError::ServiceStopped
                                  ? tr("Media file service was interrupted by unknown exceptions.")
                                  : QStringLiteral("File does not exist"),
                              QString(QLatin1String("")), QString(QLatin1String("")), tr("Close"), QImage(), frame);
        // With the service or the file gone there is nothing left to edit, so the dialog closes as
        // if cancelled once the message is dismissed.
        cancel();
        return;
    case MediaFileError::UnsupportedFormat:
        setMediaFileStatu(FileStatusLoadFailed);
        // For a media item this is no error to show: its output title becomes the name, and it is
        // marked as loaded so that the file is not tried again. Without an item the user chose the
        // file directly and gets the warning.
        if (m_mediaItem) {
            m_form.name = m_mediaItem->dstTitle();
            if (m_nameField) {
                // The name comes from the item, not from the user, so the handler must not mark it
                // as an edit.
                m_showingForm = true;
                m_nameField->setText(m_form.name);
                m_showingForm = false;
            }
            m_mediaItem->setHasLoadID3Info(true);
        } else {
            generalWarning();
        }
        return;
    case MediaFileError::ReadFailed:
    case MediaFileError::WriteFailed:
        // Set before the warning, because errMsg() uses it to choose between the audio and the
        // video text. An item without a record counts as video.
        m_bAudio = dynamic_cast<AudioMediaMetaData*>(item.metaData().get()) != nullptr;
        setMediaFileStatu(FileStatusSaveFailed);
        generalWarning();
        return;
    default:
        generalWarning();
        return;
    }
}

QString MetaDataInfoWndCtrl::errMsg(int32_t code) const
{
    switch (code) {
    case 0:
        return tr("Media file service was interrupted by unknown exceptions.");
    case 1:
        return tr("File does not exist.");
    case 2:
        return tr("Unsupported file format.");
    case 3:
        return tr("Please add file before searching for the metadata.");
    case 4:
        return m_bAudio ? tr("Audio metadata save failed.") : tr("Video metadata save failed.");
    default:
        return tr("Unknown error.");
    }
}

// Stores the state of the file and adapts the overlay and the action button to it.
// loadMediaMetaDataWithPath() and save() read the state to refuse work while the file is busy.
void MetaDataInfoWndCtrl::setMediaFileStatu(uint32_t status)
{
    m_mediaFileStatu = status;
    auto enableAction = [this](bool enabled) {
        if (m_actionButton) {
            m_actionButton->setEnabled(enabled);
        }
    };
    switch (status) {
    case FileStatusNone:
        enableAction(false);
        break;
    case FileStatusLoadRequested:
        IM_Logger::share().logInfo("Start Loading MetaData......");
        addMaskEffectWithTitle(QString());
        enableAction(false);
        break;
    case FileStatusStarted:
        IM_Logger::share().logInfo("Media file did start!!!!!!!!!!!!!!!!!!!");
        break;
    case FileStatusLoaded:
    case FileStatusSaved:
    case FileStatusSaveFailed:
        enableAction(true);
        removeMaskEffect();
        break;
    case FileStatusLoadFailed:
        // The overlay goes first, because removeMaskEffect() enables the action button. In the
        // other order the button would stay enabled although nothing was loaded.
        removeMaskEffect();
        enableAction(false);
        break;
    case FileStatusSaving:
        addMaskEffectWithTitle(QString());
        enableAction(false);
        break;
    default:
        break;
    }
}

// Notes whether there are edits and sets the action button to match. Style 1 also needs a file
// that has been read: an edit with m_fileLoaded false leaves its button off, while the other
// styles go by the edit alone.
void MetaDataInfoWndCtrl::setMetaDataChanged(bool changed)
{
    m_metaDataChanged = changed;
    if (!m_actionButton) {
        return;
    }
    m_actionButton->setEnabled(m_style == 1 ? changed && m_fileLoaded : changed);
}

// Writes the form to the loaded file after asking the user. Without a file item, or while one is
// loading or saving, it returns without asking. The outcome arrives later in mediaFileSaveFinish()
// or mediaFileDidFailed(), and the dialog stays open.
void MetaDataInfoWndCtrl::save()
{
    if (!m_mediaFileItem) {
        return;
    }
    switch (m_mediaFileStatu) {
    case FileStatusNone:
    case FileStatusLoadFailed:
        IM_Logger::share().logInfo("No file loaded!!!!!!!!!!!!!!!!!");
        return;
    case FileStatusLoadRequested:
    case FileStatusStarted:
        IM_Logger::share().logInfo("Loading file......");
        return;
    case FileStatusSaving:
        IM_Logger::share().logInfo("Is saving......");
        return;
    default:
        break;
    }
    const int answer = MGMessageBox::questionTitleDefaultButton(tr("Do you want to save the change?"), QString(),
                                                                tr("Yes"), tr("No"), QImage(), windowFrame());
    // The item is tested a second time because events are handled while the question is open: a
    // stopped service, for example, leads to cancel(), which drops the item.
    if (answer != 1 || !m_mediaFileItem) {
        return;
    }
    setMediaFileStatu(FileStatusSaving);
    // The record must hold the form's values before the write starts; the saving status above
    // keeps a second save or load from starting meanwhile.
    collectDetailsWithMetadata(m_mediaFileItem->metaData());
    m_mediaFileItem->saveMetaInfo();
}

// Stores the form in the media item and closes; the file itself is not written. The name is made
// after collecting, because generateFileName() may still set the item's show.
void MetaDataInfoWndCtrl::ok()
{
    collectDetailsWithIMMediaItem(m_mediaItem.get());
    excuteShowNameDidChanged(generateFileName());
    // Marks the editing as finished, not just cancelled. A cancel() that follows then returns at
    // once and does not put the opening name back over the accepted one.
    m_canceled = true;
    closeSheetWindow();
}

// Ends the editing without collecting the form. The flag makes a second call harmless, for
// instance when the close box follows the button or a file error has already cancelled.
void MetaDataInfoWndCtrl::cancel()
{
    if (m_canceled) {
        return;
    }
    // Must come while the delegate still follows this editing: a load or a search may have given
    // it another name, and this replaces it with the one from setMediaItem().
    excuteShowNameDidChanged(m_originName);
    m_canceled = true;
    removeMediaFileItem();
    removeMaskEffect();
    closeSheetWindow();
}

// Ends exec() in runModal(). The window is not deleted, so it can be shown again with its widgets.
void MetaDataInfoWndCtrl::closeSheetWindow()
{
    if (m_window) {
        m_window->done(0);
    }
}

// Covers the form with a busy overlay and switches the action button off. An overlay already on
// screen keeps its title and its running timer; removeMaskEffect() deletes the overlay, so the
// next one is made with its own title.
void MetaDataInfoWndCtrl::addMaskEffectWithTitle(const QString& title)
{
    if (!m_window) {
        return;
    }
    if (!m_maskView) {
        m_maskView = new SimpleHUDView(m_window);
        // Stops above the bottom bar, so Cancel stays visible and can be clicked during a long
        // load or search.
        const int top = m_window->height() - kBottomHeight;
        m_maskView->setGeometry(0, 0, m_window->width(), top);
        m_maskView->setDrawRoundRect(true);
        m_maskView->setTitle(title.isNull() ? QString(QLatin1String("")) : title);
        m_maskView->setTitleColor(ThemeColor::color_B1B1B1().color());
    }
    if (!m_maskView->isVisible()) {
        m_maskView->show();
        m_maskView->raise();
        m_maskView->setFocus();
        m_maskView->startAnimation();
        m_maskTimer->start();
    }
    if (m_actionButton) {
        m_actionButton->setEnabled(false);
    }
}

// Can be called without an overlay, and then still enables the action button. A caller that wants
// the button off has to disable it after this call, as setMediaFileStatu() and
// mediaFileLoadFinish() do.
void MetaDataInfoWndCtrl::removeMaskEffect()
{
    if (m_maskView) {
        m_maskView->stopAnimation();
        delete m_maskView;
        m_maskView = nullptr;
    }
    if (m_maskTimer) {
        m_maskTimer->stop();
    }
    if (m_actionButton) {
        m_actionButton->setEnabled(true);
    }
}

bool MetaDataInfoWndCtrl::isKeywordValid(const QString& keyword)
{
    return !keyword.trimmed().isEmpty();
}

// Searches by the form's name. A name that is empty or just spaces gives a beep and puts the
// cursor into the name field.
void MetaDataInfoWndCtrl::search()
{
    IM_Logger::share().logInfo("User click search button");
    if (isKeywordValid(m_form.name)) {
        fullSearch();
        return;
    }
    QApplication::beep();
    if (m_nameField) {
        m_nameField->setFocus();
    }
}

// Starts a search for the selected kind on a pool thread and returns at once; searchDidFinish()
// receives the results on the main queue.
void MetaDataInfoWndCtrl::fullSearch()
{
    IM_Logger::share().logDebug("Running in %s,'%s'", "MetaDataInfoWndCtrl", "fullSearch");
    MediaMetaSearcher* searcher = m_mediaMetaSearcher;
    if (!searcher) {
        IM_Logger::share().logInfo("Media searcher is null......");
        return;
    }
    // The values are copied here, on the GUI thread, so the pool thread does not read the form
    // while the user may be changing it.
    const QString keyword = m_form.name;
    const QString language = MTMetaDataConfig::getMetadataLangurateWithString(m_form.language.titleOfSelectedItem());
    const QString season = m_form.season;
    const QString episode = m_form.episode;
    const int32_t kind = m_form.kind.selectedTag();
    if (language.isEmpty() || !isKeywordValid(keyword)) {
        IM_Logger::share().logError("Search params invalid");
    }
    m_lastSearchKeyWord = keyword;
    m_lastSearchKind = m_form.kind.titleOfSelectedItem();
    // Home video has no search and leaves here, before the overlay appears that would otherwise
    // wait for a result until its timer ran out.
    if (kind != kKindMusic && kind != kKindMusicVideo && kind != kKindMovie && kind != kKindTVShow) {
        return;
    }
    addMaskEffectWithTitle(kind == kKindMusic ? tr("Searching audio metadata\u2026")
                                              : tr("Searching video metadata\u2026"));
    searcher->setLanguage(language);
    // The controller may be deleted while the search runs. The guarded pointer becomes null then,
    // and it is tested on the main queue, so the results are simply dropped.
    const QPointer<MetaDataInfoWndCtrl> self(this);
    QThreadPool::globalInstance()->start([self, searcher, keyword, season, episode, kind] {
        QList<std::shared_ptr<MediaMetaData>> results;
        switch (kind) {
        case kKindMusic:
            results = searcher->searchMusicWithKeyword(keyword);
            break;
        case kKindMusicVideo:
            results = searcher->searchMusicVideoWithKeyword(keyword);
            break;
        case kKindMovie:
            results = searcher->searchMoviesWithKeyword(keyword);
            break;
        // Stands for TV shows, the one kind left after the test above. Season and episode are
        // passed as the texts from the form.
        default:
            results = searcher->searchTVSeriesWithKeyword(keyword, season, episode);
            break;
        }
        MainQueue::async([self, results] {
            if (self) {
                self->searchDidFinish(results);
            }
        });
    });
}

// Takes over the results and shows the first one in the form. The list and its flag are set before
// the table changes, since the selection handler reads both.
void MetaDataInfoWndCtrl::searchDidFinish(const QList<std::shared_ptr<MediaMetaData>>& results)
{
    m_tableDataSource = results;
    m_hasResultList = true;
    removeMaskEffect();
    reloadResultTable();
    if (!m_tableDataSource.isEmpty()) {
        // Selecting the row makes the table report a new selection, which leads through
        // tableViewSelectionDidChange() to singleSearch(). Without a table that signal does not
        // exist, so singleSearch() is called directly and takes row 0.
        if (m_resultTable) {
            m_resultTable->setCurrentRow(0);
        } else {
            singleSearch();
        }
        return;
    }
    updataDetailsWithMetadata(nullptr);
    if (m_mediaItem && m_mediaItem->isDVDTitle()) {
        QMessageBox alert(QMessageBox::NoIcon, QString(), tr("Please make sure the Show Name is completely correct. "));
        alert.addButton(tr("OK"), QMessageBox::AcceptRole);
        alert.exec();
    }
}

// Rebuilds the table rows from the result list and leaves none selected.
void MetaDataInfoWndCtrl::reloadResultTable()
{
    if (!m_resultTable) {
        return;
    }
    // Clearing the table would otherwise run the selection handler in the middle of the rebuild.
    const QSignalBlocker quiet(m_resultTable);
    m_resultTable->clear();
    for (int row = 0; row < m_tableDataSource.size(); ++row) {
        m_resultTable->addItem(resultRowTitle(row));
    }
    m_resultTable->clearSelection();
}

// Text of a result row: the title, or the series name for a TV show, with the year behind it.
// "Harbor" released "2011-05-03" gives "Harbor(2011)"; without a date there are no brackets. A row
// out of range or a null record gives null.
QString MetaDataInfoWndCtrl::resultRowTitle(int row) const
{
    if (row < 0 || row >= m_tableDataSource.size() || !m_tableDataSource.at(row)) {
        return {};
    }
    const MediaMetaData& record = *m_tableDataSource.at(row);
    QString title = record.title();
    if (const auto* video = dynamic_cast<const VideoMediaMetaData*>(&record);
        video && video->mediaType() == kKindTVShow) {
        title = video->tvname();
    }
    const QString date = record.releaseDate();
    if (!date.isEmpty()) {
        title += QStringLiteral("(%1)").arg(date.section(QLatin1Char('-'), 0, 0));
    }
    return title.isNull() ? QString(QLatin1String("")) : title;
}

// Fills the form from the row the user selects. The current row is trusted just when something is
// selected, because a table can keep a current row after the selection is gone.
void MetaDataInfoWndCtrl::tableViewSelectionDidChange()
{
    if (!m_hasResultList) {
        return;
    }
    const int row = m_resultTable->selectedItems().isEmpty() ? -1 : m_resultTable->currentRow();
    if (row < 0) {
        updataDetailsWithMetadata(nullptr);
    } else if (row < m_tableDataSource.size()) {
        singleSearch();
    }
}

// Shows the selected result in the form. The bounds are tested against the result list, which may
// have changed since the row was chosen.
void MetaDataInfoWndCtrl::singleSearch()
{
    IM_Logger::share().logDebug("Running in %s,'%s'", "MetaDataInfoWndCtrl", "singleSearch");
    const int row = m_resultTable ? m_resultTable->currentRow() : 0;
    if (!m_hasResultList || row < 0 || row >= m_tableDataSource.size()) {
        return;
    }
    if (m_mediaMetaSearcher) {
        m_mediaMetaSearcher->setLanguage(
            MTMetaDataConfig::getMetadataLangurateWithString(m_form.language.titleOfSelectedItem()));
    }
    updataDetailsWithMetadata(m_tableDataSource.at(row));
    // Needed explicitly, because scrolltoTop() keeps the edit handlers quiet while it writes the
    // new values. It comes last, so the rule for the action button also overrides what
    // removeMaskEffect() did to it.
    setMetaDataChanged(true);
}

// Drops the results and empties the table. The flag goes down before the table is rebuilt, and an
// unset flag makes repeated calls cheap.
void MetaDataInfoWndCtrl::clearSearchList()
{
    if (!m_hasResultList) {
        return;
    }
    m_tableDataSource.clear();
    m_hasResultList = false;
    reloadResultTable();
}
