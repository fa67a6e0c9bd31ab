/*
 * Decodes the sound of small clips into a plot of one loudness byte per hundredth of a second and
 * checks the bytes returned for time ranges. A plot gives nothing until start() has run its worker
 * and isReady() turns true; after that a range from a to b seconds gives about (b - a) * 100
 * bytes. Destroying a plot ends its worker.
 */
#include "support/LumivarFixtures.h"

#include "Lumivar/IM_WaveformPlot.h"

#include "Questrel/IM_MediaItem.h"

#include "support/MediaFixtures.h"
#include "support/TestWait.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// One second of silence, then one second of a loud tone.
QString silenceThenTone()
{
    // The backslashes keep ffmpeg from taking the commas inside the expression as separators
    // between filters.
    return MediaFixtures::madeWithFfmpeg(
        QStringLiteral("lumivar-silence-tone.m4a"),
        {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
         QStringLiteral("lavfi"), QStringLiteral("-i"),
         QStringLiteral("aevalsrc='if(lt(t\\,1)\\,0\\,0.8*sin(2*PI*440*t))':s=44100:d=2"), QStringLiteral("-c:a"),
         QStringLiteral("aac")});
}

// The cast matters where char is signed: a byte of 200 would otherwise count as -56. Empty input
// gives 0 here and 255 in lowestOf, values that would pass the checks below, so the size is
// asserted first.
uint8_t peakOf(const QByteArray& bytes)
{
    uint8_t peak = 0;
    for (const char byte : bytes) {
        peak = std::max(peak, uint8_t(byte));
    }
    return peak;
}

uint8_t lowestOf(const QByteArray& bytes)
{
    uint8_t low = 255;
    for (const char byte : bytes) {
        low = std::min(low, uint8_t(byte));
    }
    return low;
}

} // namespace

TEST(IM_WaveformPlotTest, SilenceThenToneGivesLowThenHighBytesInRanges)
{
    const QString file = silenceThenTone();
    ASSERT_FALSE(file.isEmpty());
    IM_WaveformPlot plot(LumivarFixtures::probed(file));
    EXPECT_TRUE(plot.getAudioSampleData(0.0, 2.0).isEmpty()); // nothing before it has decoded
    plot.start();
    ASSERT_TRUE(TestWait::until([&] { return plot.isReady(); }, 60000));

    // The encoder's delay smears the edge a little: look away from it.
    const QByteArray silence = plot.getAudioSampleData(0.0, 0.9);
    ASSERT_EQ(silence.size(), 90);
    EXPECT_LT(peakOf(silence), 8);
    const QByteArray tone = plot.getAudioSampleData(1.2, 1.9);
    ASSERT_EQ(tone.size(), 70);
    EXPECT_GT(lowestOf(tone), 150);

    // A range across the edge is whole; an empty or reversed one gives no bytes.
    EXPECT_EQ(plot.getAudioSampleData(0.5, 1.5).size(), 100);
    EXPECT_EQ(plot.getAudioSampleData(1.5, 1.5).size(), 0);
    EXPECT_EQ(plot.getAudioSampleData(1.9, 0.5).size(), 0);
    // Beyond the end the range is cut at the last byte.
    const QByteArray tail = plot.getAudioSampleData(1.9, 60.0);
    // About 0.1 s is left, some 10 bytes; the encoder's padding can change that a little.
    EXPECT_GE(tail.size(), 5);
    EXPECT_LE(tail.size(), 20);
}

TEST(IM_WaveformPlotTest, FileWithoutSoundStaysEmptyAndDestroyingARunningPlotJoins)
{
    const QString silent = LumivarFixtures::indexedSilentClip();
    ASSERT_FALSE(silent.isEmpty());
    {
        IM_WaveformPlot plot(LumivarFixtures::probed(silent));
        plot.start();
        // Gives the worker time to find that there is no sound; the plot must still not be ready.
        TestWait::until([] { return false; }, 300);
        EXPECT_FALSE(plot.isReady());
        EXPECT_TRUE(plot.getAudioSampleData(0.0, 1.0).isEmpty());
    }
    const QString file = LumivarFixtures::indexedClip();
    for (int i = 0; i < 3; ++i) {
        IM_WaveformPlot plot(LumivarFixtures::probed(file));
        plot.start(); // destroyed at once: the worker is cancelled and joined
    }
}
