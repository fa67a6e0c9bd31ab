/*
 * Turns an item's edit settings into FFmpeg filter descriptions for picture and sound.
 * videoFilter() and audioFilter() collect steps in a list and join them with commas, so the order
 * of appending is the order in which frames pass through. Both cut with the same section and leave
 * the source's timestamps in place, which keeps them in step. Subtitles take one of two ways: text
 * is drawn inside videoFilter(), while bitmapSubtitleStreamId() names an internal track that
 * cannot be drawn that way. No state is kept, but the results depend on which files exist at the
 * time of the call.
 */
#include "Questrel/QVEditGraph.h"

#include "Questrel/IM_MediaItem.h"
#include "Questrel/QVCodecTable.h"

#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace QVEditGraph {

namespace {

constexpr int kScriptHeight = 288; // libass PlayResY of scripts without their own

// Three decimals, so times are exact to the millisecond. QString::number() writes a point whatever
// the locale; a decimal comma would be read as a filter separator.
QString number(double value)
{
    return QString::number(value, 'f', 3);
}

// Each mode ends at exactly w by h. A 1920x1080 picture going into 640x480 becomes 640x360 with 60
// black lines above and below in mode 1, and about 853x480 cut to the middle 640 columns in mode
// 5.
void addResize(QStringList& chain, int32_t mode, int w, int h)
{
    const QString fit = QStringLiteral("scale=%1:%2:force_original_aspect_ratio=decrease:force_divisible_by=2,"
                                       "pad=%1:%2:(ow-iw)/2:(oh-ih)/2")
                            .arg(w)
                            .arg(h);
    switch (mode) {
    case 1: // original aspect inside the picture
        chain << fit;
        break;
    case 2: // the picture made 16:9, then fitted
        // Halving, truncating and doubling keeps the width even: a height of 480 gives 853.33,
        // which becomes 852.
        chain << QStringLiteral("scale=trunc(ih*16/9/2)*2:ih,setsar=1") << fit;
        break;
    case 3: // made 4:3, then fitted
        chain << QStringLiteral("scale=trunc(ih*4/3/2)*2:ih,setsar=1") << fit;
        break;
    case 4: // letterbox: full width, height padded or cut
        // The -2 keeps the aspect with an even height. The quotes stop the comma inside min() from
        // ending the filter. A 4:3 picture going into 640x360 is scaled to 640x480 and loses 60
        // lines at top and bottom.
        chain << QStringLiteral("scale=%1:-2,crop=%1:'min(ih,%2)',pad=%1:%2:0:(oh-ih)/2").arg(w).arg(h);
        break;
    case 5: // pan and scan: filled, the middle kept
        chain << QStringLiteral("scale=%1:%2:force_original_aspect_ratio=increase:force_divisible_by=2,crop=%1:%2")
                     .arg(w)
                     .arg(h);
        break;
    default: // full screen: stretched
        chain << QStringLiteral("scale=%1:%2").arg(w).arg(h);
        break;
    }
    // scale adjusts the sample aspect to make up for a stretch; without this reset, players would
    // undo the chosen shape.
    chain << QStringLiteral("setsar=1");
}

} // namespace

// FFmpeg unescapes the graph first and the option second, so the escaping is done in the opposite
// order. C:\a becomes C\:\\a after the first pass and C\\:\\\\a after the second.
QString escapeFilterValue(const QString& value)
{
    // First as an option value, then as a part of the graph description.
    QString option;
    for (const QChar c : value) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('\'') || c == QLatin1Char(':')) {
            option += QLatin1Char('\\');
        }
        option += c;
    }
    QString graph;
    for (const QChar c : option) {
        if (QStringLiteral("\\'[],;").contains(c)) {
            graph += QLatin1Char('\\');
        }
        graph += c;
    }
    return graph;
}

// An empty result means the item's own sound. keepOwnSound wins over a chosen file, and a file
// that has since been removed is treated as if none had been chosen.
QString replacementAudio(const IM_MediaItem& item)
{
    const tagMediaInfo& info = *item.mediaInfo();
    if (info.keepOwnSound != 0 || info.replacementAudioPath.isEmpty() ||
        !QFileInfo(info.replacementAudioPath).isFile()) {
        return {};
    }
    return info.replacementAudioPath;
}

