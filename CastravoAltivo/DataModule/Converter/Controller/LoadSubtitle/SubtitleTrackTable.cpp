/*
 * Translates between the rows of a subtitle list and the indexes an item uses, and maintains the
 * subtitle entries in the item's media record. Rows show the external files first and the embedded
 * tracks after them, each group in reverse order, so the last one added to a group is at its top.
 * The row functions count the item's path list and track descriptions, while the export and keep
 * functions work on the record's own lists. appendLoadedSubtitles connects the two: it adds record
 * entries for loaded files and takes rejected ones out of the path list.
 */
#include "DataModule/Converter/Controller/LoadSubtitle/SubtitleTrackTable.h"

#include "Basterra/IM_Logger.h"
#include "Basterra/LoggedValue.h"
#include "Questrel/IM_MediaItem.h"
#include "Questrel/ProgramInfo.h"
#include "Questrel/QVCodecTable.h"
#include "Questrel/tagMediaInfo.h"

#include <QFileInfo>

#include <algorithm>

namespace SubtitleTrackTable {

namespace {

int externalCount(const IM_MediaItem& item)
{
    return int(item.externalSubtitlePathArray().size());
}

int embeddedCount(const IM_MediaItem& item)
{
    return int(item.subtitleDescriptions().size());
}

} // namespace

int rowCount(const IM_MediaItem& item)
{
    return externalCount(item) + embeddedCount(item);
}

// With 2 external files and 3 embedded tracks, rows 0 and 1 give external 1 and 0, and rows 2 to 4
// give embedded 2 to 0. A row outside the table leaves the Choice as constructed.
Choice choiceForRow(const IM_MediaItem& item, int row)
{
    const int e = externalCount(item);
    const int d = embeddedCount(item);
    Choice choice;
    if (row >= 0 && row < e) {
        choice.external = e - 1 - row;
    } else if (row >= e && row < e + d) {
        choice.embedded = d - 1 - (row - e);
    }
    return choice;
}

// The inverse of choiceForRow for external files: with 2 files, index 1 is row 0. An index outside
// the list, including -1 for no choice, gives -1.
int rowOfExternal(const IM_MediaItem& item, int32_t index)
{
    const int e = externalCount(item);
    return index >= 0 && index < e ? e - 1 - index : -1;
}

// Embedded rows start after the external ones: with 2 files and 3 tracks, index 2 is row 2 and
// index 0 is row 4.
int rowOfEmbedded(const IM_MediaItem& item, int32_t index)
{
    const int e = externalCount(item);
    const int d = embeddedCount(item);
    return index >= 0 && index < d ? e + d - 1 - index : -1;
}

QStringList rowTexts(const IM_MediaItem& item)
{
    const QStringList& external = item.externalSubtitlePathArray();
    const QStringList embedded = item.subtitleDescriptions();
    QStringList texts;
    // Both lists are walked backwards to match choiceForRow; changing the order here alone would
    // make a row's text and its choice disagree.
    for (auto it = external.crbegin(); it != external.crend(); ++it) {
        texts << nameWithoutExtension(*it);
    }
    for (auto it = embedded.crbegin(); it != embedded.crend(); ++it) {
        texts << *it;
    }
    return texts;
}

int choiceRow(const IM_MediaItem& item)
{
    // A chosen embedded track takes precedence. LoadSubtitleManager sets this index to -1 when it
    // picks an external file, which is what lets the second case be reached. With neither chosen
    // the result is -1.
    if (item.indexOfSelectedSubtitle() >= 0) {
        return rowOfEmbedded(item, item.indexOfSelectedSubtitle());
    }
    return rowOfExternal(item, item.externalSubtitlePathIndexInArray());
}

// Texts of up to 9 characters stay whole, longer ones are cut to 8: "Norwegian" is kept,
// "Portuguese" becomes "Portugue".
QString fittedLanguage(const QString& language)
{
    return language.size() >= 10 ? language.left(8) : language;
}

QString nameWithoutExtension(const QString& path)
{
    return QFileInfo(path).completeBaseName();
}

QString languageFromFileName(const QString& path)
{
    const QStringList parts = QFileInfo(path).fileName().split(QLatin1Char('.'));
    // Takes the part before the extension if it has at most three characters: "film.en.srt" gives
    // "en", while "film.srt" and "film.2019.srt" give nothing. Only the length is tested, so
    // "film.cd1.srt" gives "cd1".
    if (parts.size() >= 3 && parts.at(parts.size() - 2).size() <= 3) {
        return parts.at(parts.size() - 2);
    }
    return {};
}

bool embeddedCanExport(const IM_MediaItem& item, int32_t index)
{
    const auto& tracks = item.mediaInfo()->subtitleTracks;
    // The index counts the record's tracks, not table rows. The sign is tested before the cast,
    // since a negative number would turn into a huge size_t.
    return index >= 0 && size_t(index) < tracks.size() && QVCodecTable::subtitleCanExport(tracks[size_t(index)].fourCC);
}

bool externalCanExport(const IM_MediaItem& item, int32_t index)
{
    const auto& entries = item.mediaInfo()->externalSubtitles;
    return index >= 0 && size_t(index) < entries.size() &&
           QVCodecTable::subtitleCanExport(entries[size_t(index)].track.fourCC);
}

bool anyExportable(const tagMediaInfo& record)
{
    const auto canExport = [](const tagSubtitleTrackEntry& track) {
        return QVCodecTable::subtitleCanExport(track.fourCC);
    };
    return std::any_of(record.subtitleTracks.begin(), record.subtitleTracks.end(), canExport) ||
           std::any_of(record.externalSubtitles.begin(), record.externalSubtitles.end(),
                       [&](const tagExternalSubtitleEntry& entry) { return canExport(entry.track); });
}

bool keepAllAvailable(const IM_MediaItem& item)
{
    return item.formatSupportMultiTrack() && anyExportable(*item.mediaInfo());
}

void clearKeepFlags(tagMediaInfo& record)
{
    for (tagSubtitleTrackEntry& track : record.subtitleTracks) {
        track.keep = 0;
    }
    for (tagExternalSubtitleEntry& entry : record.externalSubtitles) {
        entry.track.keep = 0;
    }
}

// Adds keep flags without clearing others: a track that cannot be exported retains its value, so
// call clearKeepFlags first for a fresh start. The multi-track flag is set only if at least one
// track qualified, and the result tells the caller whether that was so.
bool keepAllExportable(tagMediaInfo& record)
{
    bool any = false;
    const auto keep = [&any](tagSubtitleTrackEntry& track) {
        if (QVCodecTable::subtitleCanExport(track.fourCC)) {
            track.keep = 1;
            any = true;
        }
    };
    std::for_each(record.subtitleTracks.begin(), record.subtitleTracks.end(), keep);
    for (tagExternalSubtitleEntry& entry : record.externalSubtitles) {
        keep(entry.track);
    }
    if (any) {
        record.bMultiTrack = 1;
    }
    return any;
}

// Returns how many entries were added. Rejected files are also removed from the item's path list,
// so that the table shows no row for them.
int appendLoadedSubtitles(IM_MediaItem& item, const QList<std::shared_ptr<IM_MediaItem>>& loadedItems,
                          const QStringList& failedPaths)
{
    for (const QString& path : failedPaths) {
        if (item.externalSubtitlePathArray().removeAll(path) > 0) {
            IM_Logger::share().logError("%s: %s cannot be read as a subtitle, not added", __func__,
                                        qUtf8Printable(LoggedValue::capped(path)));
        }
    }
    tagMediaInfo& record = *item.mediaInfo();
    const size_t before = record.externalSubtitles.size();
    for (const auto& loaded : loadedItems) {
        if (!loaded) {
            continue;
        }
        const QString path = loaded->mediaPath();
        // Looks at the growing record, so a path that occurs twice in loadedItems is added once. A
        // file that is already listed keeps its entry and its place in the path list.
        const bool listed = std::any_of(record.externalSubtitles.begin(), record.externalSubtitles.end(),
                                        [&](const tagExternalSubtitleEntry& entry) { return entry.path == path; });
        if (listed) {
            continue;
        }
        if (!tagMediaInfo::isValidPath(path)) {
            IM_Logger::share().logError("%s: the path %s is longer than %d characters, not added", __func__,
                                        qUtf8Printable(LoggedValue::capped(path)), tagMediaInfo::kMaxPathLength);
            item.externalSubtitlePathArray().removeAll(path);
            continue;
        }
        const auto program = loaded->programInfo();
        // Just the first subtitle stream of a loaded file is used, and a file without a program is
        // treated like one without a stream.
        const SubPicStreamInfo* stream = program ? program->subPicStreamInfos.itemAtIndex(0) : nullptr;
        if (!stream) {
            // A file that holds no subtitle the engine reads would burn nothing.
            IM_Logger::share().logError("%s: %s holds no subtitle that can be read, not added", __func__,
                                        qUtf8Printable(LoggedValue::capped(path)));
            item.externalSubtitlePathArray().removeAll(path);
            continue;
        }
        tagExternalSubtitleEntry entry;
        entry.path = path;
        entry.track.programID = program->ID;
        entry.track.streamID = stream->ID;
        entry.track.fourCC = stream->fourCC;
        entry.track.keep = 0;
        // The stream's own language comes first, then the hint in the file name; either is
        // shortened by fittedLanguage, and it stays empty when both are missing.
        entry.track.language =
            fittedLanguage(stream->languageDesc.isEmpty() ? languageFromFileName(path) : stream->languageDesc);
        record.externalSubtitles.push_back(entry);
    }
    if (item.externalSubtitlePathIndexInArray() >= item.externalSubtitlePathArray().size()) {
        item.setExternalSubtitlePathIndexInArray(-1); // its file was left out
    }
    return int(record.externalSubtitles.size() - before);
}

} // namespace SubtitleTrackTable
