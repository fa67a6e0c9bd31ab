#pragma once

#include "Questrel/QVEffectTable.h"

#include "Velmora/ConvertJob.h"

#include <QHash>
#include <QString>

#include <optional>

class EncFormatMgr;
class IM_MediaItem;

// Takes the snapshot of an item that a conversion runs on: sources, stream ids, sections with
// their filter chains, watermark pictures, copy decisions and everything the output needs. GUI
// thread (a text watermark is drawn with the item's font), at task start; reads the item only.
class ConvertJobBuilder {
public:
    // What the task was asked for before it started.
    struct Options {
        bool supportMetadata = false;
        bool exportSubtitles = false;
        bool accelerateDisabled = true;
        bool httpMp4Repair = false; // a web MP4: the index goes before the media data
        // Effect GUID → libavfilter text, the effect pane's own table unless the caller gives
        // another. An effect missing here is logged and left out.
        QHash<QString, QString> effectFilters = QVEffectTable::shared().filters();
        // The formats to convert with: the only source of muxers and encoders, filled by the caller
        // (the task does, at its start); without loaded formats the build refuses. The two
        // conversion settings, left empty, follow the stored settings.
        const EncFormatMgr* formats = nullptr;
        std::optional<bool> keepMediaMetadata; // the source's own tags are kept
        std::optional<bool> writeChapters;     // chapters are written where the container takes them
    };

    // The job for `item` written to `outputFile`, or nothing with the sentence of why the
    // conversion cannot start in `error`. A built job may own a private folder
    // (`temporaryFolder`) with its watermark pictures; `discard` removes it once the task ends.
    static std::optional<ConvertJob> build(const IM_MediaItem& item, const QString& outputFile, const Options& options,
                                           QString* error);
    static void discard(const ConvertJob& job);
    // Whether the job's video could be encoded on the GPU: the codec has a VAAPI encoder and a
    // VAAPI device opens (tried once per process).
    static bool supportsAcceleration(const ConvertJob& job);
};
