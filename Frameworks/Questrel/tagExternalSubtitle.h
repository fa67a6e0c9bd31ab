#pragma once

#include <QColor>
#include <QString>

#include <cstdint>

// Font trait bits of a subtitle style, as the font panel writes them; used by the subtitle pane,
// the player and the engine alike.
inline constexpr int32_t kSubtitleFontTraitItalic = 1;
inline constexpr int32_t kSubtitleFontTraitBold = 2;

// The style of the subtitle burnt into an item's output.
struct tagExternalSubtitle {
    static constexpr int32_t kMinFontSize = 9;
    static constexpr int32_t kMaxFontSize = 144;

    QString fontName = QStringLiteral("Sans Serif");
    int32_t fontSize = 24;           // output pixels, 9 to 144
    int32_t fontStyle = 0;           // kSubtitleFontTrait* bits
    QColor color = Qt::white;        // invalid: the script's own colour
    double verticalPosPercent = 0.9; // 0 top .. 1 bottom
    int32_t transparency = 0;        // 0 opaque .. 100 invisible
    bool useCustomSubPos = false;    // false: the script's own position

    bool operator==(const tagExternalSubtitle&) const = default;
};
