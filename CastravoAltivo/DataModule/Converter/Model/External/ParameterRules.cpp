/*
 * Fits encoder parameters to the rule strings of an output format. The rules come from a property
 * list that is read once and then served as copies. fit() looks up the format's rule set and works
 * on a copy of the parameters: frame rate, size and video bit rate, then sample rate, channels and
 * audio bit rate. Each step takes the first rule string whose conditions hold, and turns its value
 * into numbers. The order matters, since conditions see earlier results and the video bit rate may
 * be scaled from the fitted size and frame rate. One mutex guards the rules and the set of logged
 * conditions.
 */
#include "DataModule/Converter/Model/External/ParameterRules.h"

#include "DataModule/Converter/ConverterConstants.h"
#include "DataModule/Converter/Model/External/ConverterNumbers.h"
#include "DataModule/Converter/Model/External/EncodeParamWrapper.h"
#include "DataModule/Converter/Model/External/IntelligentParameterExtension.h"
#include "DataModule/Converter/Model/External/ParameterRuleCondition.h"

#include "Platform/AppPaths.h"
#include "Platform/PropertyList.h"

#include "Basterra/BasterraHelpers.h"
#include "Basterra/IM_Logger.h"
#include "Velmora/EncodeParamAutomatic.h"

#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

using ConverterNumbers::clampToInt32;

// 44100.0 is whole and 44100.5 is not; NaN compares unequal to itself and so counts as not whole.
bool isWhole(double value)
{
    return std::floor(value) == value;
}

// A missing key, or a value that is not a dictionary, gives an empty map, so nested lookups can be
// chained without a check at each level.
QVariantMap mapAt(const QVariantMap& map, const QString& key)
{
    return map.value(key).toMap();
}

void logParameters(const char* when, const tagEncodeParamEx& p, const QString& videoDescription,
                   const QString& audioDescription)
{
    IM_Logger::share().logInfo("%s video parameters--%s %d*%d, %f fps, %d bps", when, qUtf8Printable(videoDescription),
                               p.video.width, p.video.height, p.video.frameRate, p.video.bitRate);
    IM_Logger::share().logInfo("%s audio parameters--%s %d channels, %d samplerate, %d bps", when,
                               qUtf8Printable(audioDescription), p.audio.channels, p.audio.sampleRate, p.audio.bitRate);
}

// A multiple of 4 by the nearest step the encoders like: 1 and 2 down, 3 up.
int32_t toMultipleOfFour(int32_t value)
{
    // For example 533 becomes 532, 854 becomes 852 and 855 becomes 856. A negative value has a
    // negative remainder and comes back unchanged.
    switch (value % 4) {
    case 1:
        return value - 1;
    case 2:
        return value - 2;
    case 3:
        return value + 1;
    default:
        return value;
    }
}

} // namespace

ParameterRules::ParameterRules(const QString& filePath) : m_filePath(filePath) {}

ParameterRules& ParameterRules::standard()
{
    // Built at the first call, which C++ makes safe among threads; the file itself is not touched
    // until load() runs.
    static ParameterRules rules(AppPaths::resourcesDir() + QLatin1Char('/') + kParameterRulesFileName);
    return rules;
}

bool ParameterRules::load()
{
    // The lock covers both the check and the read, so two threads arriving first do not read the
    // file twice.
    std::lock_guard lock(m_mutex);
    // The loaded flag is set only after a dictionary was read. A file of another kind is therefore
    // read, and its error logged, again at each call until it is replaced.
    if (!m_loaded && QFileInfo::exists(m_filePath)) {
        const QVariant value = PropertyList::readFile(m_filePath);
        if (value.typeId() == QMetaType::QVariantMap) {
            m_rules = value.toMap();
            m_loaded = true;
        } else {
            IM_Logger::share().logError("The parameter rules %s are not a dictionary", qUtf8Printable(m_filePath));
        }
    }
    return m_loaded;
}

QVariantMap ParameterRules::rules()
{
    load();
    // load() takes the same non-recursive mutex, so it must have returned before the lock is taken
    // here. The caller gets its own map value and can read it without the lock.
    std::lock_guard lock(m_mutex);
    return m_rules;
}

void ParameterRules::logUnreadableCondition(const QString& condition, const QString& reason)
{
    std::lock_guard lock(m_mutex);
    // Conditions are evaluated again at each fit, so the text is remembered for the life of this
    // object to keep the log from filling with repeats.
    if (!m_loggedConditions.contains(condition)) {
        m_loggedConditions.insert(condition);
        IM_Logger::share().logInfo("Can not read the rule condition \"%s\": %s; its rule is skipped",
                                   qUtf8Printable(condition), qUtf8Printable(reason));
    }
}

