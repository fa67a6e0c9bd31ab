/*
 * Turns a ConvertJob into a compact JSON document and back. Both directions run the same `fields`
 * lists: Writer fills a JSON object from them, Reader looks up each name and checks its type
 * before storing it. Nested structs start a fresh Writer or Reader of their own, so the recursion
 * follows the shape of the job. Reading is strict: a missing field, an unknown one, a wrong type
 * or another version refuses the whole document, and the first problem is the one reported. The
 * two sides therefore have to agree on names, types and `kVersion`.
 */
#include "Velmora/ConvertJobCodec.h"

#include "Questrel/EncodeParamSerializer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QSet>

#include <cmath>
#include <limits>
#include <type_traits>

namespace ConvertJobCodec {

namespace {

// One field list per struct serves both directions: `io(name, field)` writes the field or reads
// it back. A new field of the job is one line here.
template <class IO, class Section>
void fields(IO& io, Section& s) requires std::is_same_v<std::remove_const_t<Section>, ConvertJobSection>
{
    // The text is the JSON key for both directions, so renaming it here changes what is written
    // and what is accepted at once.
    io("start", s.start);
    io("end", s.end);
    io("videoFilter", s.videoFilter);
    io("audioFilter", s.audioFilter);
}

// The constraint strips const before comparing, so the const struct from Writer and the mutable
// one from Reader both match. It also leaves one viable overload per struct; unconstrained, these
// templates would be ambiguous.
template <class IO, class Overlay>
void fields(IO& io, Overlay& o) requires std::is_same_v<std::remove_const_t<Overlay>, ConvertJobOverlay>
{
    io("imagePath", o.imagePath);
    io("x", o.x);
    io("y", o.y);
}

template <class IO, class Subtitle>
void fields(IO& io, Subtitle& s) requires std::is_same_v<std::remove_const_t<Subtitle>, ConvertJobSubtitle>
{
    io("path", s.path);
    io("streamId", s.streamId);
    io("language", s.language);
}

template <class IO, class Source>
void fields(IO& io, Source& s) requires std::is_same_v<std::remove_const_t<Source>, ConvertJobSource>
{
    io("path", s.path);
    io("videoStreamId", s.videoStreamId);
    io("audioStreamIds", s.audioStreamIds);
    io("length", s.length);
    // Lists of structs go through the templated vector overload of the IO class, which calls
    // `fields` again for each element.
    io("sections", s.sections);
    io("overlays", s.overlays);
    io("keptSubtitles", s.keptSubtitles);
    io("copyVideo", s.copyVideo);
    io("copyAudio", s.copyAudio);
    io("burnSubtitleStreamId", s.burnSubtitleStreamId);
    io("dvdTitle", s.dvdTitle);
    io("chapterStarts", s.chapterStarts);
}

template <class IO, class Job> void fields(IO& io, Job& j) requires std::is_same_v<std::remove_const_t<Job>, ConvertJob>
{
    io("sources", j.sources);
    io("outputFile", j.outputFile);
    io("temporaryFile", j.temporaryFile);
    io("muxer", j.muxer);
    io("videoEncoder", j.videoEncoder);
    io("audioEncoder", j.audioEncoder);
    io("subtitleEncoder", j.subtitleEncoder);
    // Not spelled out field by field: this record travels as one serialized block in base64 text.
    io("encodeParam", j.encodeParam);
    io("videoCodecTag", j.videoCodecTag);
    io("pixelFormat", j.pixelFormat);
    io("replacementAudioPath", j.replacementAudioPath);
    io("replacementAudioFilter", j.replacementAudioFilter);
    io("metadata", j.metadata);
    io("artworkPath", j.artworkPath);
    io("writeChapters", j.writeChapters);
    io("fastStart", j.fastStart);
    io("keepFields", j.keepFields);
    io("vrDegrees", j.vrDegrees);
    io("vrStereo", j.vrStereo);
    io("exportSubtitles", j.exportSubtitles);
    io("accelerate", j.accelerate);
    io("threads", j.threads);
    io("temporaryFolder", j.temporaryFolder);
}

// A field added to a job struct without its line above would be lost on the way to the worker;
// most such additions fail the build here. Add the line, then update the size.
static_assert(sizeof(void*) != 8 || sizeof(ConvertJobSection) == 64, "ConvertJobSection changed: update fields()");
// The sizes hold for 8-byte pointers, and elsewhere the checks are switched off. A small member
// that fits into existing padding leaves the size unchanged and passes, so a successful build does
// not prove that the new field has its line.
static_assert(sizeof(void*) != 8 || sizeof(ConvertJobOverlay) == 32, "ConvertJobOverlay changed: update fields()");
static_assert(sizeof(void*) != 8 || sizeof(ConvertJobSubtitle) == 56, "ConvertJobSubtitle changed: update fields()");
static_assert(sizeof(void*) != 8 || sizeof(ConvertJobSource) == 176, "ConvertJobSource changed: update fields()");
static_assert(sizeof(void*) != 8 || sizeof(ConvertJob) == 680, "ConvertJob changed: update fields()");

// Collects the fields of one struct into `object`. QJsonObject orders by key, so the order of the
// `io` lines does not show in the document; Reader looks fields up by name and does not depend on
// it.
class Writer {
public:
    QJsonObject object;

