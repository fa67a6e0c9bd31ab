#pragma once

// Sound files made at test time with the ffmpeg tool, and frames taken from a source in order.

#include "ComSupport/ICaptureStreamEx.h"

#include <cstdint>
#include <string>
#include <vector>

// A fresh folder under the temporary folder.
std::string makeTempFolder();

// A WAV of a sine of `frequency` Hz lasting `seconds`, at `rate` Hz with `channels`: its path, or ""
// when ffmpeg fails.
std::string makeSineWav(const std::string& folder, double frequency, double seconds, int rate, int channels);

// The next `count` frames of `source` as 16-bit samples, one vector per frame, waiting (real time,
// at most 10 s in all) for each; fewer when the time runs out.
std::vector<std::vector<int16_t>> takeFrames(ICaptureStreamEx* source, int count);
