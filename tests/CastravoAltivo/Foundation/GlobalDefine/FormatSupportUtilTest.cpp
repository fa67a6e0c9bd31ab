/*
 * Pins the lists of file extensions for each target and the functions that test one extension
 * against a target. The lists are compared whole, so a changed order fails just as a missing entry
 * does. The membership functions go through one table of accepted and refused extensions, and the
 * end of that test shows that they are not plain lookups in the lists.
 */
#include "Foundation/GlobalDefine/FormatSupportUtil.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Splits at each single space and keeps empty parts, so a doubled or trailing space in a table
// would add an empty extension to it.
QStringList words(const char* text)
{
    return QString::fromLatin1(text).split(QLatin1Char(' '));
}

TEST(FormatSupportUtil, ListsInTheirOrder)
{
    EXPECT_EQ(FormatSupportUtil::AndroidAudioSupportTypes(), words("mp3 aac ogg m4a flac m4b"));
    EXPECT_EQ(FormatSupportUtil::AndroidVideoSupportTypes(), words("mp4 3gp m4v m4p"));
    EXPECT_EQ(FormatSupportUtil::iOSAudioSupportTypes(), words("mp3 m4a m4b m4r aac wav aif"));
    EXPECT_EQ(FormatSupportUtil::iOSVideoSupportTypes(), words("mp4 3gp m4v mov m4p"));
    EXPECT_EQ(FormatSupportUtil::iTunesSupportTypes(), words("mp2 mp3 m4a wav aif aiff m4r m4b 3g2 m4v mov mp4"));
    EXPECT_EQ(FormatSupportUtil::convertAudioSupportTypes(),
              words("ac3 mka flac ogg ape mp2 wma amr mp3 aac m4a wav aif aiff m4r m4b m4p"));
    EXPECT_EQ(FormatSupportUtil::convertVideoSupportTypes(),
              words("avi flv mpg 3gp 3g2 3gpp ts tp trp m2ts mts mkv dv wmv mod asf dat f4v vob nsv rmvb divx m4v mov "
                    "mp4 webm"));
    EXPECT_EQ(FormatSupportUtil::supportArtworkTypes(), words("jpg jpeg png"));
    EXPECT_EQ(FormatSupportUtil::mediaInfoSupportTypes(),
              words("mp3 aif flac it xm s3m mod mpc ogg oga spx tta wv m4a m4r m4b m4p mp4 m4v mov"));
}

TEST(FormatSupportUtil, MembershipTestsAndTheirCaseRules)
{
    const struct {
        // One signature for each function lets a single loop run the table; capitals in a row show
        // that case is ignored there.
        std::function<bool(const QString&)> test;
        const char* yes;
        const char* no;
    } rows[] = {
        {&FormatSupportUtil::isAndroidAudioSupportType, "mp3 AAC ogg m4a FLAC m4b m4p M4P", "wav aiff mp4"},
        {&FormatSupportUtil::isAndroidVideoSupportType, "mp4 3GP m4v m4p", "mov mkv"},
        {&FormatSupportUtil::isiOSAudioSupportType, "mp3 m4a m4b m4r aac wav aif AIFF m4p", "flac ogg"},
        {&FormatSupportUtil::isiOSVideoSupportType, "mp4 3gp m4v MOV m4p", "mkv avi"},
        {&FormatSupportUtil::isCarAudioSupportType, "mp3 WAV", "m4a aac"},
        {&FormatSupportUtil::isiTunesAudioSupportType, "mp2 mp3 m4a m4b wav aif aiff M4P", "m4r flac"},
        {&FormatSupportUtil::isiTunesVideoSupportType, "3g2 3gp m4v mov mp4 MPG m4p", "mkv 3gpp"},
        // Compared as given: callers lower-case first.
        {&FormatSupportUtil::isAudiofile, "mp3 ac3 flac m4p", "MP3 Flac mp4"},
    };
    for (const auto& row : rows) {
        for (const QString& extension : words(row.yes)) {
            EXPECT_TRUE(row.test(extension)) << qPrintable(extension);
        }
        for (const QString& extension : words(row.no)) {
            EXPECT_FALSE(row.test(extension)) << qPrintable(extension);
        }
        // A null extension is refused by each function in the table.
        EXPECT_FALSE(row.test(QString()));
    }
    // The functions accept more than the lists hold: AIFF passes isiOSAudioSupportType and m4p
    // passes isAndroidAudioSupportType, yet neither is in the matching list. Replacing a function
    // by a search of its list would therefore change its answers.
    EXPECT_FALSE(FormatSupportUtil::iOSAudioSupportTypes().contains(QStringLiteral("aiff")));
    EXPECT_FALSE(FormatSupportUtil::AndroidAudioSupportTypes().contains(QStringLiteral("m4p")));
}

} // namespace