// Gives a stream ID only for an internal track that videoFilter() does not draw, and -1 otherwise.
// A track whose codec the table does not know counts as a bitmap here, because subtitleCanExport()
// is false for it.
int bitmapSubtitleStreamId(const IM_MediaItem& item)
{
    // The same test as in videoFilter(); the two must stay alike, or a subtitle could be drawn
    // twice or not at all.
    const bool external = item.useExternalSubtitle() && !item.externalSubtitlePath().isEmpty() &&
                          QFileInfo::exists(item.externalSubtitlePath());
    const int index = item.indexOfSelectedSubtitle();
    const auto& tracks = item.mediaInfo()->subtitleTracks;
    if (item.isNoSubtitle() || external || index < 0 || size_t(index) >= tracks.size() ||
        QVCodecTable::subtitleCanExport(tracks[size_t(index)].fourCC)) {
        return -1;
    }
    return tracks[size_t(index)].streamID;
}

QString subtitleForceStyle(const tagExternalSubtitle& style, int32_t outputHeight)
{
    // Keeps the division below away from zero.
    const int height = std::max(1, outputHeight);
    QStringList parts;
    if (!style.fontName.isEmpty()) {
        parts << QStringLiteral("FontName=") + style.fontName;
    }
    const int size = std::clamp(style.fontSize, tagExternalSubtitle::kMinFontSize, tagExternalSubtitle::kMaxFontSize);
    // Converts a size in output pixels to the script's 288 lines: 40 at a height of 1080 gives
    // 10.67, written as 11. Computing in double keeps the fraction until the rounding.
    parts << QStringLiteral("FontSize=%1").arg(std::max(1L, std::lround(double(size) * kScriptHeight / height)));
    if (style.color.isValid()) {
        // ASS colours run alpha, blue, green, red, and their alpha is 0 for opaque, so
        // transparency maps to it directly. Pure red at 50 percent becomes &H7F0000FF.
        const int alpha = std::clamp(style.transparency, 0, 100) * 255 / 100;
        const QString abgr = QStringLiteral("%1%2%3%4")
                                 .arg(alpha, 2, 16, QLatin1Char('0'))
                                 .arg(style.color.blue(), 2, 16, QLatin1Char('0'))
                                 .arg(style.color.green(), 2, 16, QLatin1Char('0'))
                                 .arg(style.color.red(), 2, 16, QLatin1Char('0'));
        parts << QStringLiteral("PrimaryColour=&H") + abgr.toUpper();
    }
    parts << QStringLiteral("Bold=%1").arg(style.fontStyle & kSubtitleFontTraitBold ? 1 : 0);
    parts << QStringLiteral("Italic=%1").arg(style.fontStyle & kSubtitleFontTraitItalic ? 1 : 0);
    if (style.useCustomSubPos) {
        // Alignment 2 is bottom centre, so MarginV counts upwards from the lower edge. A position
        // of 0.9 gives 28.8, written as 29, and 1.0 puts the text at the very bottom.
        parts << QStringLiteral("Alignment=2");
        const double position = std::clamp(style.verticalPosPercent, 0.0, 1.0);
        parts << QStringLiteral("MarginV=%1").arg(std::lround((1.0 - position) * kScriptHeight));
    }
    // These commas would split the filter chain, so the result has to pass through
    // escapeFilterValue() before it goes into a graph.
    return parts.join(QLatin1Char(','));
}

