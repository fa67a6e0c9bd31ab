/*
 * Reads and writes the tags of media files, choosing the format by file extension. Matroska files
 * go to their own functions in TagwellContainers; the others are opened through TagLib, and the
 * concrete class of the opened file then decides which tag format is used. read() also has the
 * file probed for real media before it returns anything. write() works through a TagwellSafeWrite
 * and commits as the last step. Failures go through fail(), which logs them and fills the caller's
 * TagwellFailure if there is one.
 */
#include "Tagwell/TagwellCodec.h"

#include "Basterra/IM_Logger.h"
#include "Basterra/LoggedValue.h"
#include "Tagwell/TagwellContainers.h"
#include "Tagwell/TagwellFdStream.h"
#include "Tagwell/TagwellSafeWrite.h"

#include <QFileInfo>

#include <taglib/aifffile.h>
#include <taglib/audioproperties.h>
#include <taglib/flacfile.h>
#include <taglib/id3v1tag.h>
#include <taglib/id3v2framefactory.h>
#include <taglib/id3v2tag.h>
#include <taglib/itfile.h>
#include <taglib/modfile.h>
#include <taglib/mp4file.h>
#include <taglib/mpcfile.h>
#include <taglib/mpegfile.h>
#include <taglib/oggflacfile.h>
#include <taglib/opusfile.h>
#include <taglib/s3mfile.h>
#include <taglib/speexfile.h>
#include <taglib/tfilestream.h>
#include <taglib/trueaudiofile.h>
#include <taglib/vorbisfile.h>
#include <taglib/wavfile.h>
#include <taglib/wavpackfile.h>
#include <taglib/xmfile.h>

#include <memory>

