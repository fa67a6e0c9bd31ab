/*
 * Turns a task's internal state into compact JSON for its database row and back. Writing takes the
 * playlist fields as arguments because they live in the task itself, and reading returns them
 * beside the internals. Reading is all or nothing: a wrong version, a text or number of the wrong
 * type or an impossible byte range gives no result instead of a half-filled state. A member that
 * is merely absent takes its default. The cookies themselves are never written, only whether there
 * are some.
 */
#include "Drayfen/DrayfenTaskInternals.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

// Tells two cases apart: an absent member is an empty text, while one of another type, null
// included, is nullopt and makes the caller give up.
std::optional<QString> stringMember(const QJsonObject& object, const char* key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isUndefined()) {
        return QString();
    }
    if (!value.isString()) {
        return std::nullopt;
    }
    return value.toString();
}

// An absent member gives 0 without being held against `low` and `high`, so this suits only fields
// for which 0 is a valid value.
std::optional<int64_t> integerMember(const QJsonObject& object, const char* key, int64_t low, int64_t high)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isUndefined()) {
        return 0;
    }
    if (!value.isDouble()) {
        return std::nullopt;
    }
    const double number = value.toDouble();
    // The range is tested before the cast, because casting a double that int64_t cannot hold is
    // undefined. The last test turns down fractions: 1.5 becomes 1 and no longer matches.
    if (number < double(low) || number > double(high) || number != double(int64_t(number))) {
        return std::nullopt;
    }
    return int64_t(number);
}

// Upper bound for stored offsets, 2^50. It lies below 2^53, up to which a double holds every whole
// number exactly, so offsets within it survive being stored as JSON numbers.
constexpr int64_t kMaxBytes = int64_t(1) << 50;

} // namespace

QByteArray DrayfenTaskInternals::resumeData(const QString& playlistName, const QString& playlistUUID,
                                            int32_t indexInPlaylist) const
{
    QJsonArray ranges;
    // Each range becomes a triple of start, end and done: 400 bytes fetched of the first 1000 are
    // stored as [0,1000,400]. The reader relies on this order.
    for (const DirectSegment& segment : segments) {
        ranges.append(QJsonArray{double(segment.start), double(segment.end), double(segment.done)});
    }
    QJsonObject object{
        {"version", kResumeDataVersion},
        {"partialFolder", partialFolder},
        {"formatSelector", formatSelector},
        {"subtitleCode", subtitleCode},
        {"container", container},
        {"downloadUrl", downloadUrl},
        {"etag", etag},
        {"lastModified", lastModified},
        {"acceptsRanges", acceptsRanges},
        {"hasCookies", hasCookies || !cookies.isEmpty()},
        {"segments", ranges},
        {"thumbnailUrl", thumbnailUrl},
        {"mediaExtension", mediaExtension},
        {"duration", double(duration)},
        {"queuePosition", queuePosition},
        {"playlistName", playlistName},
        {"playlistUUID", playlistUUID},
        {"indexInPlaylist", indexInPlaylist},
    };
    // Written only when set; the reader takes a missing member as false.
    if (fetchAnew) {
        object.insert("fetchAnew", true);
    }
    // Left out while unknown, so that the third state, neither direct nor not, survives the round
    // trip.
    if (isDirect) {
        object.insert("direct", *isDirect);
    }
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<std::pair<DrayfenTaskInternals, DrayfenTaskInternals::Playlist>>
DrayfenTaskInternals::fromResumeData(const QByteArray& data)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        return std::nullopt;
    }
    const QJsonObject object = document.object();
    // A missing or non-numeric version becomes -1 and is refused like any other version.
    if (object.value("version").toInt(-1) != kResumeDataVersion) {
        return std::nullopt;
    }
    DrayfenTaskInternals internals;
    Playlist playlist;
    // Pairs each text key with the field it fills. A new text field needs an entry both here and
    // in resumeData(), or it is lost on reload.
    const struct {
        const char* key;
        QString* field;
    } texts[] = {
        {"partialFolder", &internals.partialFolder},
        {"formatSelector", &internals.formatSelector},
        {"subtitleCode", &internals.subtitleCode},
        {"container", &internals.container},
        {"downloadUrl", &internals.downloadUrl},
        {"etag", &internals.etag},
        {"lastModified", &internals.lastModified},
        {"thumbnailUrl", &internals.thumbnailUrl},
        {"mediaExtension", &internals.mediaExtension},
        {"playlistName", &playlist.name},
        {"playlistUUID", &playlist.uuid},
    };
    for (const auto& text : texts) {
        const std::optional<QString> value = stringMember(object, text.key);
        if (!value) {
            return std::nullopt;
        }
        *text.field = *value;
    }
    // At most seven days in seconds, 604800. The two limits of 1 << 30 below keep the casts to
    // int32_t from overflowing.
    const auto duration = integerMember(object, "duration", 0, 7 * 24 * 3600);
    const auto position = integerMember(object, "queuePosition", 0, 1 << 30);
    const auto index = integerMember(object, "indexInPlaylist", 0, 1 << 30);
    if (!duration || !position || !index) {
        return std::nullopt;
    }
    internals.duration = *duration;
    internals.queuePosition = int32_t(*position);
    playlist.index = int32_t(*index);
    const QJsonValue ranges = object.value("acceptsRanges");
    if (!ranges.isUndefined() && !ranges.isBool()) {
        return std::nullopt;
    }
    internals.acceptsRanges = ranges.toBool();
    internals.hasCookies = object.value("hasCookies").toBool();
    internals.fetchAnew = object.value("fetchAnew").toBool();
    const QJsonValue direct = object.value("direct");
    if (direct.isBool()) {
        internals.isDirect = direct.toBool();
    } else if (!direct.isUndefined()) {
        return std::nullopt;
    }
    const QJsonValue segments = object.value("segments");
    if (!segments.isUndefined() && !segments.isArray()) {
        return std::nullopt;
    }
    for (const QJsonValue& item : segments.toArray()) {
        const QJsonArray triple = item.toArray();
        if (!item.isArray() || triple.size() != 3) {
            return std::nullopt;
        }
        // A value that is not a number becomes -2, not -1, since -1 would pass as an open end.
        // With -2 the checks below refuse it in any of the three places.
        DirectSegment segment{int64_t(triple[0].toDouble(-2)), int64_t(triple[1].toDouble(-2)),
                              int64_t(triple[2].toDouble(-2))};
        // An end of -1 is a range open to the end of a file of unknown length.
        const bool open = segment.end == -1;
        // For a closed range `done` may reach its length but not pass it: [1000,2000,1000] is a
        // finished range, [1000,2000,1001] is refused. An open range has no length, so only the
        // general limit applies to its `done`.
        if (segment.start < 0 || segment.start > kMaxBytes || segment.done < 0 || segment.done > kMaxBytes ||
            (!open &&
             (segment.end < segment.start || segment.end > kMaxBytes || segment.done > segment.end - segment.start))) {
            return std::nullopt;
        }
        internals.segments.push_back(segment);
    }
    return std::make_pair(internals, playlist);
}
