/*
 * Turns an analysis result into a map of plain Qt values and rebuilds it from one. Both directions
 * share the key constants, and the numbers are written as qlonglong. Reading is all or nothing:
 * the result is filled step by step, but the first member with a wrong type or a value out of
 * range ends the read with nullopt, so a caller never gets a half-filled result.
 */
#include "Drayfen/QVMediaSniffingResult.h"

#include <QMetaType>

#include <limits>

namespace {

// Used for writing and reading alike: once maps have been kept, changing a key can make them fail
// to load, or silently lose their subtitles.
const QString kTitleKey = QStringLiteral("mediaTitle");
const QString kDurationKey = QStringLiteral("duration");
const QString kCandidatesKey = QStringLiteral("candidateMedias");
const QString kSubtitlesKey = QStringLiteral("candidateSubtitles");
const QString kQualityKey = QStringLiteral("mediaQuality");
const QString kFormatKey = QStringLiteral("mediaFormat");
const QString kSizeKey = QStringLiteral("fileSize");

// Pages longer than a week or files over a petabyte are not real; such a map was damaged.
constexpr int64_t kMaxDurationSeconds = 7 * 24 * 3600;
constexpr int64_t kMaxFileSize = int64_t(1) << 50;
// Small enough that the cast to int32_t in fromVariantMap loses nothing.
constexpr int64_t kMaxLines = 100000;

// Tests the stored type rather than convertibility, so the text "12" or the double 12.0 is refused
// although QVariant could convert both.
bool isInteger(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}

std::optional<int64_t> integerIn(const QVariant& value, int64_t low, int64_t high)
{
    if (!isInteger(value)) {
        return std::nullopt;
    }
    // An unsigned value above the signed maximum would turn negative in toLongLong, so it is
    // refused before the conversion.
    if (value.typeId() == QMetaType::ULongLong && value.toULongLong() > uint64_t(std::numeric_limits<int64_t>::max())) {
        return std::nullopt;
    }
    const int64_t number = value.toLongLong();
    if (number < low || number > high) {
        return std::nullopt;
    }
    return number;
}

} // namespace

QVariantMap QVMediaSniffingResult::toVariantMap() const
{
    QVariantList candidates;
    for (const QVMediaSniffingCandidate& candidate : m_candidateMedias) {
        candidates.append(QVariantMap{{kQualityKey, qlonglong(candidate.mediaQuality())},
                                      {kFormatKey, qlonglong(candidate.mediaFormat())},
                                      {kSizeKey, qlonglong(candidate.fileSize())}});
    }
    return {{kTitleKey, m_mediaTitle},
            {kDurationKey, qlonglong(m_duration)},
            {kCandidatesKey, candidates},
            {kSubtitlesKey, m_candidateSubtitles}};
}

std::optional<QVMediaSniffingResult> QVMediaSniffingResult::fromVariantMap(const QVariantMap& map)
{
    const QVariant title = map.value(kTitleKey);
    const QVariant candidates = map.value(kCandidatesKey);
    const QVariant subtitles = map.value(kSubtitlesKey);
    // A missing key yields an invalid QVariant, which fails this check too; an empty title or an
    // empty candidate list passes.
    if (title.typeId() != QMetaType::QString || candidates.typeId() != QMetaType::QVariantList) {
        return std::nullopt;
    }
    const std::optional<int64_t> duration = integerIn(map.value(kDurationKey), 0, kMaxDurationSeconds);
    if (!duration) {
        return std::nullopt;
    }
    QVMediaSniffingResult result;
    result.m_mediaTitle = title.toString();
    result.m_duration = *duration;
    for (const QVariant& item : candidates.toList()) {
        if (item.typeId() != QMetaType::QVariantMap) {
            return std::nullopt;
        }
        const QVariantMap fields = item.toMap();
        const auto quality = integerIn(fields.value(kQualityKey), 0, kMaxLines);
        const auto format = integerIn(fields.value(kFormatKey), 0, std::numeric_limits<uint32_t>::max());
        const auto size = integerIn(fields.value(kSizeKey), 0, kMaxFileSize);
        if (!quality || !format || !size) {
            return std::nullopt;
        }
        result.m_candidateMedias.append(QVMediaSniffingCandidate(int32_t(*quality), uint32_t(*format), *size));
    }
    // A list of texts, as written, or nothing at all.
    if (subtitles.isValid()) {
        // toVariantMap stores a QStringList, but a QVariantList of texts is accepted as well;
        // toList turns either into variants that are checked one by one.
        if (subtitles.typeId() != QMetaType::QStringList && subtitles.typeId() != QMetaType::QVariantList) {
            return std::nullopt;
        }
        for (const QVariant& code : subtitles.toList()) {
            if (code.typeId() != QMetaType::QString) {
                return std::nullopt;
            }
            result.m_candidateSubtitles.append(code.toString());
        }
    }
    return result;
}
