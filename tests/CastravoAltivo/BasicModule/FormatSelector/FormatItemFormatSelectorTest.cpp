/*
 * Checks the texts and flags the format selector derives from a format, and the conversion between
 * QColor and CGCColor. Display names are tested on formats from the shared catalogue, because they
 * depend on the categories around a format; channel texts and flags use items built by hand from
 * FormatItemData. The colour test converts there and back and then tries values that have no valid
 * counterpart.
 */
#include "BasicModule/FormatSelector/FormatItem+FormatSelector.h"
#include "Foundation/CocoaAdditions/NSColor+CGCColor.h"

#include "Velmora/EncFormatMgr.h"
#include "Velmora/FormatCategory.h"
#include "Velmora/FormatItem.h"

#include "FormatSelectorTestSupport.h"

#include <gtest/gtest.h>

using namespace FormatItemFormatSelector;

TEST(FormatItemFormatSelectorTest, DisplayNameFollowsTheTopCategory)
{
    EncFormatMgr* formats = FormatSelectorTestSupport::formats();
    ASSERT_TRUE(formats && formats->isLoaded());
    const struct {
        int32_t iD;
        const char* name;
    } rows[] = {
        {47, "MP4"},          // video, same as source: the sub-category alone
        {48, "MP4-4K Video"}, // video: sub-category and format
        {600, "YouTube"},     // web: the sub-category
        {212, "WAV-Lossless Quality"},
        {201, "MP3-High Quality"},
        {300, "iPhone 16 Series"}, // device: the format's own title
    };
    for (const auto& row : rows) {
        const auto format = formats->formatItemForID(row.iD);
        ASSERT_TRUE(format) << row.iD;
        EXPECT_EQ(displayName(*format), QString::fromUtf8(row.name)) << row.iD;
    }
    // Without a category, or with one that belongs to no larger group, there is no rule to choose
    // a prefix by, so the format's own title is used.
    FormatCategory orphanCategory(900, QStringLiteral("Loose"), QString(), nullptr);
    FormatItemData data;
    data.title = QStringLiteral("Alone");
    EXPECT_EQ(displayName(FormatItem(data, nullptr, nullptr)), QStringLiteral("Alone"));
    EXPECT_EQ(displayName(FormatItem(data, nullptr, &orphanCategory)), QStringLiteral("Alone"));
}

TEST(FormatItemFormatSelectorTest, ChannelTextsAndFlags)
{
    const struct {
        int channel;
        const char* text;
    } rows[] = {{1, "Mono"}, {2, "Stereo"}, {6, "5.1 Surround"}, {4, "Unknow"}, {0, "Unknow"}};
    // Only 1, 2 and 6 have a text of their own; other counts such as 4 or 0 give "Unknow", which
    // is matched letter for letter.
    for (const auto& row : rows) {
        FormatItemData data;
        data.channel = row.channel;
        EXPECT_EQ(defaultChannel(FormatItem(data, nullptr, nullptr)), QString::fromUtf8(row.text)) << row.channel;
    }
    FormatItemData audio;
    audio.hasVideo = false;
    audio.audioBitrate = 192;
    audio.lossless = true;
    const FormatItem item(audio, nullptr, nullptr);
    EXPECT_TRUE(hasDisableVideo(item));
    // Without video, the bit rate reported is the audio one, 192.
    EXPECT_EQ(defaultBitRate(item), 192);
    EXPECT_TRUE(isLossless(item));
    EXPECT_FALSE(isSameAsSource(item));
    EXPECT_FALSE(isOpen4K(item));
    // Default data counts as having video, so audio-only formats have to say so explicitly.
    EXPECT_FALSE(hasDisableVideo(FormatItem(FormatItemData{}, nullptr, nullptr)));
}

TEST(FormatItemFormatSelectorTest, LegalRiskAsksTheCatalogue)
{
    EncFormatMgr* formats = FormatSelectorTestSupport::formats();
    ASSERT_TRUE(formats);
    // This machine's catalogue marks no encoder as a risk.
    EXPECT_FALSE(exitLegalRisk(*formats->formatItemForID(47)));
}

TEST(NSColorCGCColorTest, RoundTrips)
{
    using namespace NSColorCGCColor;
    const auto grey = CGColor(QColor::fromRgbF(0.5f, 0.5f, 0.5f, 0.25f), CGCColor::Space::Gray);
    ASSERT_TRUE(grey);
    EXPECT_EQ(grey->space, CGCColor::Space::Gray);
    // Gray carries two components, the level and then the alpha, where RGB carries four.
    ASSERT_EQ(grey->components.size(), 2);
    // Compared with a tolerance because QColor stores its channels as integers, so 0.5 does not
    // come back exactly.
    EXPECT_NEAR(grey->components[0], 0.5, 1e-3);
    EXPECT_NEAR(grey->components[1], 0.25, 1e-3);
    EXPECT_EQ(colorWithCGColor(grey).rgba(), QColor::fromRgbF(0.5f, 0.5f, 0.5f, 0.25f).rgba());

    const QColor theme(0x56, 0x52, 0x53, 200);
    const auto rgb = CGColor(theme);
    ASSERT_TRUE(rgb);
    EXPECT_EQ(rgb->components.size(), 4);
    // The alpha of 200 has to survive as well, which rgba() includes in the comparison.
    EXPECT_EQ(colorWithCGColor(rgb).rgba(), theme.rgba());

    // An invalid colour converts to no value, and no value converts back to an invalid colour.
    EXPECT_FALSE(CGColor(QColor()));
    EXPECT_FALSE(colorWithCGColor(std::nullopt).isValid());
    // Two components are too few for RGB, so the result is an invalid colour and not one with
    // made-up channels.
    EXPECT_FALSE(colorWithCGColor(CGCColor{CGCColor::Space::RGB, {1.0, 0.0}}).isValid());
}