QString ParameterRules::matchedRuleValue(const EncodeParamWrapper& values, const QString& key, const QVariantMap& rules)
{
    if (key.isEmpty() || rules.isEmpty()) {
        return {};
    }
    for (const QVariant& entry : rules.value(key).toList()) {
        // The last part is the value and those before it are conditions: "width >
        // 1920;{640,1920}*{360,1080}" gives one of each. A string without ";" has no conditions,
        // so it always matches and hides the strings after it; a fallback belongs at the end of
        // the list.
        const QStringList parts = entry.toString().split(QLatin1Char(';'));
        // An empty entry would split into one empty part, hold without conditions and end the
        // search with an empty value, so it is passed over.
        if (entry.toString().isEmpty() || parts.isEmpty()) {
            continue;
        }
        bool holds = true;
        // The bound leaves out the last part, which is the value. The first condition that fails
        // ends the loop, so those after it are neither evaluated nor logged.
        for (qsizetype i = 0; i + 1 < parts.size() && holds; ++i) {
            QString reason;
            const std::optional<bool> truth = ParameterRuleCondition::evaluate(parts.at(i), values, &reason);
            if (!truth) {
                logUnreadableCondition(parts.at(i), reason);
            }
            holds = truth.value_or(false);
        }
        if (holds) {
            return parts.last().trimmed();
        }
    }
    return {};
}

bool ParameterRules::scaleBitRateFromBase(tagEncodeParamEx* param, const QString& base, const QString& kbps)
{
    const QStringList parts = base.trimmed().split(QLatin1Char('*'));
    if (!param || parts.size() < 3) {
        return false;
    }
    // Text that is not a number reads as 0 here, which makes the product below zero and the base
    // unusable.
    const double baseWidth = parts.at(0).trimmed().toInt();
    const double baseHeight = parts.at(1).trimmed().toInt();
    const double baseRate = parts.at(2).trimmed().toDouble();
    const double basePixelRate = baseWidth * baseHeight * baseRate;
    // Written as a negation so that NaN is refused along with zero and negative products; the
    // division below relies on this.
    if (!(basePixelRate > 0)) {
        return false;
    }
    // The product of the sides is taken in 64 bits, as it could overflow 32. Example: 2000 kbit/s
    // for 1280*720*30 is 27,648,000 pixels a second; a 1920*1080 picture at 30 fps has 62,208,000,
    // which is 2.25 times as much, so the rate becomes 4,500,000 bit/s.
    const double pixelRate = double(int64_t(param->video.width) * param->video.height) * param->video.frameRate;
    param->video.bitRate = clampToInt32(kbps.trimmed().toDouble() * pixelRate / basePixelRate * 1000.0);
    return true;
}

// Moves the frame size into the rule's area while keeping its shape, then brings both sides to
// multiples of four. A size already inside is only rounded. A value that is not two ranges joined
// by "*" leaves the size as it was, without the rounding.
void ParameterRules::fitResolution(tagEncodeParamEx& param, const QString& value)
{
    const QStringList parts = value.split(QLatin1Char('*'));
    ParameterRange w;
    ParameterRange h;
    if (parts.size() != 2 || !IntelligentParameterExtension::parameterRange(parts.at(0), &w) ||
        !IntelligentParameterExtension::parameterRange(parts.at(1), &h)) {
        return;
    }
    const int32_t width = param.video.width;
    const int32_t height = param.video.height;
    // The upper bound belongs to the area for whole pixels: with an upper width of 1920, 1920 is
    // inside and 1921 is not.
    auto inside = [&](double x, double y) {
        return w.lower <= x && x < w.upper + 1 && h.lower <= y && y < h.upper + 1;
    };
    // The candidates divide by both sides, hence the test for positive ones. Example: 1920*800 in
    // the area {640,1280}*{360,720} gives 640*267 and 1728*720, both outside, and 1280*533 and
    // 864*360, both inside. 1280*533 is nearer to the source and wins; the final rounding makes it
    // 1280*532.
    if (!inside(width, height) && width > 0 && height > 0) {
        // The point of the area nearest to the source size among those that keep its shape.
        const double candidates[4][2] = {
            {w.lower, w.lower * height / width},
            {w.upper, w.upper * height / width},
            {h.lower * width / height, h.lower},
            {h.upper * width / height, h.upper},
        };
        double best = 2147483647.0;
        bool found = false;
        for (const auto& candidate : candidates) {
            // Adding a half and truncating rounds to the nearest pixel. The area test comes after
            // it, because rounding can carry a point across the border.
            const double x = std::trunc(candidate[0] + 0.5);
            const double y = std::trunc(candidate[1] + 0.5);
            if (!inside(x, y)) {
                continue;
            }
            const double distance = std::hypot(x - width, y - height);
            if (distance < best) {
                best = distance;
                param.video.width = clampToInt32(x);
                param.video.height = clampToInt32(y);
                found = true;
            }
        }
        // No point of the source's shape on the border lines lies within the area, so the size
        // stays as it was, apart from the rounding below.
        if (!found) {
            IM_Logger::share().logInfo(
                "warning:can not find suitable point for (%d,%d) in area (%.2f,%.2f)~(%.2f,%.2f)", width, height,
                w.lower, h.lower, w.upper, h.upper);
        }
    }
    param.video.width = toMultipleOfFour(param.video.width);
    param.video.height = toMultipleOfFour(param.video.height);
}

