#pragma once

#include "Questrel/FFmpegHandles.h"

#include <QString>

#include <memory>
#include <vector>

class QVDvdTitleStream;

// Opening a source of a conversion or a preview, which may be a title of a DVD rather than a
// file. Worker thread.
namespace TranscodeDvdInput {

// The demuxer of the file at `path`, or with `dvdTitle` > 0 that title of the disc at `path` as
// MPEG-PS read through `disc`, which is made here and must outlive the returned context. Null
// with a sentence in `error`.
QuestrelFF::FormatContext open(const QString& path, int dvdTitle, QuestrelFF::InterruptState* interrupt,
                               std::unique_ptr<QVDvdTitleStream>* disc, QString* error);

// Chapter starts (seconds from the source's start, ascending) as chapters of `context` when its
// demuxer gave none, so they map through the sections like any file's; the last one ends at
// `length` (0: the container's duration). Call after avformat_find_stream_info.
void addChapters(AVFormatContext* context, const std::vector<double>& chapterStarts, double length);

// How far before a section's start to seek in `context`: program and transport streams (DVD
// titles among them) seek by timestamps and land on no particular picture, often after the last
// key frame before the start; 0 for containers with an index.
double seekLeadSeconds(const AVFormatContext* context);

// How far the demuxer must have read past a picture before the bitmap subtitles shown on it are
// all known: program and transport streams store them up to a second after the pictures.
double subtitleLeadSeconds(const AVFormatContext* context);

// The colours of the disc's sub-pictures as the dvdsub decoder's "palette" option; empty when
// `disc` is null or gives none.
QString subtitlePalette(const QVDvdTitleStream* disc);

} // namespace TranscodeDvdInput