namespace TagwellCodec {

namespace {

using namespace TagLib;

// Entries must be lower case, because extensionOf() lowers the name before it is looked up.
// openTagLib() and supportedExtensions() share this list, so an extension added here is both
// accepted and opened as MP4.
const QStringList kMp4{QStringLiteral("m4a"), QStringLiteral("m4r"), QStringLiteral("m4b"), QStringLiteral("m4p"),
                       QStringLiteral("mp4"), QStringLiteral("m4v"), QStringLiteral("mov")};
// The extensions for which read() tolerates a failed probe. They are repeated in openTagLib() and
// supportedExtensions(), so a new module format has to be added in all three places.
const QStringList kModules{QStringLiteral("it"), QStringLiteral("xm"), QStringLiteral("s3m"), QStringLiteral("mod")};
// openTagLib() has no reader for these, so read() and write() must branch on this list before they
// get to it.
const QStringList kMatroska{QStringLiteral("mkv"), QStringLiteral("mka"), QStringLiteral("webm")};

// Takes the part after the last dot: "Song.MP3" gives "mp3" and "a.b.flac" gives "flac". A name
// without a dot gives an empty text, which is in no list and so ends as Unsupported.
QString extensionOf(const QString& path)
{
    return QFileInfo(path).suffix().toLower();
}

// The TagLib reader of an extension, over `stream`; null when TagLib has none.
std::unique_ptr<File> openTagLib(const QString& extension, IOStream* stream)
{
    // The shared factory of TagLib, which keeps ownership; it is passed on to the formats whose
    // files can carry ID3v2 frames and need it for parsing.
    ID3v2::FrameFactory* frames = ID3v2::FrameFactory::instance();
    if (kMp4.contains(extension)) {
        return std::make_unique<MP4::File>(stream);
    }
    if (extension == QLatin1String("mp3")) {
        return std::make_unique<MPEG::File>(stream, frames);
    }
    if (extension == QLatin1String("flac")) {
        return std::make_unique<FLAC::File>(stream, frames);
    }
    if (extension == QLatin1String("ogg") || extension == QLatin1String("oga") ||
        extension == QLatin1String("opus") || extension == QLatin1String("spx")) {
        // The Ogg extensions are shared by several codecs: the stream says which.
        if (Ogg::Vorbis::File::isSupported(stream)) {
            return std::make_unique<Ogg::Vorbis::File>(stream);
        }
        if (Ogg::Opus::File::isSupported(stream)) {
            return std::make_unique<Ogg::Opus::File>(stream);
        }
        if (Ogg::Speex::File::isSupported(stream)) {
            return std::make_unique<Ogg::Speex::File>(stream);
        }
        if (Ogg::FLAC::File::isSupported(stream)) {
            return std::make_unique<Ogg::FLAC::File>(stream);
        }
        return nullptr;
    }
    if (extension == QLatin1String("aif") || extension == QLatin1String("aiff")) {
        return std::make_unique<RIFF::AIFF::File>(stream);
    }
    if (extension == QLatin1String("wav")) {
        return std::make_unique<RIFF::WAV::File>(stream);
    }
    if (extension == QLatin1String("tta")) {
        return std::make_unique<TrueAudio::File>(stream, frames);
    }
    if (extension == QLatin1String("wv")) {
        return std::make_unique<WavPack::File>(stream);
    }
    if (extension == QLatin1String("mpc")) {
        return std::make_unique<MPC::File>(stream);
    }
    if (extension == QLatin1String("it")) {
        return std::make_unique<IT::File>(stream);
    }
    if (extension == QLatin1String("xm")) {
        return std::make_unique<XM::File>(stream);
    }
    if (extension == QLatin1String("s3m")) {
        return std::make_unique<S3M::File>(stream);
    }
    if (extension == QLatin1String("mod")) {
        return std::make_unique<Mod::File>(stream);
    }
    return nullptr;
}

// The ID3v2 tag of the files that keep one, made when missing.
ID3v2::Tag* id3v2Of(File& file)
{
    // The true argument makes TagLib create a missing tag in memory, so an MP3 without tags reads
    // as an empty tag; the file itself is unchanged until it is saved. The null at the end sends
    // the callers on to the next tag format.
    if (auto* mpeg = dynamic_cast<MPEG::File*>(&file)) {
        return mpeg->ID3v2Tag(true);
    }
    if (auto* aiff = dynamic_cast<RIFF::AIFF::File*>(&file)) {
        return aiff->tag();
    }
    if (auto* wav = dynamic_cast<RIFF::WAV::File*>(&file)) {
        return wav->ID3v2Tag();
    }
    if (auto* tta = dynamic_cast<TrueAudio::File*>(&file)) {
        return tta->ID3v2Tag(true);
    }
    return nullptr;
}

// Native FLAC is asked by name, with true creating a missing comment, because its tag() is a union
// of several tags and the cast would fail. The Ogg files return their Xiph comment from tag().
// WavPack, Musepack and the tracker modules give null here.
Ogg::XiphComment* xiphOf(File& file)
{
    if (auto* flac = dynamic_cast<FLAC::File*>(&file)) {
        return flac->xiphComment(true);
    }
    return dynamic_cast<Ogg::XiphComment*>(file.tag());
}

// Tries the specific formats first and ends with TagLib's generic properties, which serve WavPack,
// Musepack and the modules. The FLAC pointer handed to readXiph() is null for Ogg files.
// saveTags() must choose in the same way, or tags would be written to a place that reading does
// not look at.
void readTags(File& file, TagwellTags& tags)
{
    if (auto* mp4 = dynamic_cast<MP4::File*>(&file)) {
        if (mp4->tag()) {
            TagwellContainers::readMp4(*mp4->tag(), tags);
        }
    } else if (ID3v2::Tag* id3 = id3v2Of(file)) {
        TagwellContainers::readId3v2(*id3, tags);
    } else if (Ogg::XiphComment* xiph = xiphOf(file)) {
        TagwellContainers::readXiph(*xiph, dynamic_cast<FLAC::File*>(&file), tags);
    } else {
        TagwellContainers::readProperties(file, tags);
    }
}

// Changes the tag in memory, then saves the file; the result is what TagLib reports. write() also
// checks the stream, so true from here is not yet success.
bool saveTags(File& file, const TagwellTags& tags)
{
    if (auto* mp4 = dynamic_cast<MP4::File*>(&file)) {
        if (!mp4->tag()) {
            return false;
        }
        TagwellContainers::writeMp4(*mp4->tag(), tags);
        return mp4->save();
    }
    // Handled apart from the other ID3v2 files because its save() takes options and an ID3v1 tag
    // may need updating.
    if (auto* mpeg = dynamic_cast<MPEG::File*>(&file)) {
        TagwellContainers::writeId3v2(*mpeg->ID3v2Tag(true), tags);
        // An ID3v1 tag the file already has is kept in step; none is added.
        if (mpeg->hasID3v1Tag()) {
            // The last argument overwrites fields that already hold something; without it a
            // changed title would stay old in the ID3v1 tag.
            Tag::duplicate(mpeg->ID3v2Tag(), mpeg->ID3v1Tag(), true);
        }
        // StripNone keeps the other tags in the file, and DoNotDuplicate stops TagLib from copying
        // between tags on its own, which could add an ID3v1 tag to a file that had none. The ID3v2
        // tag is saved as version 2.4.
        return mpeg->save(MPEG::File::AllTags, File::StripNone, ID3v2::v4, File::DoNotDuplicate);
    }
    if (ID3v2::Tag* id3 = id3v2Of(file)) {
        TagwellContainers::writeId3v2(*id3, tags);
        return file.save();
    }
    if (Ogg::XiphComment* xiph = xiphOf(file)) {
        TagwellContainers::writeXiph(*xiph, dynamic_cast<FLAC::File*>(&file), tags);
        return file.save();
    }
    TagwellContainers::writeProperties(file, tags);
    return file.save();
}

// Returns false in all cases, so a bool function can log, record and leave in one statement. The
// log line is written even when the caller passed no failure object.
bool fail(TagwellFailure* failure, TagwellStatus status, const QString& reason)
{
    IM_Logger::share().logError("Tagwell: %s", qUtf8Printable(reason));
    if (failure) {
        failure->status = status;
        failure->reason = reason;
    }
    return false;
}

// Existence is tested first, so a missing file is reported as Missing whatever its extension. A
// folder named "x.mp3" exists but is no file, and ends as Unsupported.
bool checkSupported(const QString& path, TagwellFailure* failure)
{
    const QFileInfo info(path);
    if (!info.exists()) {
        return fail(failure, TagwellStatus::Missing, QStringLiteral("The file %1 does not exist.").arg(path));
    }
    if (!info.isFile() || !supportedExtensions().contains(extensionOf(path))) {
        return fail(failure, TagwellStatus::Unsupported,
                    QStringLiteral("The tags of %1 cannot be read: its format is not supported.").arg(path));
    }
    return true;
}

} // namespace

QStringList supportedExtensions()
{
    // Built on the first call, and later calls return the same list. An extension listed here
    // without a reader in openTagLib() passes checkSupported() and then fails as an invalid file.
    static const QStringList extensions = [] {
        QStringList list{QStringLiteral("mp3"), QStringLiteral("aif"), QStringLiteral("aiff"), QStringLiteral("flac"),
                         QStringLiteral("it"),  QStringLiteral("xm"),  QStringLiteral("s3m"),  QStringLiteral("mod"),
                         QStringLiteral("mpc"), QStringLiteral("ogg"), QStringLiteral("oga"),  QStringLiteral("opus"),
                         QStringLiteral("spx"), QStringLiteral("tta"), QStringLiteral("wv"),   QStringLiteral("wav")};
        return list + kMp4 + kMatroska;
    }();
    return extensions;
}

// Gathers tags first and probes last, and gives a result when both succeed, or for a tracker
// module when just the probe fails. An empty optional means failure, with the reason in `failure`;
// a readable file without tags is a success with hasTags false.
std::optional<TagwellFileInfo> read(const QString& path, TagwellFailure* failure)
{
    if (!checkSupported(path, failure)) {
        return std::nullopt;
    }
    TagwellFileInfo info;
    QString reason;
    const QString extension = extensionOf(path);
    if (kMatroska.contains(extension)) {
        if (!TagwellContainers::readMatroska(path, info, &reason)) {
            fail(failure, TagwellStatus::Unsupported, reason);
            return std::nullopt;
        }
    } else {
        // TagLib does not take ownership of a stream passed to a file, so this one must outlive
        // the file object; the file sits in the inner try block and is destroyed first. The true
        // argument opens the stream read-only.
        FileStream stream(QFile::encodeName(path).constData(), true);
        if (!stream.isOpen()) {
            fail(failure, TagwellStatus::ReadFailed, QStringLiteral("The file %1 cannot be opened.").arg(path));
            return std::nullopt;
        }
        try {
            std::unique_ptr<File> file = openTagLib(extension, &stream);
            // A null file means no reader was found, as for an Ogg stream of an unlisted codec; it
            // is reported like a file TagLib finds invalid.
            if (!file || !file->isValid()) {
                fail(failure, TagwellStatus::Unsupported,
                     QStringLiteral("The file %1 is not a valid %2 file.").arg(path, extension));
                return std::nullopt;
            }
            readTags(*file, info.tags);
            // TagLib may return null here; the numbers then keep what they held before.
            if (const AudioProperties* audio = file->audioProperties()) {
                info.bitrate = audio->bitrate();
                info.sampleRate = audio->sampleRate();
                info.durationSeconds = audio->lengthInSeconds();
            }
        } catch (const std::exception& e) {
            fail(failure, TagwellStatus::ReadFailed, QStringLiteral("Reading %1 failed: %2").arg(path, e.what()));
            return std::nullopt;
        }
    }
    // A cover alone is enough, so a file with a picture and no text fields has tags.
    info.hasTags = !info.tags.fields.isEmpty() || !info.tags.artwork.isEmpty();
    QString probeError;
    if (!TagwellContainers::probe(path, info, &probeError)) {
        // TagLib's readers are lenient (an empty or random file can pass); libavformat must find
        // media too. Tracker modules are the exception: libavformat may lack their reader.
        if (!kModules.contains(extension)) {
            fail(failure, TagwellStatus::Unsupported, QStringLiteral("%1 holds no media: %2").arg(path, probeError));
            return std::nullopt;
        }
        IM_Logger::share().logInfo("Tagwell: %s; %s is taken for audio", qUtf8Printable(probeError),
                                   qUtf8Printable(LoggedValue::capped(path)));
    }
    return info;
}

// Goes from begin() through the writing to commit(), and a failure on the way returns before
// commit(). The formats differ in the middle step: Matroska is written out from the target file to
// the new descriptor, while TagLib edits a copy in place.
bool write(const QString& path, const TagwellTags& tags, TagwellFailure* failure)
{
    if (!checkSupported(path, failure)) {
        return false;
    }
    // The size passed to begin() is the picture plus 1 MiB: a picture of 300000 bytes asks for
    // 300000 + 1048576 = 1348576.
    TagwellSafeWrite copy;
    QString reason;
    // Room for the copy, the new picture and the tags growing.
    if (!copy.begin(path, tags.artwork.size() + (1 << 20), &reason)) {
        return fail(failure, TagwellStatus::WriteFailed, reason);
    }
    const QString extension = extensionOf(copy.targetPath());
    if (kMatroska.contains(extension)) {
        if (!TagwellContainers::writeMatroska(copy.targetPath(), copy.fd(), extension == QLatin1String("webm"), tags,
                                              &reason)) {
            return fail(failure, TagwellStatus::WriteFailed, reason);
        }
    } else {
        // TagLib needs the complete file to edit, so the original is copied before the stream is
        // opened; the Matroska branch reads the target itself and skips this.
        if (!copy.copyOriginal(&reason)) {
            return fail(failure, TagwellStatus::WriteFailed, reason);
        }
        TagwellFdStream stream(copy.fd(), copy.temporaryPath(), false);
        try {
            std::unique_ptr<File> file = openTagLib(extension, &stream);
            if (!file || !file->isValid()) {
                return fail(failure, TagwellStatus::Unsupported,
                            QStringLiteral("The file %1 is not a valid %2 file.").arg(path, extension));
            }
            const bool saved = saveTags(*file, tags);
            // Ends TagLib's use of the stream before its state is read. The stream has to be asked
            // as well because TagLib's block writes return nothing, so save() can report success
            // after a failed write. If the stream failed, its reason is added to the message in
            // brackets.
            file.reset();
            if (stream.failed() || !saved) {
                return fail(failure, TagwellStatus::WriteFailed,
                            QStringLiteral("The tags of %1 could not be written%2.")
                                .arg(path, stream.failed() ? QStringLiteral(" (%1)").arg(stream.failure()) : QString()));
            }
        } catch (const std::exception& e) {
            return fail(failure, TagwellStatus::WriteFailed, QStringLiteral("Writing %1 failed: %2").arg(path, e.what()));
        }
    }
    // Must come after the file object is gone and the stream has been checked, so that a
    // half-written copy is not committed.
    if (!copy.commit(&reason)) {
        return fail(failure, TagwellStatus::WriteFailed, reason);
    }
    return true;
}

} // namespace TagwellCodec
