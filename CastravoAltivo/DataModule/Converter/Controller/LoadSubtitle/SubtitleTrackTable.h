#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

class IM_MediaItem;
struct tagMediaInfo;

// The subtitle track list that the Convert row's track window and the edit window's Subtitle pane
// both show, and the record changes both make. Rows: first the E external files, newest first
// (row r is file E-1-r), then the D embedded tracks, last first (row r >= E is track D-1-(r-E)).
// Pure functions over the item; GUI thread like the item.
namespace SubtitleTrackTable {

// What a row stands for; -1 where it is not that kind, both -1 outside the list.
struct Choice {
    int32_t embedded = -1;
    int32_t external = -1;
};

int rowCount(const IM_MediaItem& item);
Choice choiceForRow(const IM_MediaItem& item, int row);
int rowOfExternal(const IM_MediaItem& item, int32_t index);
int rowOfEmbedded(const IM_MediaItem& item, int32_t index);
// File names without extension, then track descriptions.
QStringList rowTexts(const IM_MediaItem& item);
// The row of the item's choice (the embedded track first), -1 when nothing is chosen.
int choiceRow(const IM_MediaItem& item);

// Language texts of 10 or more characters keep their first 8.
QString fittedLanguage(const QString& language);
QString nameWithoutExtension(const QString& path);
// film.fr.srt gives "fr"; film.srt and film.french.srt give nothing.
QString languageFromFileName(const QString& path);

bool embeddedCanExport(const IM_MediaItem& item, int32_t index);
bool externalCanExport(const IM_MediaItem& item, int32_t index);
// Some embedded track, or failing that some external entry, can be written out.
bool anyExportable(const tagMediaInfo& record);
// The output format takes several tracks and some track can be written out.
bool keepAllAvailable(const IM_MediaItem& item);

// Clears the keep flag of every embedded track and external entry.
void clearKeepFlags(tagMediaInfo& record);
// Sets the keep flag of every track that can be written out (others stay); a kept track makes
// the output carry several tracks. True when some track was kept.
bool keepAllExportable(tagMediaInfo& record);

// The probe results of external subtitle files (fast-load type 1) join the item: each loaded file
// that is not listed yet gets an entry with its program's and first subtitle stream's codes and a
// language (the stream's, else the file name's). A file in `failedPaths`, one without a subtitle
// stream and one whose path is longer than the record holds are taken off the item's path list.
// Answers how many entries were added.
int appendLoadedSubtitles(IM_MediaItem& item, const QList<std::shared_ptr<IM_MediaItem>>& loadedItems,
                          const QStringList& failedPaths);

} // namespace SubtitleTrackTable
