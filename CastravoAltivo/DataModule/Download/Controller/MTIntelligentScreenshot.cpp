/*
 * Judges a picture by counting dark, bright or near-average samples among its bytes and comparing
 * each count with a fixed limit. A recognition method loads the file, converts it to a bitmap of
 * known layout and runs the tests in the order dark, bright, flat, ending at the first that fails.
 * geometryOf() derives the bound and the base step from the picture's size and walk() hands out
 * the samples, so the tests differ only in start, step and condition. The yes/no and the score
 * forms draw the line at the same counts.
 */
#include "DataModule/Download/Controller/MTIntelligentScreenshot.h"

#include "Basterra/IM_Logger.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <optional>
#include <vector>

namespace {

// Channel bounds are inclusive. The three limits are the highest counts that still pass: 320 dark
// samples pass, 321 do not.
constexpr int kDarkMax = 19;
constexpr int kBrightMin = 221;
constexpr int kFlatSpread = 14;
constexpr int kDarkLimit = 320;
constexpr int kBrightLimit = 240;
constexpr int kFlatLimit = 240;
constexpr int kRichSpread = 20;
constexpr size_t kRichColours = 388;

using Sample = std::array<int, 3>;

// The sampling geometry of one bitmap.
struct Geometry {
    // Points into the QImage and owns nothing, so the image must outlive the Geometry and stay
    // unmodified; the callers hold it by const reference throughout.
    const uchar* data = nullptr;
    int64_t p = 0;    // the sampling bound, width x height
    int64_t b = 3;    // bytes per pixel
    int64_t unit = 1; // q / 400, at least 1
    int64_t q = 0;
};

// Only the two formats that bitmapRepresentation() produces are accepted. With alpha, 1920 x 1080
// gives p = 2073600, b = 4, q = 518400 and unit = 1296.
std::optional<Geometry> geometryOf(const QImage& rep)
{
    if (rep.isNull() || (rep.format() != QImage::Format_RGBA8888 && rep.format() != QImage::Format_RGB888)) {
        return std::nullopt;
    }
    Geometry g;
    g.data = rep.constBits();
    g.p = int64_t(rep.width()) * rep.height();
    g.b = rep.format() == QImage::Format_RGBA8888 ? 4 : 3;
    g.q = int64_t(int32_t(g.p) / int32_t(g.b));
    g.unit = std::max<int64_t>(1, g.q / 400);
    return g;
}

// Calls `visit` with each sample from `first` in steps of `step`; stops early when it answers false.
void walk(const Geometry& g, int64_t first, int64_t step, const std::function<bool(const Sample&)>& visit)
{
    // A step of 0 would never end the loop.
    step = std::max<int64_t>(1, step);
    for (int64_t o = first; o < g.p; o += step) {
        // The bound p is a pixel count used as a byte offset. Reading two bytes past the last
        // offset stays inside the buffer, because each pixel takes at least three bytes.
        const Sample s{g.data[o], g.data[o + 1], g.data[o + 2]};
        if (!visit(s)) {
            return;
        }
    }
}

// All three channels must be low: (19, 19, 19) is dark, (20, 0, 0) is not.
bool isDark(const Sample& s)
{
    return s[0] <= kDarkMax && s[1] <= kDarkMax && s[2] <= kDarkMax;
}

bool isBright(const Sample& s)
{
    return s[0] >= kBrightMin && s[1] >= kBrightMin && s[2] >= kBrightMin;
}

// Pattern A's step: 4 x (q / 400), or 1 for a small picture.
int64_t stepA(const Geometry& g)
{
    return g.q / 400 > 0 ? 4 * (g.q / 400) : 1;
}

// Unlike passesLimit(), this runs to the end, since the score is worked out from the full count.
int64_t countOverA(const Geometry& g, bool (*test)(const Sample&))
{
    int64_t n = 0;
    walk(g, 0, stepA(g), [&](const Sample& s) {
        n += test(s) ? 1 : 0;
        return true;
    });
    return n;
}

// For 1920 x 1080 with alpha, the walk starts at byte 648 in steps of 5184 and takes 400 samples,
// the number the sums are divided by.
Sample channelMeans(const Geometry& g)
{
    std::array<uint32_t, 3> sums{0, 0, 0};
    walk(g, g.q / 800, g.unit * g.b, [&](const Sample& s) {
        for (int c = 0; c < 3; ++c) {
            sums[size_t(c)] += uint32_t(s[size_t(c)]);
        }
        return true;
    });
    return {int(sums[0] / 400), int(sums[1] / 400), int(sums[2] / 400)};
}

// Makes two passes, as the means must be known before a sample can be compared with them. With a
// mean of 100, channel values from 86 to 114 count as flat, and all three channels must agree.
int64_t countFlat(const Geometry& g)
{
    const Sample mean = channelMeans(g);
    int64_t n = 0;
    walk(g, 0, g.unit * g.b, [&](const Sample& s) {
        bool flat = true;
        for (size_t c = 0; c < 3; ++c) {
            flat = flat && std::abs(s[c] - mean[c]) <= kFlatSpread;
        }
        n += flat ? 1 : 0;
        return true;
    });
    return n;
}

// Fails (false) at the sample after `limit` matches.
bool passesLimit(const QImage& rep, bool (*test)(const Sample&), int64_t limit, const char* log)
{
    const auto g = geometryOf(rep);
    if (!g) {
        return false;
    }
    int64_t n = 0;
    bool passed = true;
    walk(*g, 0, stepA(*g), [&](const Sample& s) {
        if (test(s)) {
            // Tested before counting, so `limit` matches are let through and the next one ends the
            // walk without reading the rest.
            if (n >= limit) {
                IM_Logger::share().logInfo("%s", log);
                passed = false;
                return false;
            }
            ++n;
        }
        return true;
    });
    return passed;
}

int32_t scoreOfCount(int64_t n, int64_t failAt, const char* log)
{
    if (n < failAt) {
        return 30;
    }
    IM_Logger::share().logInfo("%s", log);
    // The fraction is cut off, so a failing count below 800 scores 0: 350 gives 1 - 0.875 = 0.125,
    // which truncates to 0.
    return int32_t(30 * std::abs(std::trunc(1.0 - double(n) / 400.0)));
}

bool colourRichness(const QImage& rep)
{
    const auto g = geometryOf(rep);
    if (!g) {
        return false;
    }
    std::vector<Sample> colours;
    bool rich = false;
    // A sample is a new colour when it differs from every listed one by more than 20 in some channel.
    walk(*g, g->q / 400, std::max<int64_t>(1, g->q / 200) * g->b, [&](const Sample& s) {
        // With (100, 100, 100) listed, (120, 100, 100) counts as known and (121, 100, 100) is
        // added. Samples are compared with listed colours only, so the order of the walk affects
        // the list.
        const bool known = std::any_of(colours.cbegin(), colours.cend(), [&](const Sample& c) {
            return std::abs(c[0] - s[0]) <= kRichSpread && std::abs(c[1] - s[1]) <= kRichSpread &&
                   std::abs(c[2] - s[2]) <= kRichSpread;
        });
        if (known) {
            return true;
        }
        if (colours.size() >= kRichColours) {
            IM_Logger::share().logInfo("色彩丰富度");
            rich = true;
            return false;
        }
        colours.push_back(s);
        return true;
    });
    return rich;
}

} // namespace

