// Matroska through libavformat. Tags are the segment's simple tags (libavformat's names, which
// its muxer writes in upper case); the cover is an attachment named "cover.<ext>". libavformat
// keeps one value per tag name, so the names of one kind of people share one tag, joined by
// "; ".

#include "Tagwell/TagwellContainers.h"

#include "Questrel/FFmpegHandles.h"

extern "C" {
#include <libavutil/avstring.h>
}

#include <QFileInfo>

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace TagwellContainers {

namespace {

using QuestrelFF::errorText;

// Writing joins the names with this and reading splits at it, so both sides must keep the same
// separator.
const QString kNameSeparator = QStringLiteral("; ");

// Field names and the keys libavformat uses for them. keyOf goes through the table one way and
// fieldOf the other, so each key should appear once: with a duplicate, reading would find just the
// first field.
const QList<std::pair<QString, const char*>>& keys()
{
    static const QList<std::pair<QString, const char*>> table{
        {TagwellField::title, "title"},
        {TagwellField::artist, "artist"},
        {TagwellField::album, "album"},
        {TagwellField::albumArtist, "album_artist"},
        {TagwellField::genre, "genre"},
        {TagwellField::comment, "comment"},
        {TagwellField::composer, "composer"},
        {TagwellField::copyright, "copyright"},
        {TagwellField::grouping, "grouping"},
        {TagwellField::tvname, "show"},
        {TagwellField::season, "season_number"},
        {TagwellField::episode, "episode_sort"},
        {TagwellField::episodeID, "episode_id"},
        {TagwellField::overview, "description"},
        {TagwellField::contentRating, "law_rating"},
        {TagwellField::rating, "rating"},
        {TagwellField::actors, "actor"},
        {TagwellField::directors, "director"},
        {TagwellField::screenWriters, "screenplay_by"},
        {TagwellField::producers, "producer"},
    };
    return table;
}

QByteArray keyOf(const QString& field)
{
    for (const auto& [name, key] : keys()) {
        if (name == field) {
            return key;
        }
    }
    // A field without an entry is stored under its own name, which fieldOf hands to canonical when
    // reading.
    return field.toUtf8();
}

QString fieldOf(const char* key)
{
    for (const auto& [name, mkv] : keys()) {
        // Compared without regard to case, because keys come back from the file in upper case:
        // "ALBUM_ARTIST" has to match "album_artist".
        if (av_strcasecmp(key, mkv) == 0) {
            return name;
        }
    }
    // May come back empty for a key that belongs to no field; readMatroska then skips the tag.
    return TagwellField::canonical(QString::fromUtf8(key));
}

// Setting a null value deletes one entry, so the loop runs until no match is left. The lookup
// ignores case, so "TITLE" and "title" both go.
void removeAll(AVDictionary** dict, const char* key)
{
    while (av_dict_get(*dict, key, nullptr, 0)) {
        av_dict_set(dict, key, nullptr, 0);
    }
}

// Clears the key in every spelling before setting it, so no second value stays behind; an empty
// value just removes the tag.
void setValue(AVDictionary** dict, const char* key, const QString& value)
{
    removeAll(dict, key);
    if (!value.isEmpty()) {
        av_dict_set(dict, key, value.toUtf8().constData(), 0);
    }
}

// As with the ID3v2 pairs, no value means the tag stays as copied from the source.
void setPair(AVDictionary** dict, const char* key, const std::optional<std::pair<int, int>>& pair)
{
    if (!pair) {
        return;
    }
    setValue(dict, key, TagwellTags::pairText(*pair));
}

// Goes by the attachment's file name in any case and with any extension, so "Cover.PNG" counts
// too. A picture without a name is not taken for the cover.
bool isCover(const AVStream* stream)
{
    const AVDictionaryEntry* name = av_dict_get(stream->metadata, "filename", nullptr, 0);
    return name && av_strncasecmp(name->value, "cover.", 6) == 0;
}

// Writes libavformat's output straight into the temporary file's descriptor.
struct FdSink {
    int fd = -1;
    // The sink counts its own position and writes with pwrite, so it does not depend on the
    // descriptor's offset, which seek moves to the end.
    int64_t position = 0;
    // The errno of a failed write, kept so the message can give the system's reason instead of
    // libavformat's code.
    int error = 0;

    // Called when libavformat's buffer is full or flushed. It writes the whole block or returns an
    // error, and the position moves on only after the last byte.
    static int write(void* opaque, uint8_t* data, int size)
    {
        auto* sink = static_cast<FdSink*>(opaque);
        for (int done = 0; done < size;) {
            const ssize_t n = ::pwrite(sink->fd, data + done, size - done, sink->position + done);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                sink->error = n < 0 ? errno : EIO;
                return AVERROR(sink->error);
            }
            done += static_cast<int>(n);
        }
        sink->position += size;
        return size;
    }

    // The muxer needs to seek because it goes back to fill in sizes and positions it learns later.
    // A size query returns the end without moving, and the force flag is masked off as it makes no
    // difference for a plain file.
    static int64_t seek(void* opaque, int64_t offset, int whence)
    {
        auto* sink = static_cast<FdSink*>(opaque);
        const off_t end = ::lseek(sink->fd, 0, SEEK_END);
        switch (whence & ~AVSEEK_FORCE) {
        case AVSEEK_SIZE:
            return end;
        case SEEK_SET:
            sink->position = offset;
            break;
        case SEEK_CUR:
            sink->position += offset;
            break;
        case SEEK_END:
            sink->position = end + offset;
            break;
        default:
            return AVERROR(EINVAL);
        }
        return sink->position;
    }
};

// Returns false so callers can report and leave in one statement; `error` may be null.
bool fail(QString* error, const QString& sentence)
{
    if (error) {
        *error = sentence;
    }
    return false;
}

// Opened inputs keep a pointer to their interrupt state: one that never interrupts.
QuestrelFF::InterruptState kNoInterrupt;

// Opens the input and reads far enough to know its streams, whose codec parameters the callers
// depend on. On failure the result is null and the message is set.
QuestrelFF::FormatContext openWithStreams(const QString& path, QString* error)
{
    QuestrelFF::FormatContext input = QuestrelFF::openInput(path, &kNoInterrupt, nullptr, error);
    if (input && avformat_find_stream_info(input.get(), nullptr) < 0) {
        fail(error, QStringLiteral("The streams of %1 could not be read.").arg(path));
        return nullptr;
    }
    return input;
}

// Changes a dictionary that already holds the source's tags, so keys of fields missing from `tags`
// survive. Date, track and disc are left out of the loop because several fields share one tag
// there.
void applyTags(AVDictionary** dict, const TagwellTags& tags)
{
    for (auto it = tags.fields.cbegin(); it != tags.fields.cend(); ++it) {
        const QString& field = it.key();
        if (field == TagwellField::releaseDate || field == TagwellField::year || field == TagwellField::trackNumber ||
            field == TagwellField::trackCount || field == TagwellField::discNumber || field == TagwellField::discCount) {
            continue;
        }
        const QByteArray key = keyOf(field);
        if (TagwellField::isList(field)) {
            QStringList names = it.value().toStringList();
            // Without this, empty names would leave stray separators. When no name is left the
            // join is empty and setValue removes the tag.
            names.removeAll(QString());
            setValue(dict, key.constData(), names.join(kNameSeparator));
        } else if (TagwellField::isNumber(field)) {
            // Zero, negative and unreadable numbers all remove the tag.
            setValue(dict, key.constData(), it.value().toInt() > 0 ? QString::number(it.value().toInt()) : QString());
        } else {
            setValue(dict, key.constData(), it.value().toString());
        }
    }
    if (const auto date = tags.dateToWrite()) {
        setValue(dict, "date", *date);
    }
    setPair(dict, "track", tags.pairToWrite(TagwellField::trackNumber, TagwellField::trackCount));
    setPair(dict, "disc", tags.pairToWrite(TagwellField::discNumber, TagwellField::discCount));
}

// Adds a stream whose content is the file itself: an attachment has no packets, so its bytes
// travel in the codec parameters' extradata. Null means memory ran out; a stream already created
// still belongs to the output and is freed with it.
AVStream* addAttachment(AVFormatContext* output, const QByteArray& data, const char* fileName, const char* mime,
                        AVCodecID codec)
{
    AVStream* stream = avformat_new_stream(output, nullptr);
    if (!stream) {
        return nullptr;
    }
    stream->codecpar->codec_type = AVMEDIA_TYPE_ATTACHMENT;
    stream->codecpar->codec_id = codec;
    // Must come from libavutil's allocator, because the codec parameters free it. libavformat
    // expects the padding after the data to be zero, and the recorded size below leaves the
    // padding out.
    stream->codecpar->extradata = static_cast<uint8_t*>(av_mallocz(data.size() + AV_INPUT_BUFFER_PADDING_SIZE));
    if (!stream->codecpar->extradata) {
        return nullptr;
    }
    memcpy(stream->codecpar->extradata, data.constData(), data.size());
    stream->codecpar->extradata_size = static_cast<int>(data.size());
    // The muxer takes the attachment's name and type from these two entries.
    av_dict_set(&stream->metadata, "filename", fileName, 0);
    av_dict_set(&stream->metadata, "mimetype", mime, 0);
    return stream;
}

// Copies the chapters one by one with their ids, times and titles. Each time base is copied along
// with its start and end, which would mean other times without it.
bool copyChapters(const AVFormatContext* input, AVFormatContext* output)
{
    for (unsigned i = 0; i < input->nb_chapters; ++i) {
        const AVChapter* in = input->chapters[i];
        auto* out = static_cast<AVChapter*>(av_mallocz(sizeof(AVChapter)));
        if (!out) {
            return false;
        }
        out->id = in->id;
        out->time_base = in->time_base;
        out->start = in->start;
        out->end = in->end;
        av_dict_copy(&out->metadata, in->metadata, 0);
        // On success the output owns the chapter and frees it. On failure the list is unchanged
        // and the chapter is still ours, so it is freed here, metadata first.
        if (av_dynarray_add_nofree(&output->chapters, reinterpret_cast<int*>(&output->nb_chapters), out) < 0) {
            av_dict_free(&out->metadata);
            av_free(out);
            return false;
        }
    }
    return true;
}

} // namespace