QString videoFilter(const IM_MediaItem& item, const QVEditGraphOptions& options)
{
    const tagMediaInfo& info = *item.mediaInfo();
    QStringList chain;
    if (options.section) {
        // trim does not restart the timestamps at zero. The subtitles filter further down relies
        // on this to show the lines that belong to the section's place in the source.
        chain << QStringLiteral("trim=start=%1:end=%2")
                     .arg(number(options.section->start()), number(options.section->end()));
    }
    switch (info.effect.deinterlace) {
    case 1:
    case 2:
    case 3:
    case 4: {
        // Odd values keep the top field and even ones the bottom; 1 and 2 repeat its lines, 3 and
        // 4 interpolate them. This has to come before any turn, while the fields are still rows of
        // the picture.
        const bool odd = info.effect.deinterlace % 2 == 1;
        const bool interpolate = info.effect.deinterlace >= 3;
        chain << QStringLiteral("field=%1").arg(odd ? QStringLiteral("top") : QStringLiteral("bottom"))
              << QStringLiteral("scale=iw:ih*2:flags=%1")
                     .arg(interpolate ? QStringLiteral("bicubic") : QStringLiteral("neighbor"));
        break;
    }
    default:
        break;
    }
    // The source's own turn, then its display size with square pixels: the crop is in those pixels.
    // The turn of the stream that is converted, which need not be the first.
    int sourceTurn = 0;
    if (const auto program = item.programInfo()) {
        // The first stream is used when none has the selected ID.
        const VideoStreamInfo* video = program->videoStreamInfos.itemAtIndex(0);
        for (const VideoStreamInfo& candidate : program->videoStreamInfos) {
            if (candidate.ID == item.iDOfSelectedVideoStream()) {
                video = &candidate;
            }
        }
        if (video) {
            sourceTurn = video->GetSrcRotate();
        }
    }
    if (sourceTurn == 90) {
        chain << QStringLiteral("transpose=clock");
    } else if (sourceTurn == 180) {
        chain << QStringLiteral("hflip,vflip");
    } else if (sourceTurn == 270) {
        chain << QStringLiteral("transpose=cclock");
    }
    // With no known display size the crop is skipped too, since its coordinates would have nothing
    // to refer to.
    if (info.srcWidth > 0 && info.srcHeight > 0) {
        chain << QStringLiteral("scale=%1:%2,setsar=1").arg(info.srcWidth).arg(info.srcHeight);
        const tagRECT& crop = info.crop;
        const bool full = crop.isEmpty() || (crop.left <= 0 && crop.top <= 0 && crop.right >= info.srcWidth &&
                                             crop.bottom >= info.srcHeight);
        if (!full) {
            // Leaves room for at least 2 pixels and makes the size even. In a picture 720 wide, a
            // crop 15 wide at left 715 is cut to 5 and then rounded down to 4.
            const int left = std::clamp(crop.left, 0, info.srcWidth - 2);
            const int top = std::clamp(crop.top, 0, info.srcHeight - 2);
            const int w = std::clamp(crop.width(), 2, info.srcWidth - left) & ~1;
            const int h = std::clamp(crop.height(), 2, info.srcHeight - top) & ~1;
            chain << QStringLiteral("crop=%1:%2:%3:%4").arg(w).arg(h).arg(left).arg(top);
        }
    }
    const tagRotationData& turn = info.rotation;
    // The user's turn comes after the crop, whose rectangle is measured on the unturned picture.
    // Whole circles drop out: 5 quarter turns act as 1.
    for (uint32_t i = 0; i < turn.quarterTurns % 4; ++i) {
        chain << QStringLiteral("transpose=clock");
    }
    if (turn.horizontalFlip) {
        chain << QStringLiteral("hflip");
    }
    if (turn.verticalFlip) {
        chain << QStringLiteral("vflip");
    }
    const tagEffectData& e = info.effect;
    if (e.brightness != 0 || e.contrast != 0 || e.saturation != 0) {
        // Settings from -100 to 100 become -1 to 1 for brightness and 0 to 2 for the other two,
        // where 1 changes nothing. A contrast of 50 is written as 1.500.
        chain << QStringLiteral("eq=brightness=%1:contrast=%2:saturation=%3")
                     .arg(number(std::clamp(e.brightness, -100, 100) / 100.0),
                          number(1.0 + std::clamp(e.contrast, -100, 100) / 100.0),
                          number(1.0 + std::clamp(e.saturation, -100, 100) / 100.0));
    }
    if (e.enhance != 0) {
        chain << QStringLiteral("hqdn3d=1.5:1.5:6:6,unsharp=5:5:0.6");
    }
    if (!options.effectFilter.isEmpty()) {
        // Inserted without escaping, so it must already be a valid piece of a filter chain.
        chain << options.effectFilter;
    }
    // Even sizes of at least 2, as subsampled pixel formats need: 853 becomes 852. The subtitle
    // and 3D steps use the same numbers.
    const int w = std::max(2, options.outputSize.width() & ~1);
    const int h = std::max(2, options.outputSize.height() & ~1);
    if (!options.outputSize.isEmpty()) {
        addResize(chain, item.imageResizeModel(), w, h);
    }
    // Drawn after the turns and the resize, so the text stays upright and is rendered at output
    // resolution.
    if (options.burnSubtitles && !item.isNoSubtitle()) {
        QString file;
        QString extra;
        // An external file that is gone falls back to the internal choice, as the player does.
        if (item.useExternalSubtitle() && !item.externalSubtitlePath().isEmpty() &&
            QFileInfo::exists(item.externalSubtitlePath())) {
            file = item.externalSubtitlePath();
            for (const tagExternalSubtitleEntry& entry : info.externalSubtitles) {
                // The encoding is taken only from the entry with this very path; an empty one
                // leaves the choice to the filter.
                if (entry.path == file && !entry.characterEncoding.isEmpty()) {
                    extra = QStringLiteral(":charenc=") + escapeFilterValue(entry.characterEncoding);
                }
            }
        } else if (item.indexOfSelectedSubtitle() >= 0 &&
                   size_t(item.indexOfSelectedSubtitle()) < info.subtitleTracks.size() &&
                   QVCodecTable::subtitleCanExport(
                       info.subtitleTracks[size_t(item.indexOfSelectedSubtitle())].fourCC)) {
            // The filter opens the media file itself to read the track. `si` counts subtitle
            // streams only, so it gets the index in the track list and not the stream ID.
            file = item.mediaPath();
            extra = QStringLiteral(":si=%1").arg(item.indexOfSelectedSubtitle());
        }
        if (!file.isEmpty()) {
            chain << QStringLiteral("subtitles=filename=%1%2:original_size=%3x%4:force_style=%5")
                         .arg(escapeFilterValue(file), extra)
                         .arg(w)
                         .arg(h)
                         .arg(escapeFilterValue(subtitleForceStyle(*item.externalSubtitle(), h)));
        }
    }
    const tagEncodeParamEx& p = info.encodeParam;
    if (p.bUse2Dto3D) {
        // The right view is the picture moved left by this many pixels, with black filled in at
        // its right edge. At a width of 1920 and an offset of 20, 1900 columns are kept and padded
        // back to 1920, the pair is 3840 wide, and the last scale returns it to the output size.
        // Subtitles are already in the picture, so both views carry them.
        const int offset = std::clamp(p.offset2Dto3D, 0, w / 4);
        static const char* kLayouts[] = {"sbsl", "abl", "arcg"};
        // Labels of its own, so the chain can sit inside a caller's larger graph.
        chain << QStringLiteral("split[qv3dl][qv3dr];[qv3dr]crop=iw-%1:ih:%1:0,pad=iw+%1:ih[qv3ds];"
                                "[qv3dl][qv3ds]hstack,stereo3d=sbsl:%2,scale=%3:%4")
                     .arg(offset)
                     .arg(QLatin1String(kLayouts[std::clamp(p.type2Dto3D, 0, 2)]))
                     .arg(w)
                     .arg(h);
    }
    // Comes last so that whatever the earlier filters put out ends in the requested format. It
    // also means the chain is never empty.
    chain << QStringLiteral("format=") + options.pixelFormat;
    return chain.join(QLatin1Char(','));
}