    void operator()(const char* name, const QString& value) { object.insert(QLatin1String(name), value); }
    void operator()(const char* name, int value) { object.insert(QLatin1String(name), value); }
    // The value has to be finite: JSON has no NaN or infinity, Qt writes null for them, and Reader
    // refuses null as a number.
    void operator()(const char* name, double value) { object.insert(QLatin1String(name), value); }
    // Needed beside the int overload: without it a bool would be promoted and written as 1, which
    // Reader refuses where it expects true or false.
    void operator()(const char* name, bool value) { object.insert(QLatin1String(name), value); }
    void operator()(const char* name, const tagEncodeParamEx& value)
    {
        // The record is binary and JSON strings are Unicode text; base64 is plain ASCII, so the
        // Latin-1 conversion loses nothing.
        object.insert(QLatin1String(name), QString::fromLatin1(EncodeParamSerializer::toBytes(value).toBase64()));
    }
    void operator()(const char* name, const std::vector<int>& values)
    {
        QJsonArray array;
        for (int value : values) {
            array.append(value);
        }
        object.insert(QLatin1String(name), array);
    }
    void operator()(const char* name, const std::vector<double>& values)
    {
        QJsonArray array;
        for (double value : values) {
            array.append(value);
        }
        object.insert(QLatin1String(name), array);
    }
    // An array of two-element arrays, such as [["a","1"],["b","2"]], rather than an object, which
    // would sort the names and keep only one entry for a repeated name.
    void operator()(const char* name, const std::vector<std::pair<QString, QString>>& pairs)
    {
        QJsonArray array;
        for (const auto& [key, value] : pairs) {
            array.append(QJsonArray{key, value});
        }
        object.insert(QLatin1String(name), array);
    }
    // Takes the vectors of structs; for int, double and pair elements the non-template overloads
    // above win.
    template <class T> void operator()(const char* name, const std::vector<T>& values)
    {
        QJsonArray array;
        for (const T& value : values) {
            array.append(write(value));
        }
        object.insert(QLatin1String(name), array);
    }

    // Each struct gets its own Writer, so equal names at different levels, such as `path` in a
    // source and in a subtitle, do not collide.
    template <class T> static QJsonObject write(const T& value)
    {
        Writer writer;
        fields(writer, value);
        return writer.object;
    }
};

// Reads the fields of one object; the first problem is kept and every later field is skipped.
class Reader {
public:
    explicit Reader(const QJsonObject& object, QString path) : m_object(object), m_path(std::move(path)) {}

    // Empty as long as all went well; this text is the failure state itself, tested by `take`,
    // `finish` and `read`.
    QString error;

