#pragma once

#include <QString>

#include <cstdint>

// Picture and sound adjustments of one item. A zero-initialised record is not neutral (volume 0):
// start from the defaults here.
struct tagEffectData {
    static constexpr int kMaxEffectIDLength = 63;

    uint32_t volume = 100;   // percent; 100 leaves the sound unchanged
    int32_t brightness = 0;  // -100 to 100, 0 neutral
    int32_t contrast = 0;    // -100 to 100, 0 neutral
    int32_t saturation = 0;  // -100 to 100, 0 neutral
    uint32_t onlyCopied = 0; // carried along with the record; the engine does not read it
    int32_t enhance = 0;     // non-zero turns the enhancement on
    QString effectID;        // a GUID of the effect catalogue, at most 63 characters; empty for none
    int32_t deinterlace = 0; // 0 none, 1 repeat odd, 2 repeat even, 3 odd interpolate, 4 even interpolate

    bool isNeutral() const
    {
        return volume == 100 && brightness == 0 && contrast == 0 && saturation == 0 && enhance == 0 &&
               effectID.isEmpty() && deinterlace == 0;
    }
    bool operator==(const tagEffectData&) const = default;
};
