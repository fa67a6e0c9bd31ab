/*
 * Lets a conversion treat a DVD title much like a file. Opening picks the plain demuxer or one
 * that reads through a title stream; after probing, the disc's chapter times can be added to the
 * context. The lead times depend on the container alone, and the palette is read from the title
 * stream that opening handed out.
 */
#include "Questrel/TranscodeDvdInput.h"

#include "Questrel/QVDvdTitleStream.h"

#include <QStringList>

#include <cmath>
#include <cstring>

namespace TranscodeDvdInput {

QuestrelFF::FormatContext open(const QString& path, int dvdTitle, QuestrelFF::InterruptState* interrupt,
                               std::unique_ptr<QVDvdTitleStream>* disc, QString* error)
{
    if (dvdTitle <= 0) {
        return QuestrelFF::openInput(path, interrupt, nullptr, error);
    }
    auto title = std::make_unique<QVDvdTitleStream>();
    if (!title->open(path, dvdTitle, error)) {
        return nullptr;
    }
    // The context reads through the title stream, so ownership passes to the caller only when
    // there is a context. Moving the pointer leaves the stream at its address. For a plain file
    // `disc` is not touched.
    QuestrelFF::FormatContext context = title->openDemuxer(interrupt, error);
    if (context) {
        *disc = std::move(title);
    }
    return context;
}

void addChapters(AVFormatContext* context, const std::vector<double>& chapterStarts, double length)
{
    if (context->nb_chapters > 0 || chapterStarts.empty()) {
        return;
    }
    if (length <= 0.0 && context->duration > 0) {
        length = double(context->duration) / AV_TIME_BASE;
    }
    // Chapter times in a context count from the container's own first timestamp: with a start of
    // 1.4 s, a chapter at 300 s begins at 301.4 s.
    const int64_t startTime = context->start_time != AV_NOPTS_VALUE ? context->start_time : 0;
    int count = 0;
    for (size_t i = 0; i < chapterStarts.size(); ++i) {
        const double start = chapterStarts[i];
        const double end = i + 1 < chapterStarts.size() ? chapterStarts[i + 1] : length;
        // Written as a negation so that a NaN end is skipped along with empty and backward
        // chapters. A skipped entry leaves a gap in the ids and titles, which follow the input
        // index.
        if (!std::isfinite(start) || !(end > start)) {
            continue;
        }
        // Allocated with libav's allocator because the context frees its chapters itself.
        auto* chapter = static_cast<AVChapter*>(av_mallocz(sizeof(AVChapter)));
        if (!chapter) {
            break;
        }
        chapter->id = int64_t(i) + 1;
        chapter->time_base = AV_TIME_BASE_Q;
        chapter->start = startTime + llrint(start * AV_TIME_BASE);
        chapter->end = startTime + llrint(end * AV_TIME_BASE);
        av_dict_set(&chapter->metadata, "title", QStringLiteral("Chapter %1").arg(i + 1).toUtf8().constData(), 0);
        // On failure this variant keeps the array and the chapters already in it, so only the new
        // one is freed here.
        if (av_dynarray_add_nofree(&context->chapters, &count, chapter) < 0) {
            av_dict_free(&chapter->metadata);
            av_free(chapter);
            break;
        }
    }
    context->nb_chapters = unsigned(count);
}

namespace {

bool isProgramOrTransportStream(const AVFormatContext* context)
{
    // A null context or format gives an empty name, which counts as neither stream type.
    const char* name = context && context->iformat ? context->iformat->name : "";
    return std::strcmp(name, "mpeg") == 0 || std::strcmp(name, "mpegts") == 0;
}

} // namespace

double seekLeadSeconds(const AVFormatContext* context)
{
    return isProgramOrTransportStream(context) ? 1.5 : 0.0;
}

double subtitleLeadSeconds(const AVFormatContext* context)
{
    return isProgramOrTransportStream(context) ? 1.0 : 0.25;
}

QString subtitlePalette(const QVDvdTitleStream* disc)
{
    if (!disc || !disc->hasPalette()) {
        return {};
    }
    QStringList colours;
    for (const uint32_t colour : disc->palette()) {
        // Padded to six hex digits, so 0x10 is written as "000010".
        colours << QStringLiteral("%1").arg(colour, 6, 16, QLatin1Char('0'));
    }
    return colours.join(QLatin1Char(','));
}

} // namespace TranscodeDvdInput
