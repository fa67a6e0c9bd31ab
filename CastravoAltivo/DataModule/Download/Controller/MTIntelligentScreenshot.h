#pragma once

#include <QImage>
#include <QString>

#include <cstdint>

// Whether a picture (a frame taken from a video) makes a good preview: mostly dark, mostly bright
// or mostly one flat colour fails, as a yes/no answer or as a score (0 dark, 30 bright, 90 flat,
// 100 good). Every test samples the picture's bytes the same way: P = width x height, b = 4 bytes
// per pixel with alpha (RGBA) or 3 without (RGB), q = P / b, offsets below P; the step of a pattern
// comes from q / 400, and a picture with q below 400 is sampled with a step of 1. A null image
// fails (or scores 0). Thread-safe (no state).
class MTIntelligentScreenshot {
public:
    MTIntelligentScreenshot() = delete;

    static bool ScreenshotRecognitionWithImagePath(const QString& path);
    static int32_t ScoreScreenshotRecognitionWithImagePath(const QString& path);

    // The bitmap the tests read: RGBA8888 when the image has alpha, else RGB888.
    static QImage bitmapRepresentation(const QImage& image);

    static bool FilterDarkWithImageRep(const QImage& rep);
    static bool FilterHighlightWithImageRep(const QImage& rep);
    static bool FilterLowChromaticAberrationWithImageRep(const QImage& rep);
    static bool FilterLowColorRichnessWithImageRep(const QImage& rep);
    static int32_t ScoreFilterDarkWithImageRep(const QImage& rep);
    static int32_t ScoreFilterHighlightWithImageRep(const QImage& rep);
    static int32_t ScoreFilterLowChromaticAberrationWithImageRep(const QImage& rep);
    static bool ScoreFilterLowColorRichnessWithImageRep(const QImage& rep);
};