bool probe(const QString& path, TagwellFileInfo& info, QString* error)
{
    QuestrelFF::FormatContext input = openWithStreams(path, error);
    if (!input) {
        return false;
    }
    info.fileType = 1;
    for (unsigned i = 0; i < input->nb_streams; ++i) {
        const AVStream* stream = input->streams[i];
        // libavformat shows embedded pictures as video streams, so they are left out; a song with
        // a cover would otherwise get the file type of a video.
        if (stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && !(stream->disposition & AV_DISPOSITION_ATTACHED_PIC)) {
            info.fileType = 2;
        }
    }
    if (input->duration > 0) {
        // The duration counts in units of 1/1,000,000 second and the division drops the fraction:
        // 125,900,000 becomes 125.
        info.durationSeconds = input->duration / AV_TIME_BASE;
    }
    // A bit rate set by an earlier reader is kept. libavformat counts bits per second, so
    // 1,411,200 is stored as 1411.
    if (info.bitrate <= 0 && input->bit_rate > 0) {
        info.bitrate = static_cast<int32_t>(input->bit_rate / 1000);
    }
    return true;
}

bool readMatroska(const QString& path, TagwellFileInfo& info, QString* error)
{
    QuestrelFF::FormatContext input = openWithStreams(path, error);
    if (!input) {
        return false;
    }
    TagwellTags& tags = info.tags;
    const AVDictionaryEntry* entry = nullptr;
    // Passing the previous entry back makes the search go on after it, so the loop walks through
    // the dictionary.
    while ((entry = av_dict_get(input->metadata, "", entry, AV_DICT_IGNORE_SUFFIX))) {
        const QString value = QString::fromUtf8(entry->value);
        // Date, track and disc are caught before the table lookup, because each of them can fill
        // more than one field.
        if (av_strcasecmp(entry->key, "date") == 0) {
            tags.putDate(value);
        } else if (av_strcasecmp(entry->key, "track") == 0) {
            tags.putPair(TagwellField::trackNumber, TagwellField::trackCount, value);
        } else if (av_strcasecmp(entry->key, "disc") == 0) {
            tags.putPair(TagwellField::discNumber, TagwellField::discCount, value);
        } else if (const QString field = fieldOf(entry->key); !field.isEmpty()) {
            if (TagwellField::isList(field)) {
                // "Ann; Bob" becomes a list of two names, the reverse of the join in applyTags.
                tags.fields.insert(field, value.split(kNameSeparator, Qt::SkipEmptyParts));
            } else {
                tags.fields.insert(field, TagwellField::typed(field, {value}));
            }
        }
    }
    for (unsigned i = 0; i < input->nb_streams; ++i) {
        const AVStream* stream = input->streams[i];
        // The first picture with data is the fallback, and an attachment named as a cover replaces
        // it wherever it comes in the file.
        if ((stream->disposition & AV_DISPOSITION_ATTACHED_PIC) && stream->attached_pic.size > 0 &&
            (tags.artwork.isEmpty() || isCover(stream))) {
            tags.artwork = QByteArray(reinterpret_cast<const char*>(stream->attached_pic.data), stream->attached_pic.size);
        }
    }
    return true;
}

