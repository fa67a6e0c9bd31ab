/*
 * Checks the path from a rule text to a changed encode setting. Small tests cover the pieces:
 * range texts, condition texts and the choice of the first rule whose conditions hold. The fit
 * tests write a plist of made-up rules under the test home, build a media item per case, run the
 * automatic adjustment with a bit mask and compare the settings before and after. The last two
 * tests use the standard rules instead, holding their values against the catalogue's codec and
 * container limits and fitting one Full HD source. Tests that need the catalogue stop early if the
 * format manager is null.
 */
#include "DataModule/Converter/Model/External/ParameterRules.h"

#include "ConverterTestSupport.h"

#include "DataModule/Converter/Model/External/EncodeParamWrapper.h"
#include "DataModule/Converter/Model/External/IM_MediaItem+Extended.h"
#include "DataModule/Converter/Model/External/IntelligentParameterExtension.h"
#include "DataModule/Converter/Model/External/ParameterRuleCondition.h"

#include "Platform/PropertyList.h"

#include "Questrel/IM_MediaItem.h"
#include "Questrel/QVFourCC.h"
#include "Velmora/EncFormatMgr.h"
#include "Velmora/FormatCatalogue.h"
#include "Velmora/FormatItem.h"

#include "support/TestHome.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>

using namespace ConverterTestSupport;

namespace {

// Builds a list as a plist holds it, one QString per text. The order written is kept, which
// matters because the matcher takes the first rule that holds.
QVariantList strings(std::initializer_list<const char*> texts)
{
    QVariantList list;
    for (const char* text : texts) {
        list.append(QString::fromUtf8(text));
    }
    return list;
}

// Rules by format: MP4 the Part's fits, MKV a square area, MOV a wide one for the rounding, M4V the
// control table, AVI a format whose rules give no bit rate at all.
QString writeRuleFixture()
{
    // A rule text is zero or more conditions and then a value, parted by semicolons. For a
    // 1920×1080 source the first resolution rule fails, since 1920 is not below 100, so
    // {640,1280}*{360,720} applies and caps the picture at 1280×720. The frame rate range {10,24}
    // pulls 25 down to 24. A bit rate can be a base to scale from, as in 2000 kbit/s for 1280×720
    // at 25 fps.
    const QVariantMap fit{
        {QStringLiteral("Video"),
         QVariantMap{{QStringLiteral("FrameRates"), strings({"{10,24}"})},
                     {QStringLiteral("Resolutions"), strings({"width < 100;{0,10}*{0,10}", "{640,1280}*{360,720}"})},
                     {QStringLiteral("BitRates"), strings({"2000 of 1280*720*25"})}}},
        {QStringLiteral("Audio"),
         QVariantMap{{QStringLiteral("SampleRates"), strings({"samplerate > 44100;44100", "32000"})},
                     {QStringLiteral("Channels"), strings({"{4}"})},
                     {QStringLiteral("BitRates"), strings({"channel == 2;128", "64"})}}}};
    const QVariantMap square{
        {QStringLiteral("Video"), QVariantMap{{QStringLiteral("Resolutions"), strings({"{0,720}*{0,480}"})}}}};
    const QVariantMap wide{
        {QStringLiteral("Video"), QVariantMap{{QStringLiteral("Resolutions"), strings({"{16,4096}*{16,2304}"})}}}};
    // There is no BitRates list, so an automatic bit rate for M4V has to come from the control
    // table below.
    const QVariantMap table{
        {QStringLiteral("Video"), QVariantMap{{QStringLiteral("FrameRates"), strings({"{1,120}"})}}}};
    const QVariantMap none{
        {QStringLiteral("Audio"), QVariantMap{{QStringLiteral("Channels"), strings({"1"})}}},
        {QStringLiteral("Video"), QVariantMap{{QStringLiteral("FrameRates"), strings({"{1,120}"})}}}};
    // Two lookups lead to a rule set: file format to rule name, then rule name to set. WMV points
    // at a name that has no set, which a later test relies on. In the control table "bad entry" is
    // a row that must be passed over, and the 30 fps row with its 9999 would show at once in the
    // result if it were picked over the closer 25 fps base.
    const QVariantMap rules{
        {QStringLiteral("RuleKeyOfFileFormat"), QVariantMap{{QStringLiteral("MP4"), QStringLiteral("Fit")},
                                                            {QStringLiteral("MKV"), QStringLiteral("Square")},
                                                            {QStringLiteral("MOV"), QStringLiteral("Wide")},
                                                            {QStringLiteral("M4V"), QStringLiteral("Table")},
                                                            {QStringLiteral("AVI"), QStringLiteral("None")},
                                                            {QStringLiteral("WMV"), QStringLiteral("Missing")}}},
        {QStringLiteral("Rules"), QVariantMap{{QStringLiteral("Fit"), fit},
                                              {QStringLiteral("Square"), square},
                                              {QStringLiteral("Wide"), wide},
                                              {QStringLiteral("Table"), table},
                                              {QStringLiteral("None"), none}}},
        {QStringLiteral("BitrateControlTable"),
         QVariantMap{{QStringLiteral("FourCCTable"), QVariantMap{{QStringLiteral("H264"), QStringLiteral("h264")}}},
                     {QStringLiteral("ResolutionTable"),
                      QVariantMap{{QStringLiteral("h264"), strings({"640*360*25;800", "bad entry", "1280*720*25;2000",
                                                                    "1280*720*30;9999"})}}}}}};
    const QString path = TestHome::path() + QStringLiteral("/rules/ParamterRules_Test.plist");
    TestHome::writeFile(path, PropertyList::toData(rules, PropertyList::Format::Xml));
    return path;
}

// A probed-looking source: 1920×1080 at 25 fps, 3 Mbit/s, 48 kHz stereo at 192 kbit/s.
std::shared_ptr<IM_MediaItem> sourceItem(int32_t formatId, int32_t width = 1920, int32_t height = 1080)
{
    // The frame rate and the two bit rates are the source's own figures, which the bit rate
    // fallback and the shipped-rules test expect to see again in the settings.
    const auto program = sourceProgram(width, height, 25, 3000000, 192000);
    auto item = std::make_shared<IM_MediaItem>(program, nullptr);
    item->setIDOfSelectedAudioStream(1);
    item->mediaInfo()->audioSampleRate = 48000;
    item->mediaInfo()->audioChannels = 2;
    item->setFormatId(formatId);
    // The format's defaults go in first because the size and frame rate set below have to win over
    // them. An ID without a catalogue entry skips this step.
    if (const auto format = formats()->formatItemForID(formatId)) {
        format->getDefaultSettings(item->encodeParam());
    }
    // The picture as a row shows it before any fit; the sound keeps the format's values.
    item->encodeParam()->video.width = width;
    item->encodeParam()->video.height = height;
    item->encodeParam()->video.frameRate = 25;
    return item;
}

} // namespace

