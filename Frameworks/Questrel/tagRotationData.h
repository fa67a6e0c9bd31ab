#pragma once

#include <cstdint>

// The player's rotation and flip of an item's picture. All zero leaves the picture as it is.
struct tagRotationData {
    uint32_t quarterTurns = 0;  // clockwise quarter turns, 0 to 3
    int32_t horizontalFlip = 0; // 0 or 1
    uint8_t verticalFlip = 0;   // 0 or 1

    bool isIdentity() const { return quarterTurns % 4 == 0 && horizontalFlip == 0 && verticalFlip == 0; }
    bool operator==(const tagRotationData&) const = default;
};