    void operator()(const char* name, QString& value)
    {
        if (const QJsonValue v = take(name); v.isString()) {
            value = v.toString();
        } else if (!v.isUndefined()) {
            // An undefined value means `take` has already recorded the problem or an earlier one
            // stands, so there is nothing to add. A JSON null is not undefined and is refused
            // here.
            refuse(name, "a text");
        }
    }
    void operator()(const char* name, int& value)
    {
        const QJsonValue v = take(name);
        if (!v.isUndefined() && !readInt(v, value)) {
            refuse(name, "a whole number");
        }
    }
    void operator()(const char* name, double& value)
    {
        // The field keeps its previous value when the check fails; the refusal then makes the
        // whole read fail.
        if (const QJsonValue v = take(name); v.isDouble() && std::isfinite(v.toDouble())) {
            value = v.toDouble();
        } else if (!v.isUndefined()) {
            refuse(name, "a number");
        }
    }
    void operator()(const char* name, bool& value)
    {
        if (const QJsonValue v = take(name); v.isBool()) {
            value = v.toBool();
        } else if (!v.isUndefined()) {
            refuse(name, "true or false");
        }
    }
    void operator()(const char* name, tagEncodeParamEx& value)
    {
        const QJsonValue v = take(name);
        if (v.isUndefined()) {
            return;
        }
        // The abort option makes a stray character fail the decoding instead of being skipped, so
        // a damaged record is not passed on as a shorter one.
        const auto decoded =
            QByteArray::fromBase64Encoding(v.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        std::optional<tagEncodeParamEx> param;
        // `toString` gives an empty string for a value that is not text, and that decodes without
        // error, hence the separate type check.
        if (v.isString() && decoded) {
            param = EncodeParamSerializer::fromBytes(*decoded);
        }
        if (param) {
            value = *param;
        } else {
            refuse(name, "a stored encoder record");
        }
    }
    void operator()(const char* name, std::vector<int>& values)
    {
        const QJsonValue v = take(name);
        if (v.isUndefined()) {
            return;
        }
        // Clears what the struct may hold by default, so the result is exactly the list in the
        // document; an empty array gives an empty list.
        values.clear();
        if (!v.isArray()) {
            refuse(name, "a list of whole numbers");
            return;
        }
        for (const QJsonValue& element : v.toArray()) {
            int number = 0;
            if (!readInt(element, number)) {
                refuse(name, "a list of whole numbers");
                return;
            }
            values.push_back(number);
        }
    }
    void operator()(const char* name, std::vector<double>& values)
    {
        const QJsonValue v = take(name);
        if (v.isUndefined()) {
            return;
        }
        values.clear();
        if (!v.isArray()) {
            refuse(name, "a list of numbers");
            return;
        }
        for (const QJsonValue& element : v.toArray()) {
            if (!element.isDouble() || !std::isfinite(element.toDouble())) {
                refuse(name, "a list of numbers");
                return;
            }
            values.push_back(element.toDouble());
        }
    }
    void operator()(const char* name, std::vector<std::pair<QString, QString>>& pairs)
    {
        const QJsonValue v = take(name);
        if (v.isUndefined()) {
            return;
        }
        pairs.clear();
        if (!v.isArray()) {
            refuse(name, "a list of name and value pairs");
            return;
        }
        for (const QJsonValue& element : v.toArray()) {
            const QJsonArray pair = element.toArray();
            // `toArray` on anything but an array yields an empty one, so building `pair` first is
            // harmless. Both parts must be text: ["a", 1] is refused.
            if (!element.isArray() || pair.size() != 2 || !pair.at(0).isString() || !pair.at(1).isString()) {
                refuse(name, "a list of name and value pairs");
                return;
            }
            pairs.emplace_back(pair.at(0).toString(), pair.at(1).toString());
        }
    }
    // Reads a list of structs, stopping at the first bad element. Its path goes down with it, so
    // an `end` missing from the third section of the first source is reported as
    // "job.sources[0].sections[2].end".
    template <class T> void operator()(const char* name, std::vector<T>& values)
    {
        const QJsonValue v = take(name);
        if (v.isUndefined()) {
            return;
        }
        values.clear();
        if (!v.isArray()) {
            refuse(name, "a list");
            return;
        }
        const QJsonArray array = v.toArray();
        for (qsizetype i = 0; i < array.size(); ++i) {
            const QString path = QStringLiteral("%1.%2[%3]").arg(m_path, QLatin1String(name)).arg(i);
            if (!array.at(i).isObject()) {
                fail(QStringLiteral("\"%1\" is not an object.").arg(path));
                return;
            }
            T value;
            // The nested reader writes straight into this reader's `error`, so a failure deep
            // inside makes the remaining fields at each outer level skip as well.
            if (!read(array.at(i).toObject(), path, value, &error)) {
                return;
            }
            values.push_back(std::move(value));
        }
    }

    // Runs the three steps in their needed order: `fields` marks the names it takes, `finish` then
    // looks for names left over, and only after that is the error judged. On false, `value` may be
    // partly filled and is not to be used.
    template <class T> static bool read(const QJsonObject& object, const QString& path, T& value, QString* error)
    {
        Reader reader(object, path);
        fields(reader, value);
        reader.finish();
        if (!reader.error.isEmpty()) {
            *error = reader.error;
            return false;
        }
        return true;
    }

private:
    // The field's value, or undefined after recording that it is missing (or that an earlier field
    // failed).
    QJsonValue take(const char* name)
    {
        if (!error.isEmpty()) {
            return QJsonValue(QJsonValue::Undefined);
        }
        // Absence is an error even for empty values, since Writer writes every listed field.
        const auto found = m_object.constFind(QLatin1String(name));
        if (found == m_object.constEnd()) {
            fail(QStringLiteral("\"%1.%2\" is missing.").arg(m_path, QLatin1String(name)));
            return QJsonValue(QJsonValue::Undefined);
        }
        m_seen.insert(QLatin1String(name));
        return found.value();
    }
    void finish()
    {
        if (!error.isEmpty()) {
            return;
        }
        // With the missing-field check in `take`, this demands exactly the listed names, so a
        // misspelt or outdated key cannot be dropped in silence.
        for (auto it = m_object.constBegin(); it != m_object.constEnd(); ++it) {
            if (!m_seen.contains(it.key())) {
                fail(QStringLiteral("\"%1.%2\" is not a field of a conversion job.").arg(m_path, it.key()));
                return;
            }
        }
    }
    void refuse(const char* name, const char* expected)
    {
        fail(QStringLiteral("\"%1.%2\" is not %3.").arg(m_path, QLatin1String(name), QLatin1String(expected)));
    }
    void fail(const QString& sentence)
    {
        // Keeps the first sentence, the one nearest the cause.
        if (error.isEmpty()) {
            error = sentence;
        }
    }
    static bool readInt(const QJsonValue& v, int& value)
    {
        if (!v.isDouble()) {
            return false;
        }
        const double number = v.toDouble();
        // JSON numbers arrive as doubles: 3.0 passes, 3.5 and 2147483648 do not. The range is
        // tested before the cast because converting an out-of-range double to int is undefined
        // behaviour.
        if (!std::isfinite(number) || number != std::trunc(number) || number < std::numeric_limits<int>::min() ||
            number > std::numeric_limits<int>::max()) {
            return false;
        }
        value = int(number);
        return true;
    }

    const QJsonObject m_object;
    const QString m_path;
    // Names handed out by `take`, compared with the object's keys in `finish`.
    QSet<QString> m_seen;
};

} // namespace

QByteArray toJson(const ConvertJob& job)
{
    QJsonObject document;
    document.insert(QLatin1String("version"), kVersion);
    document.insert(QLatin1String("job"), Writer::write(job));
    return QJsonDocument(document).toJson(QJsonDocument::Compact);
}

std::optional<ConvertJob> fromJson(const QByteArray& document, QString* error)
{
    QString reason;
    // Shared exit for each failure: wraps the reason in one sentence and yields the empty result.
    // `error` may be null when the caller wants no text.
    auto refused = [&](const QString& why) {
        if (error) {
            *error = QStringLiteral("The conversion job could not be read: %1").arg(why);
        }
        return std::nullopt;
    };
    QJsonParseError parseError;
    const QJsonDocument json = QJsonDocument::fromJson(document, &parseError);
    if (parseError.error != QJsonParseError::NoError || !json.isObject()) {
        return refused(QStringLiteral("it is not a JSON object."));
    }
    const QJsonObject root = json.object();
    const QJsonValue version = root.value(QLatin1String("version"));
    // Checked before the job is touched, so a document of another version is refused as such and
    // not for some field that differs.
    if (!version.isDouble() || version.toDouble() != kVersion) {
        return refused(QStringLiteral("it is of another version."));
    }
    // No Reader runs at this level, so the count of two does the work of `finish`: `version` and
    // `job`, nothing else.
    if (root.size() != 2 || !root.value(QLatin1String("job")).isObject()) {
        return refused(QStringLiteral("it holds no job."));
    }
    ConvertJob job;
    // A partly read `job` is left behind here and never returned.
    if (!Reader::read(root.value(QLatin1String("job")).toObject(), QStringLiteral("job"), job, &reason)) {
        return refused(reason);
    }
    return job;
}

} // namespace ConvertJobCodec