TEST(ParameterRules, RangeTexts)
{
    struct Case {
        const char* text;
        // No value means that the text must be refused.
        std::optional<ParameterRange> range;
    };
    // A brace includes its bound and a parenthesis leaves it out. Bounds given in falling order
    // are swapped, and the flags move with their numbers: in "(8,2}" the parenthesis belongs to 8,
    // so the result runs from 2 included to 8 excluded. A lone number is a range of one value and
    // may have spaces around it, yet a space inside the braces, a minus sign or a third number
    // makes the text unreadable.
    const Case cases[] = {
        {"{10,1}", ParameterRange{1, 10, 1, 1}},
        {"(1,10}", ParameterRange{1, 10, 0, 1}},
        {"{2,8)", ParameterRange{2, 8, 1, 0}},
        {"(8,2}", ParameterRange{2, 8, 1, 0}},
        {" 48000 ", ParameterRange{48000, 48000, 1, 1}},
        {"{23.976,60}", ParameterRange{23.976, 60, 1, 1}},
        {"1,2,3", std::nullopt},
        {"-5", std::nullopt},
        {"{1, 30}", std::nullopt},
        {"", std::nullopt},
        {"2000 of 1280*720*25", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ParameterRange range;
        // An assert, so that the bounds below are not compared after a wrong verdict on the text.
        ASSERT_EQ(IntelligentParameterExtension::parameterRange(QString::fromUtf8(c.text), &range),
                  c.range.has_value());
        if (c.range) {
            EXPECT_DOUBLE_EQ(range.lower, c.range->lower);
            EXPECT_DOUBLE_EQ(range.upper, c.range->upper);
            EXPECT_EQ(range.lowerInclusive, c.range->lowerInclusive);
            EXPECT_EQ(range.upperInclusive, c.range->upperInclusive);
        }
    }
    // Even a readable text fails when there is nowhere to put the range.
    EXPECT_FALSE(IntelligentParameterExtension::parameterRange(QStringLiteral("5"), nullptr));
}

TEST(ParameterRules, Conditions)
{
    tagEncodeParamEx param;
    param.video.width = 1920;
    param.video.height = 1080;
    // A fractional rate, so that the case asking for at least 29.97 and less than 30 fails if
    // values are cut to whole numbers.
    param.video.frameRate = 29.97;
    param.video.bitRate = 4000000;
    param.audio.channels = 2;
    param.audio.sampleRate = 48000;
    param.audio.bitRate = 128000;
    const EncodeParamWrapper values(&param);
    // Three outcomes are told apart: true, false, and no value for a text that cannot be
    // evaluated. The readable cases cover the accepted spellings: words or symbols for the logic,
    // = beside ==, <> beside !=, =< and => beside the usual order, and a number to the left of the
    // key. Unknown keys or operators, missing operands, an open parenthesis and leftover text give
    // no value.
    const std::pair<const char*, std::optional<bool>> cases[] = {
        {"width > 1000", true},
        {"width > 1000 AND height < 500", false},
        {"width > 1000 && height < 500 || channel == 2", true},
        {"width > 1000 and (height < 500 or channel = 2)", true},
        {"NOT (width == 1920)", false},
        {"!(channel != 2)", true},
        {"height <> 1080 OR samplerate =< 48000", true},
        {"framerate >= 29.97 AND framerate < 30", true},
        {"videobitrate => 4000000 AND audiobitrate <= 128000", true},
        {"-1 < channel", true},
        {"width >", std::nullopt},
        {"bogus > 1", std::nullopt},
        {"width > 1 AND", std::nullopt},
        {"(width > 1", std::nullopt},
        {"width 5", std::nullopt},
        {"width > 1 height", std::nullopt},
        {"width ~ 3", std::nullopt},
        {"", std::nullopt},
        // A fault on the side that would not matter is still a fault.
        {"width > 1 OR bogus > 2", std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        // Declared inside the loop so that a message from one case cannot make the next one look
        // faulty.
        QString error;
        EXPECT_EQ(ParameterRuleCondition::evaluate(QString::fromUtf8(text), values, &error), expected) << text;
        // The error text must be filled exactly when there is no result, which lets a caller tell
        // a false condition from a broken one.
        EXPECT_EQ(error.isEmpty(), expected.has_value()) << text << " " << qPrintable(error);
    }
    // A wrapper built without settings reads as zero instead of failing.
    EXPECT_EQ(EncodeParamWrapper().valueForKey(QStringLiteral("width")), 0.0);
}

TEST(ParameterRules, MatcherSkipsFailingAndUnreadableConditions)
{
    // The rule set is passed in by hand below, so matching has to work although no rules come from
    // this path.
    ParameterRules rules(QStringLiteral("/nonexistent/rules.plist"));
    tagEncodeParamEx param;
    param.video.width = 1920;
    const EncodeParamWrapper values(&param);
    // With a width of 1920 the resolutions are tried from the front: the empty text is passed
    // over, "width ~ 3" cannot be read, and 1920 > 4000 is false. The fourth entry has two
    // conditions and both hold, so its value wins, and the unconditional {0,10}*{0,10} behind it
    // is not reached.
    const QVariantMap set{
        {QStringLiteral("Resolutions"), strings({"", "width ~ 3;{1,2}*{1,2}", "width > 4000;{3,4}*{3,4}",
                                                 "width > 1000;height < 99999;{640,1280}*{360,720}", "{0,10}*{0,10}"})},
        {QStringLiteral("FrameRates"), strings({"width < 10;{1,2}", "{10,30}"})}};
    EXPECT_EQ(rules.matchedRuleValue(values, QStringLiteral("Resolutions"), set),
              QStringLiteral("{640,1280}*{360,720}"));
    EXPECT_EQ(rules.matchedRuleValue(values, QStringLiteral("FrameRates"), set), QStringLiteral("{10,30}"));
    // A parameter that the set lacks gives an empty text, and so does an empty parameter name
    // below.
    EXPECT_TRUE(rules.matchedRuleValue(values, QStringLiteral("BitRates"), set).isEmpty());
    EXPECT_TRUE(rules.matchedRuleValue(values, QString(), set).isEmpty());
}

TEST(ParameterRules, FitsFollowTheRules)
{
    ASSERT_TRUE(formats());
    ParameterRules rules(writeRuleFixture());
    struct Case {
        int32_t formatId;
        int32_t width, height;
        // Picks the settings that the adjustment may change.
        uint32_t mask;
        std::function<void(const tagEncodeParamEx&)> check;
    };
    // Sizes shrink with their shape kept: 1000×1000 into at most 720×480 is held by the height and
    // gives 480×480. The MOV cases fix the rounding to multiples of four, nearest first and ties
    // downwards: 1917 goes to 1916, 1919 to 1920, while 1918 and 1082 lie halfway and go down to
    // 1916 and 1080.
    const Case cases[] = {
        {kMP4FormatId, 1920, 1080, kEncAutoSize,
         [](const tagEncodeParamEx& p) { EXPECT_EQ(QSize(p.video.width, p.video.height), QSize(1280, 720)); }},
        {kMKVFormatId, 1000, 1000, kEncAutoSize,
         [](const tagEncodeParamEx& p) { EXPECT_EQ(QSize(p.video.width, p.video.height), QSize(480, 480)); }},
        {kMOVFormatId, 1918, 1080, kEncAutoSize, [](const tagEncodeParamEx& p) { EXPECT_EQ(p.video.width, 1916); }},
        {kMOVFormatId, 1917, 1080, kEncAutoSize, [](const tagEncodeParamEx& p) { EXPECT_EQ(p.video.width, 1916); }},
        {kMOVFormatId, 1919, 1082, kEncAutoSize,
         [](const tagEncodeParamEx& p) { EXPECT_EQ(QSize(p.video.width, p.video.height), QSize(1920, 1080)); }},
        // 2000 kbit/s at 1280×720, 25 fps, scaled to the source's 1920×1080 at 25 fps.
        {kMP4FormatId, 1920, 1080, kEncAutoVbr | kEncAutoSize | kEncAutoFrameRate,
         [](const tagEncodeParamEx& p) {
             EXPECT_EQ(p.video.frameRate, 24.0);
             // The bit rate follows the fitted picture, so size and frame rate must be settled
             // before it: 2000000 × 24 / 25 is 1920000. In the next case the mask leaves both
             // alone, and 1920×1080 at 25 fps has 2.25 times the base's pixels, hence 4500000.
             EXPECT_EQ(p.video.bitRate, int(2000000 * (1280.0 * 720 * 24) / (1280.0 * 720 * 25)));
         }},
        {kMP4FormatId, 1920, 1080, kEncAutoVbr, [](const tagEncodeParamEx& p) { EXPECT_EQ(p.video.bitRate, 4500000); }},
        // The control table's nearest base (1280×720 at 25 fps) scaled the same way.
        {kM4VFormatId, 1920, 1080, kEncAutoVbr, [](const tagEncodeParamEx& p) { EXPECT_EQ(p.video.bitRate, 4500000); }},
        // No rule, no table entry: the source's own rate.
        {kAVIFormatId, 1920, 1080, kEncAutoVbr, [](const tagEncodeParamEx& p) { EXPECT_EQ(p.video.bitRate, 3000000); }},
        {kMP4FormatId, 1920, 1080, kEncAutoSampleRate | kEncAutoChannels | kEncAutoAbr,
         [](const tagEncodeParamEx& p) {
             // The condition samplerate > 44100 holds, so its value is taken before the
             // unconditional 32000 is reached.
             EXPECT_EQ(p.audio.sampleRate, 44100);
             EXPECT_EQ(p.audio.channels, 2); // {4} is no layout the encoders take
             // Rules give kbit/s and the setting holds bit/s, so 128 becomes 128000. The plain 64
             // would apply if the channel count were not 2.
             EXPECT_EQ(p.audio.bitRate, 128000);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.formatId << " " << c.width << "x" << c.height << " mask " << c.mask);
        auto item = sourceItem(c.formatId, c.width, c.height);
        // A copy, because the adjustment writes into the item's own struct.
        const tagEncodeParamEx before = *item->encodeParam();
        MediaItemExtended::autoAdjustEncodeParam(*item, c.mask, rules);
        const tagEncodeParamEx& after = *item->encodeParam();
        c.check(after);
        // Fields outside the mask keep the item's values.
        if (!(c.mask & kEncAutoAbr)) {
            // Comparing the whole audio part works because the cases that ask for sample rate or
            // channels also ask for the audio bit rate. A case with one of those bits but without
            // kEncAutoAbr would need a finer check.
            EXPECT_EQ(after.audio, before.audio);
        }
        if (!(c.mask & kEncAutoSize)) {
            EXPECT_EQ(after.video.width, before.video.width);
        }
    }
}

TEST(ParameterRules, FormatsWithoutRulesAndAMissingFileChangeNothing)
{
    ASSERT_TRUE(formats());
    ParameterRules fixture(writeRuleFixture());
    ParameterRules missing(TestHome::path() + QStringLiteral("/rules/none.plist"));
    // The cases break the chain from format to rule set at different links, and the whole settings
    // struct must come out as it went in.
    const std::pair<ParameterRules*, int32_t> cases[] = {
        {&missing, kMP4FormatId},     // no file
        {&fixture, kWMVFormatId},     // a rule name without rules
        {&fixture, kAppleTV2FormatId} // no rule name
    };
    for (const auto& [rules, formatId] : cases) {
        auto item = sourceItem(formatId);
        const tagEncodeParamEx before = *item->encodeParam();
        MediaItemExtended::autoAdjustEncodeParam(*item, 126, *rules);
        EXPECT_EQ(*item->encodeParam(), before) << formatId;
    }
    // The absent file shows as a failed load, while the fit above still ran and left its item
    // alone.
    EXPECT_FALSE(missing.load());
}

TEST(ParameterRules, ShippedRulesNameCatalogueFormatsWithinTheEncodersLimits)
{
    EncFormatMgr* manager = formats();
    ASSERT_TRUE(manager);
    ParameterRules& rules = ParameterRules::standard();
    ASSERT_TRUE(rules.load());
    const QVariantMap all = rules.rules();
    const QVariantMap keys = all.value(QStringLiteral("RuleKeyOfFileFormat")).toMap();
    const QVariantMap sets = all.value(QStringLiteral("Rules")).toMap();
    ASSERT_FALSE(keys.isEmpty());
    // The loop further down visits just the keys that are present, so a dropped one has to be
    // caught here.
    for (const QString& key : {QStringLiteral("MP4"), QStringLiteral("MKV"), QStringLiteral("WebM"),
                               QStringLiteral("MP3"), QStringLiteral("WAV")}) {
        EXPECT_TRUE(keys.contains(key)) << qPrintable(key);
    }
    const auto catalogue = manager->catalogue();
    for (auto it = keys.begin(); it != keys.end(); ++it) {
        SCOPED_TRACE(qPrintable(it.key()));
        ASSERT_TRUE(sets.contains(it.value().toString())) << qPrintable(it.value().toString());
        // An absent key gives an empty map, and further down an empty list, so a set without a
        // Video part simply skips the video loops.
        const QVariantMap set = sets.value(it.value().toString()).toMap();
        const QVariantMap video = set.value(QStringLiteral("Video")).toMap();
        const QVariantMap audio = set.value(QStringLiteral("Audio")).toMap();
        int named = 0;
        for (const auto& format : catalogue->items()) {
            // A rule key is matched against the formal title, or against the plain title where
            // that is empty. More than one format may carry the same name, so the search goes on
            // after a hit and holds them all to the limits.
            const QString ruleKey = format->formalTitle().isEmpty() ? format->title() : format->formalTitle();
            if (ruleKey != it.key()) {
                continue;
            }
            ++named;
            // Every value any rule string can give must be one the format's default encoders take.
            const FormatCodecInfo* v = catalogue->codec(format->data().videoFourCC);
            const FormatCodecInfo* a = catalogue->codec(format->data().audioFourCC);
            for (const QVariant& rule : video.value(QStringLiteral("Resolutions")).toList()) {
                // The last semicolon section is the value without its conditions: "width <
                // 100;{0,10}*{0,10}" leaves "{0,10}*{0,10}", which splits into a width range and a
                // height range.
                const QStringList area = rule.toString().section(QLatin1Char(';'), -1).split(QLatin1Char('*'));
                ParameterRange w;
                ParameterRange h;
                ASSERT_TRUE(area.size() == 2 && IntelligentParameterExtension::parameterRange(area.at(0), &w) &&
                            IntelligentParameterExtension::parameterRange(area.at(1), &h));
                // A format without a video codec entry, or with a zero maxWidth, has no size limit
                // to check against.
                if (v && v->maxWidth) {
                    EXPECT_LE(w.upper, v->maxWidth);
                    EXPECT_LE(h.upper, v->maxHeight);
                }
            }
            for (const QVariant& rule : video.value(QStringLiteral("FrameRates")).toList()) {
                ParameterRange r;
                ASSERT_TRUE(IntelligentParameterExtension::parameterRange(rule.toString().section(';', -1), &r));
                EXPECT_GT(r.lower, 0);
                if (format->maxFps() > 0) {
                    // The small allowance keeps rounding in a fractional rate from failing the
                    // check.
                    EXPECT_LE(r.upper, format->maxFps() + 0.01);
                }
            }
            // The sound checks below read this codec without testing it again.
            ASSERT_TRUE(a);
            for (const QVariant& rule : audio.value(QStringLiteral("SampleRates")).toList()) {
                ParameterRange r;
                ASSERT_TRUE(IntelligentParameterExtension::parameterRange(rule.toString().section(';', -1), &r));
                const FormatContainerInfo* container = catalogue->container(format->container());
                ASSERT_TRUE(container);
                const QList<int> containerRates = container->codecSampleRates.value(a->fourCC);
                // A single number such as 48000 parses to equal bounds, so looking at the lower
                // one is enough for it. The codec's list must hold the rate, while the container's
                // two lists restrict it just when they are not empty.
                EXPECT_TRUE(a->sampleRates.contains(int(r.lower)) &&
                            (container->sampleRates.isEmpty() || container->sampleRates.contains(int(r.lower))) &&
                            (containerRates.isEmpty() || containerRates.contains(int(r.lower))))
                    << r.lower;
            }
            for (const QVariant& rule : audio.value(QStringLiteral("Channels")).toList()) {
                ParameterRange r;
                ASSERT_TRUE(IntelligentParameterExtension::parameterRange(rule.toString().section(';', -1), &r));
                const FormatContainerInfo* container = catalogue->container(format->container());
                // A zero maximum counts as none stated, with 8 used for the codec. The container
                // can then narrow it: a codec limit of 6 and a container limit of 2 leave 2.
                int channels = a->maxChannels ? a->maxChannels : 8;
                if (container && container->maxChannels) {
                    channels = std::min(channels, container->maxChannels);
                }
                EXPECT_LE(r.lower, channels);
            }
            for (const QVariant& rule : audio.value(QStringLiteral("BitRates")).toList()) {
                ParameterRange r;
                ASSERT_TRUE(IntelligentParameterExtension::parameterRange(rule.toString().section(';', -1), &r));
                ASSERT_FALSE(a->audioBitrates.isEmpty());
                // The rate has to lie between the lowest and highest listed ones, not be one of
                // them. The assert before this is needed because min_element on an empty list
                // returns the end, which must not be dereferenced.
                EXPECT_GE(r.lower, *std::min_element(a->audioBitrates.begin(), a->audioBitrates.end()));
                EXPECT_LE(r.lower, *std::max_element(a->audioBitrates.begin(), a->audioBitrates.end()));
            }
        }
        // A count of zero means that the limit checks above never ran for this key, so a misspelt
        // key would otherwise pass unnoticed.
        EXPECT_GT(named, 0) << "no catalogue format has this rule key";
    }
}

TEST(ParameterRules, ShippedRulesFitAFullHDSourceForMP4)
{
    ASSERT_TRUE(formats());
    auto item = sourceItem(kMP4FormatId);
    // No rules are passed, so the function's default applies instead of the fixture's 1280×720
    // cap.
    MediaItemExtended::autoAdjustEncodeParam(*item, 126);
    const tagEncodeParamEx& p = *item->encodeParam();
    // These are the source's own figures, so the fit must neither shrink the picture nor lower its
    // rates.
    EXPECT_EQ(QSize(p.video.width, p.video.height), QSize(1920, 1080));
    EXPECT_EQ(p.video.frameRate, 25.0);
    EXPECT_EQ(p.video.bitRate, 3000000);
    EXPECT_EQ(p.audio.sampleRate, 48000);
    EXPECT_EQ(p.audio.channels, 2);
    EXPECT_EQ(p.audio.bitRate, 192000);
}