// Chooses among three ways to set the rate: a range limits the current rate, "K of W*H*F" scales
// from that base, and an empty value falls back to the nearest entry of BitrateControlTable. A
// value that is present but unreadable is logged and leaves the rate alone; it does not fall
// through to the table.
void ParameterRules::fitVideoBitRate(tagEncodeParamEx& param, const QString& value)
{
    if (!value.isEmpty()) {
        ParameterRange range;
        if (IntelligentParameterExtension::parameterRange(value, &range)) {
            // Rules count in kbit/s and the field in bit/s, so {500,4000} limits the rate to
            // 500,000 through 4,000,000. Fractions of a kbit are dropped before the
            // multiplication.
            const int32_t upper = clampToInt32(std::trunc(range.upper) * 1000.0);
            const int32_t lower = clampToInt32(std::trunc(range.lower) * 1000.0);
            param.video.bitRate = param.video.bitRate > upper ? upper : std::max(param.video.bitRate, lower);
            return;
        }
        const QString text = value.trimmed();
        // "2000 of 1280*720*30" gives "2000 " as the rate and " 1280*720*30" as the base;
        // scaleBitRateFromBase trims the spaces.
        const qsizetype of = text.indexOf(QLatin1String("of"));
        if (of < 0 || !scaleBitRateFromBase(&param, text.mid(of + 2), text.left(of))) {
            IM_Logger::share().logInfo("adjust video bitrate exception:%s is no base rule", qUtf8Printable(text));
        }
        return;
    }

    const QVariantMap table = mapAt(rules(), QStringLiteral("BitrateControlTable"));
    if (table.isEmpty()) {
        return;
    }
    const QString fourCC = FourCCToString(param.video.fourCC);
    if (fourCC.isEmpty()) {
        IM_Logger::share().logInfo("error:can not creat destination video encoder fourcc");
        return;
    }
    // Two lookups in a row: the FourCC text names a codec key, and that key names the list of base
    // rates. Several FourCCs can thus share one list.
    const QString codecKey = mapAt(table, QStringLiteral("FourCCTable")).value(fourCC).toString();
    if (codecKey.isEmpty()) {
        IM_Logger::share().logInfo("warning:can not find codec key of fourcc:%s", qUtf8Printable(fourCC));
        return;
    }
    const QVariantList entries = mapAt(table, QStringLiteral("ResolutionTable")).value(codecKey).toList();
    if (entries.isEmpty()) {
        IM_Logger::share().logInfo("warning:can not find base bitrates of codec key:%s", qUtf8Printable(codecKey));
        return;
    }
    double best = std::numeric_limits<double>::max();
    QString bestBase;
    QString bestKbps;
    for (const QVariant& entry : entries) {
        const QStringList parts = entry.toString().split(QLatin1Char(';'));
        const QStringList frame = parts.value(0).split(QLatin1Char('*'));
        // An entry that is not of the form "W*H*F;K" is passed over and does not spoil the others.
        if (parts.size() != 2 || frame.size() != 3) {
            continue;
        }
        const double dw = frame.at(0).toInt() - double(param.video.width);
        const double dh = frame.at(1).toInt() - double(param.video.height);
        const double df = std::trunc(frame.at(2).toDouble()) - param.video.frameRate;
        // Squared distance is enough for comparing. For 1280*720 at 25 fps, an entry 1280*720*30
        // is at 25 and 1920*1080*25 is at 539,200, so the size weighs far more than the frame
        // rate. Of equal distances the first entry wins.
        const double distance = dw * dw + dh * dh + df * df;
        if (distance < best) {
            best = distance;
            bestBase = parts.at(0);
            bestKbps = parts.at(1);
        }
    }
    if (bestBase.isEmpty()) {
        IM_Logger::share().logInfo("error:can not find min distance base bitrate");
        return;
    }
    // The chosen entry is only the nearest one; scaling by pixel rate makes up for what still
    // differs from the real picture.
    scaleBitRateFromBase(&param, bestBase, bestKbps);
}