// Builds the complete output description first (tags, streams, attachments, chapters), then writes
// the header, copies the packets without decoding them and finishes with the trailer. Whatever is
// to appear in the file has to be added before the header. A false result can leave a partial copy
// in `fd`, so the caller must not use it; `source` is only read.
bool writeMatroska(const QString& source, int fd, bool webm, const TagwellTags& tags, QString* error)
{
    QuestrelFF::FormatContext input = openWithStreams(source, error);
    if (!input) {
        return false;
    }
    AVFormatContext* rawOutput = nullptr;
    if (avformat_alloc_output_context2(&rawOutput, nullptr, webm ? "webm" : "matroska", nullptr) < 0) {
        return fail(error, QStringLiteral("The Matroska writer is not available."));
    }
    QuestrelFF::OutputContext output(rawOutput);
    constexpr int kBufferSize = 1 << 16;
    auto* buffer = static_cast<unsigned char*>(av_malloc(kBufferSize));
    // Declared before `io`, which keeps its address, so it is destroyed after it.
    FdSink sink{fd};
    QuestrelFF::IOContext io(
        buffer ? avio_alloc_context(buffer, kBufferSize, 1, &sink, nullptr, &FdSink::write, &FdSink::seek) : nullptr);
    if (!io) {
        // Without an I/O context nobody else owns the buffer, so it is freed here; a null buffer
        // does no harm.
        av_free(buffer);
        return fail(error, QStringLiteral("There is not enough memory to write %1.").arg(source));
    }
    output->pb = io.get();
    // Tells libavformat that the I/O context comes from the caller, so it does not close it.
    output->flags |= AVFMT_FLAG_CUSTOM_IO;

    // The copy starts from all of the source's tags and the changes go on top. The encoder tag is
    // not carried over, since it describes what wrote the source and not this copy.
    av_dict_copy(&output->metadata, input->metadata, 0);
    removeAll(&output->metadata, "encoder");
    applyTags(&output->metadata, tags);

    // Output index for each input stream, -1 where packets are dropped. With video, a cover being
    // replaced, and audio as streams 0, 1 and 2, it ends as 0, -1, 1.
    std::vector<int> mapping(input->nb_streams, -1);
    for (unsigned i = 0; i < input->nb_streams; ++i) {
        const AVStream* in = input->streams[i];
        const bool picture = in->disposition & AV_DISPOSITION_ATTACHED_PIC;
        const bool attachment = in->codecpar->codec_type == AVMEDIA_TYPE_ATTACHMENT;
        if ((picture || attachment) && webm) {
            continue;
        }
        // A cover about to be replaced is skipped, as the new one is added after the loop; other
        // pictures are kept. A picture without data has nothing to attach.
        if (picture) {
            // libavformat reads picture attachments as picture streams; they go back as attachments.
            if ((tags.replaceArtwork && isCover(in)) || in->attached_pic.size <= 0) {
                continue;
            }
            const AVDictionaryEntry* name = av_dict_get(in->metadata, "filename", nullptr, 0);
            const AVDictionaryEntry* mime = av_dict_get(in->metadata, "mimetype", nullptr, 0);
            const QByteArray data(reinterpret_cast<const char*>(in->attached_pic.data), in->attached_pic.size);
            // A picture stored without a type gets one from its first bytes.
            const QByteArray mimeType = mime ? QByteArray(mime->value) : pictureMimeType(data).toUtf8();
            if (!addAttachment(output.get(), data, name ? name->value : "picture", mimeType.constData(),
                               in->codecpar->codec_id)) {
                return fail(error, QStringLiteral("There is not enough memory to write %1.").arg(source));
            }
            continue;
        }
        AVStream* out = avformat_new_stream(output.get(), nullptr);
        if (!out || avcodec_parameters_copy(out->codecpar, in->codecpar) < 0) {
            return fail(error, QStringLiteral("There is not enough memory to write %1.").arg(source));
        }
        // The tag belongs to the source's container; 0 lets the muxer choose one that fits its
        // own.
        out->codecpar->codec_tag = 0;
        // Only a proposal: writing the header may change it, which is why the packet loop reads
        // the output's time base again.
        out->time_base = in->time_base;
        out->disposition = in->disposition;
        out->avg_frame_rate = in->avg_frame_rate;
        out->sample_aspect_ratio = in->sample_aspect_ratio;
        av_dict_copy(&out->metadata, in->metadata, 0);
        // A copied attachment is complete with its codec parameters and sends no packets, so its
        // entry stays -1.
        if (!attachment) {
            mapping[i] = out->index;
        }
    }
    // The old cover was skipped above, so empty or unreadable artwork simply leaves the file
    // without one. The names start with "cover.", so isCover finds the new picture at the next
    // read or write.
    if (tags.replaceArtwork && !webm) {
        const QByteArray picture = embeddablePicture(tags.artwork);
        if (!picture.isEmpty()) {
            const bool png = pictureMimeType(picture) == QLatin1String("image/png");
            if (!addAttachment(output.get(), picture, png ? "cover.png" : "cover.jpg", png ? "image/png" : "image/jpeg",
                               png ? AV_CODEC_ID_PNG : AV_CODEC_ID_MJPEG)) {
                return fail(error, QStringLiteral("There is not enough memory to write %1.").arg(source));
            }
        }
    }
    if (!copyChapters(input.get(), output.get())) {
        return fail(error, QStringLiteral("There is not enough memory to write %1.").arg(source));
    }

    // Prefers the errno kept by the sink, which names the real cause, such as a full disk; without
    // one the libavformat code is described.
    auto writeError = [&](int code) {
        return sink.error ? QString::fromLocal8Bit(std::strerror(sink.error)) : errorText(code);
    };
    int result = avformat_write_header(output.get(), nullptr);
    if (result < 0) {
        return fail(error, QStringLiteral("The tags of %1 could not be written (%2).").arg(source, writeError(result)));
    }
    QuestrelFF::Packet packet(av_packet_alloc());
    if (!packet) {
        return fail(error, QStringLiteral("There is not enough memory to write %1.").arg(source));
    }
    // The loop ends on any negative result, which stays in `result` so the end of the file can be
    // told from a read error afterwards.
    while ((result = av_read_frame(input.get(), packet.get())) >= 0) {
        // libavformat may find further streams while reading. Their index lies beyond the mapping,
        // and their packets are dropped like those of unmapped streams.
        const int target = packet->stream_index < static_cast<int>(mapping.size()) ? mapping[packet->stream_index] : -1;
        if (target < 0) {
            av_packet_unref(packet.get());
            continue;
        }
        // Timestamps count in the input stream's time base and must be converted: 90,000 at
        // 1/90,000 becomes 1,000 at 1/1,000. This has to happen before stream_index changes, as it
        // picks the input stream.
        av_packet_rescale_ts(packet.get(), input->streams[packet->stream_index]->time_base,
                             output->streams[target]->time_base);
        packet->stream_index = target;
        // The byte position refers to the source and means nothing in the copy.
        packet->pos = -1;
        // Takes over the packet's data and leaves the packet blank, so this path needs no unref
        // before the next read.
        result = av_interleaved_write_frame(output.get(), packet.get());
        if (result < 0) {
            return fail(error, QStringLiteral("The copy of %1 could not be written (%2).").arg(source, writeError(result)));
        }
    }
    // Without this check a source that breaks off in the middle would pass as a complete, shorter
    // copy.
    if (result != AVERROR_EOF) {
        return fail(error, QStringLiteral("%1 could not be read to its end (%2).").arg(source, errorText(result)));
    }
    result = av_write_trailer(output.get());
    // Bytes may still wait in the buffer, so a write error can show up as late as this. The
    // trailer's result, the sink and the I/O context are therefore all checked after the flush.
    avio_flush(io.get());
    if (result < 0 || sink.error || io->error < 0) {
        return fail(error, QStringLiteral("The copy of %1 could not be finished (%2).").arg(source, writeError(result)));
    }
    return true;
}

} // namespace TagwellContainers