QImage MTIntelligentScreenshot::bitmapRepresentation(const QImage& image)
{
    if (image.isNull()) {
        return QImage();
    }
    // The tests read raw bytes, so every source format, indexed or 16-bit ones included, has to be
    // brought to one byte per channel first.
    return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
}

bool MTIntelligentScreenshot::FilterDarkWithImageRep(const QImage& rep)
{
    return passesLimit(rep, isDark, kDarkLimit, "截图暗色过滤");
}

bool MTIntelligentScreenshot::FilterHighlightWithImageRep(const QImage& rep)
{
    return passesLimit(rep, isBright, kBrightLimit, "高亮过滤");
}

bool MTIntelligentScreenshot::FilterLowChromaticAberrationWithImageRep(const QImage& rep)
{
    const auto g = geometryOf(rep);
    if (!g) {
        return false;
    }
    if (countFlat(*g) > kFlatLimit) {
        IM_Logger::share().logInfo("低色差过滤");
        return false;
    }
    return true;
}

bool MTIntelligentScreenshot::FilterLowColorRichnessWithImageRep(const QImage& rep)
{
    return colourRichness(rep);
}

bool MTIntelligentScreenshot::ScoreFilterLowColorRichnessWithImageRep(const QImage& rep)
{
    return colourRichness(rep);
}

int32_t MTIntelligentScreenshot::ScoreFilterDarkWithImageRep(const QImage& rep)
{
    const auto g = geometryOf(rep);
    return g ? scoreOfCount(countOverA(*g, isDark), kDarkLimit + 1, "截图暗色过滤") : 0;
}

int32_t MTIntelligentScreenshot::ScoreFilterHighlightWithImageRep(const QImage& rep)
{
    const auto g = geometryOf(rep);
    return g ? scoreOfCount(countOverA(*g, isBright), kBrightLimit + 1, "高亮过滤") : 0;
}

int32_t MTIntelligentScreenshot::ScoreFilterLowChromaticAberrationWithImageRep(const QImage& rep)
{
    const auto g = geometryOf(rep);
    if (!g) {
        return 0;
    }
    if (countFlat(*g) < kFlatLimit + 1) {
        return 40;
    }
    IM_Logger::share().logInfo("低色差过滤");
    return 30;
}

bool MTIntelligentScreenshot::ScreenshotRecognitionWithImagePath(const QString& path)
{
    // A file that cannot be read or decoded gives a null image, which ends in a plain false.
    const QImage rep = bitmapRepresentation(QImage(path));
    if (rep.isNull()) {
        return false;
    }
    // The tests stop at the first failure, so the log names only that one.
    if (!FilterDarkWithImageRep(rep) || !FilterHighlightWithImageRep(rep) ||
        !FilterLowChromaticAberrationWithImageRep(rep)) {
        return false;
    }
    IM_Logger::share().logInfo("截图有效");
    return true;
}

int32_t MTIntelligentScreenshot::ScoreScreenshotRecognitionWithImagePath(const QString& path)
{
    const QImage rep = bitmapRepresentation(QImage(path));
    if (rep.isNull()) {
        return 0;
    }
    const int32_t dark = ScoreFilterDarkWithImageRep(rep);
    IM_Logger::share().logInfo("score %d", int(dark));
    // A score under 30 means the dark test failed, and the later tests are not run.
    if (dark < 30) {
        return dark;
    }
    const int32_t bright = ScoreFilterHighlightWithImageRep(rep);
    if (bright < 30) {
        return dark + bright;
    }
    const int32_t flat = ScoreFilterLowChromaticAberrationWithImageRep(rep);
    // With 30 each for dark and bright, a flat score of 40 gives 100 and one of 30 gives 90.
    return flat >= 40 ? 100 : dark + bright + flat;
}