QString audioFilter(const IM_MediaItem& item, const QVEditGraphOptions& options, int32_t sampleRate, int32_t channels)
{
    QStringList chain;
    // Without a section the whole item's length is the target for the padding and cutting at the
    // end.
    const double length = options.section ? options.section->length() : item.length();
    if (options.section) {
        chain << QStringLiteral("atrim=start=%1:end=%2")
                     .arg(number(options.section->start()), number(options.section->end()));
    }
    if (sampleRate > 0) {
        // Sound that begins after the section's start is preceded by silence, so the section's
        // sound and picture start together and the padding below ends both at once. The first
        // sample's place counts in the input's rate: in the output's, the resampler would drop
        // (or add) the difference at the start.
        const double start = options.section ? options.section->start() : 0.0;
        // An unknown input rate is taken to equal the output's. For a section starting at 2 s with
        // 44100 Hz input and 48000 Hz output, first_pts is 88200 and not 96000.
        const int32_t inputRate = options.inputSampleRate > 0 ? options.inputSampleRate : sampleRate;
        chain
            << QStringLiteral("aresample=%1:async=1:first_pts=%2").arg(sampleRate).arg(std::llround(start * inputRate));
    }
    // Any count other than 1 or 6, including 0, is mixed to stereo.
    const char* layout = channels == 1 ? "mono" : channels == 6 ? "5.1" : "stereo";
    chain << QStringLiteral("aformat=channel_layouts=%1").arg(QLatin1String(layout));
    // Volume is a percentage: 150 is written as 1.500, and 100 adds no filter.
    if (item.effect()->volume != 100) {
        chain << QStringLiteral("volume=%1").arg(number(item.effect()->volume / 100.0));
    }
    // apad lengthens sound that is too short and atrim cuts sound that is too long, so it ends at
    // exactly `length`. The duration counts from the first sample let through, so a section that
    // starts late is not cut short. An unknown length of 0 has to skip both.
    if (length > 0) {
        chain << QStringLiteral("apad=whole_dur=%1,atrim=duration=%1").arg(number(length));
    }
    return chain.join(QLatin1Char(','));
}

} // namespace QVEditGraph