bool ParameterRules::fit(tagEncodeParamEx* param, uint32_t mask, const QString& ruleKey,
                         const QString& videoDescription, const QString& audioDescription)
{
    // The early returns come before anything is written to the caller's structure. Once a rule set
    // is found the result is true, even if no single field had a matching rule.
    if (!param) {
        return false;
    }
    const QVariantMap all = rules();
    const QString ruleName = mapAt(all, QStringLiteral("RuleKeyOfFileFormat")).value(ruleKey).toString();
    if (ruleName.isEmpty()) {
        IM_Logger::share().logInfo("Can not find rule for format:%s", qUtf8Printable(ruleKey));
        return false;
    }
    const QVariantMap ruleSet = mapAt(mapAt(all, QStringLiteral("Rules")), ruleName);
    const QVariantMap video = mapAt(ruleSet, QStringLiteral("Video"));
    const QVariantMap audio = mapAt(ruleSet, QStringLiteral("Audio"));
    if (video.isEmpty() && audio.isEmpty()) {
        IM_Logger::share().logInfo("Can not find video rule and audio rule for format:%s", qUtf8Printable(ruleKey));
        return false;
    }

    // All steps change this copy, which is stored back at the very end, so the caller gets the
    // whole fit or none of it.
    tagEncodeParamEx p = *param;
    logParameters("Before fitting,", p, videoDescription, audioDescription);
    IM_Logger::share().logInfo("Fitting mask:%x", mask);
    // The view follows the working copy, so later conditions see what earlier steps fitted.
    const EncodeParamWrapper values(&p);
    ParameterRange range;

    if (!video.isEmpty()) {
        if (IsAutomaticOfMask(mask, kEncAutoFrameRate) &&
            IntelligentParameterExtension::parameterRange(matchedRuleValue(values, QStringLiteral("FrameRates"), video),
                                                          &range)) {
            // With the range {15,30}, 60 fps becomes 30 and 24 fps stays. std::clamp requires that
            // the lower bound is not above the upper one.
            p.video.frameRate = std::clamp(p.video.frameRate, range.lower, range.upper);
        }
        if (IsAutomaticOfMask(mask, kEncAutoSize)) {
            fitResolution(p, matchedRuleValue(values, QStringLiteral("Resolutions"), video));
        }
        // Must follow the frame rate and size steps: scaling from a base multiplies the width,
        // height and frame rate the copy holds at this moment.
        if (IsAutomaticOfMask(mask, kEncAutoVbr)) {
            fitVideoBitRate(p, matchedRuleValue(values, QStringLiteral("BitRates"), video));
        }
    }
    if (!audio.isEmpty()) {
        if (IsAutomaticOfMask(mask, kEncAutoSampleRate) &&
            IntelligentParameterExtension::parameterRange(
                matchedRuleValue(values, QStringLiteral("SampleRates"), audio), &range)) {
            // The sample rate is replaced, not limited to a range: the lower end is taken, and a
            // true range or a fraction only brings a warning.
            if (!isWhole(range.lower) || !isWhole(range.upper) || range.lower != range.upper) {
                IM_Logger::share().logInfo("warning:sample rate is not a integer");
            }
            p.audio.sampleRate = clampToInt32(std::trunc(range.lower));
        }
        if (IsAutomaticOfMask(mask, kEncAutoChannels) &&
            IntelligentParameterExtension::parameterRange(matchedRuleValue(values, QStringLiteral("Channels"), audio),
                                                          &range)) {
            int32_t channels = clampToInt32(std::trunc(range.lower));
            if (!isWhole(range.lower) || range.lower != range.upper) {
                IM_Logger::share().logInfo("warning:channle count is not a integer");
            }
            // The rule's number is checked against the supported layouts, so a rule asking for 3
            // channels ends up with 2.
            if (channels != 1 && channels != 2 && channels != 6) {
                IM_Logger::share().logInfo(
                    "warning:rule want to use %d as channles count, but we only support 1,2,6; we set 2 as default",
                    channels);
                channels = 2;
            }
            p.audio.channels = channels;
        }
        if (IsAutomaticOfMask(mask, kEncAutoAbr) &&
            IntelligentParameterExtension::parameterRange(matchedRuleValue(values, QStringLiteral("BitRates"), audio),
                                                          &range)) {
            if (!isWhole(range.lower) || range.lower != range.upper) {
                IM_Logger::share().logInfo("warning:audio bitrate is not a integer");
            }
            // From kbit/s to bit/s, so 128 becomes 128,000; as with the sample rate, the lower end
            // of the range is the value.
            p.audio.bitRate = clampToInt32(std::trunc(range.lower) * 1000.0);
        }
    }

    logParameters("After fitting,", p, videoDescription, audioDescription);
    *param = p;
    return true;
}
