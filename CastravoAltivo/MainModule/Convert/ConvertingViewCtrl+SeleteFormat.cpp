/*
 * Routes a choice made in the shared format selector to the conversion list. The selector is
 * opened for one row or for the whole list, and m_editingRow carries that difference until a
 * delegate callback arrives. chooseFormat then changes the one row, or stores a new default and
 * refreshes the rows that are not busy. Deleting a custom format moves its rows to a replacement.
 * Both list-wide paths end in applyListFormat, while single-row changes go to MediaItemExtended.
 */
#include "BasicModule/DataCollection/GA/GaCollectManager.h"
#include "BasicModule/FormatSelector/FormatSelector.h"
#include "BasicModule/FormatSelector/FormatSelectorConstants.h"
#include "Basterra/IM_Logger.h"
#include "DataModule/Converter/Controller/ConverterStatus.h"
#include "DataModule/Converter/Controller/MediaItemViewCtr.h"
#include "DataModule/Converter/Model/External/IM_MediaItem+Extended.h"
#include "MainModule/Convert/Convertering/ConvertingViewCtrl.h"
#include "MainModule/ToolBox/NSWindowEx.h"
#include "Questrel/IM_MediaItem.h"
#include "Velmora/EncFormatMgr.h"
#include "Velmora/EncodeParamAutomatic.h"
#include "Velmora/FormatCategory.h"
#include "Velmora/FormatItem.h"

#include <QWidget>

namespace {

std::shared_ptr<FormatItem> catalogueFormat(int32_t formatID)
{
    EncFormatMgr* formats = EncFormatMgr::sharedManager();
    return formats ? formats->formatItemForID(formatID) : nullptr;
}

// Rows whose conversion is under way keep their settings.
bool isBusyStatus(int32_t status)
{
    return status == ConverterStatusWaiting || status == ConverterStatusConverting || status == ConverterStatusPaused ||
           status == ConverterStatusAddingToLibrary || status == ConverterStatusExportingChapters;
}

} // namespace

// The row is cleared before the selector opens, because chooseFormat takes a choice without an
// editing row as one for the whole list.
void ConvertingViewCtrl::changeAllItemFormat()
{
    m_editingRow = nullptr;
    showConverterFormat(m_defaultFormatID);
}

void ConvertingViewCtrl::showConverterFormat(int32_t formatID)
{
    FormatSelector& selector = FormatSelector::sharedFormatSelector();
    selector.setDelegate(this);
    selector.setFormatID(formatID);
    QWidget* window = m_view ? m_view->window() : nullptr;
    const QRect frame = window ? window->frameGeometry() : QRect();
    // QRect::right() is left + width - 1, hence the + 1: a frame at left 100 and 1000 wide has
    // right() 1099, so the popup starts at 1100 - 574 = 526.
    selector.popupAtLocation(QPoint(frame.right() + 1 - 574, frame.top() + 156), window);
}

void ConvertingViewCtrl::changeConverterFormatWithFormat(MediaItemViewCtr* row)
{
    if (!row || !row->mediaItem()) {
        return;
    }
    // The selector's callbacks bring a format id but no row, so the row has to be remembered here
    // before the popup opens.
    m_editingRow = row;
    FormatSelector& selector = FormatSelector::sharedFormatSelector();
    selector.setDelegate(this);
    selector.setFormatID(row->mediaItem()->formatId());
    QWidget* window = m_view ? m_view->window() : nullptr;
    const QRect frame = window ? window->frameGeometry() : QRect();
    selector.popupAtLocation(QPoint(frame.right() + 1 - 874, frame.top() + 156), window);
}

void ConvertingViewCtrl::mediaItemWillChangeFormat(MediaItemViewCtr* row)
{
    changeConverterFormatWithFormat(row);
}

// Joins prefix, top category, category and one distinguishing value. A 1920 by 1080 format in MP4
// under Video gives All_Video_MP4_1920*1080, unless its defaults use the automatic size. An id
// that is not in the catalogue gives the bare prefix, and a missing category leaves its place
// empty between the underscores.
QString ConvertingViewCtrl::chooseFormatLabel(const QString& prefix, int32_t formatID)
{
    const auto format = catalogueFormat(formatID);
    if (!format) {
        return prefix;
    }
    const FormatCategory* category = format->category();
    const FormatCategory* top = category ? category->category() : nullptr;
    QString label =
        prefix + QStringLiteral("_%1_%2").arg(top ? top->title() : QString(), category ? category->title() : QString());
    tagEncodeParamEx defaults{};
    format->getDefaultSettings(&defaults);
    if (top && top->cID() == 8) {
        label += QStringLiteral("_%1").arg(defaults.audio.bitRate);
    } else if (IsAutomaticOfEncParam(&defaults, kEncAutoSize)) {
        label += QStringLiteral("_Original");
    } else {
        label += QStringLiteral("_%1*%2").arg(format->width()).arg(format->height());
    }
    return label;
}

void ConvertingViewCtrl::formatSelectorDidSelectItem(int32_t formatID)
{
    chooseFormat(formatID, nullptr);
}

void ConvertingViewCtrl::formatSelectorDidSelectItemWithParam(int32_t formatID, const tagEncodeParamEx& param)
{
    chooseFormat(formatID, &param);
}

// An id that is not in the catalogue changes nothing. edited is null when the selector reported an
// id without parameters.
void ConvertingViewCtrl::chooseFormat(int32_t formatID, const tagEncodeParamEx* edited)
{
    if (!catalogueFormat(formatID)) {
        return;
    }
    const auto row = sharedRow(m_editingRow);
    if (!row) {
        setDefaultFormatID(formatID, edited);
        sendCollect(QStringLiteral("ChooseFormat"), chooseFormatLabel(QStringLiteral("All"), formatID));
        return;
    }
    MediaItemExtended::changeItemCtrlEncParam(*row, formatID, true, edited);
    if (QWidget* view = row->view()) {
        view->repaint();
    }
    sendCollect(QStringLiteral("ChooseFormat"), chooseFormatLabel(QStringLiteral("Single"), formatID));
    if (m_mediaNodeArray.size() == 1) {
        saveDefaultFormatID(formatID);
    }
    // Runs after the row has changed. With rows on formats 10, 10 and 12, giving 10 to the third
    // makes them all agree, and 10 becomes the default. A row without a media item prevents that.
    const bool all = std::all_of(m_mediaNodeArray.begin(), m_mediaNodeArray.end(), [formatID](const auto& each) {
        return each->mediaItem() && each->mediaItem()->formatId() == formatID;
    });
    if (all) {
        saveDefaultFormatID(formatID);
    }
    row->setCompressParam({});
}

void ConvertingViewCtrl::formatSelectorWillDismiss()
{
    // The selection callback has to come before this one; afterwards chooseFormat would find no
    // row and change the whole list.
    m_editingRow = nullptr;
}

void ConvertingViewCtrl::setDefaultFormatID(int32_t formatID, const tagEncodeParamEx* edited)
{
    // The refresh below reads its format from m_defaultFormatID, so the save comes first.
    saveDefaultFormatID(formatID);
    setAllMediaViewCtrForChangedEncParamUseAutoMatchfourCC(true, edited);
}

// The default is replaced only if it was the deleted format, but rows using that format are moved
// in either case. A missing key reads as 0.
void ConvertingViewCtrl::formatCustomDidDelete(const QVariantMap& userInfo)
{
    const int32_t removed = userInfo.value(KeyRemovedFormatItemID).toInt();
    const int32_t replacement = userInfo.value(KeyDefaultFormatItemID).toInt();
    if (m_defaultFormatID == removed) {
        saveDefaultFormatID(replacement);
    }
    changeAllRemoveFormat(removed, replacement);
}

void ConvertingViewCtrl::changeAllRemoveFormat(int32_t oldFormatID, int32_t newFormatID)
{
    IM_Logger::share().logInfo("********** encode param changed, neeed  refresh all view item!!!!!!");
    const auto format = catalogueFormat(newFormatID);
    if (!format) {
        return;
    }
    for (const auto& row : m_mediaNodeArray) {
        if (row->mediaItem() && row->mediaItem()->formatId() == oldFormatID) {
            applyListFormat(*row, *format, true, false);
        }
    }
}

// The row must have a media item; both callers check this. edited, if given, replaces the
// catalogue defaults. settleTracks also recomputes the multi-track flag, clears bKeepSourceRate
// and copies the final size to the row; the path for a deleted format passes false and leaves
// these alone.
void ConvertingViewCtrl::applyListFormat(MediaItemViewCtr& row, const FormatItem& format, bool useAutoMatchfourCC,
                                         bool settleTracks, const tagEncodeParamEx* edited)
{
    const auto item = row.mediaItem();
    tagEncodeParamEx defaults{};
    if (edited) {
        defaults = *edited;
    } else {
        format.getDefaultSettings(&defaults);
    }
    if (!format.formatExt().isEmpty()) {
        // The extension is appended as it stands, with no dot added: title "clip" and extension
        // ".mp4" give "clip.mp4".
        item->setDstName(item->dstTitle() + format.formatExt());
    }
    if (item->formatId() != format.iD()) {
        item->setFormatId(format.iD());
        row.setAudioTrackList();
    }
    MediaItemExtended::giveFormatDefaults(*item, defaults);
    if (settleTracks) {
        item->mediaInfo()->bMultiTrack = MediaItemExtended::multiTrackFlag(*item);
    }
    // Needs the new format id and defaults in place. The result is only provisional, since the
    // multi-track test below can still turn it off.
    bool lossless = isMediaItemLossless(*item, useAutoMatchfourCC);
    if (settleTracks) {
        item->encodeParam()->audio.bKeepSourceRate = 0;
    }
    if (format.isVR()) {
        MediaItemExtended::specialAdjustVRResolution(*item);
    }
    // Several tracks going out rule out copying the streams.
    if (item->mediaInfo()->bMultiTrack != 0) {
        lossless = false;
    }
    row.setIsSmartCovert(lossless);
    row.setEncodeParam(item->encodeParam());
    if (settleTracks) {
        // Read after the VR adjustment, so the row gets the adjusted size; a crop size, if the
        // item has one, is applied on top.
        row.setEncWidth(item->encodeParam()->video.width);
        row.setEncHeight(item->encodeParam()->video.height);
        if (item->isIRMCropSize()) {
            changeItemCtrlEncParamUseIRMCropSize(row);
        }
    }
    item->encodeParam()->video.compressionTarget = 0;
}

void ConvertingViewCtrl::setConverterFormat(MediaItemViewCtr& row, int32_t formatID)
{
    MediaItemExtended::setConverterFormat(row, formatID);
}

void ConvertingViewCtrl::changeItemCtrlEncParam(MediaItemViewCtr& row, int32_t formatID, bool useAutoMatchfourCC)
{
    MediaItemExtended::changeItemCtrlEncParam(row, formatID, useAutoMatchfourCC);
}

void ConvertingViewCtrl::setAllMediaViewCtrForChangedEncParamUseAutoMatchfourCC(bool useAutoMatchfourCC,
                                                                                const tagEncodeParamEx* edited)
{
    IM_Logger::share().logInfo("********** encode param changed, neeed  refresh all view item!!!!!!");
    const auto format = catalogueFormat(m_defaultFormatID);
    // An unknown default format ends the refresh before a single row is touched.
    if (!format) {
        return;
    }
    for (const auto& row : m_mediaNodeArray) {
        row->setCompressParam({});
        if (row->mediaItem() && !isBusyStatus(row->converterStatus())) {
            applyListFormat(*row, *format, useAutoMatchfourCC, true, edited);
        }
    }
}

bool ConvertingViewCtrl::isMediaItemLossless(IM_MediaItem& item, bool useAutoMatchfourCC)
{
    return MediaItemExtended::isMediaItemLosslessForList(item, useAutoMatchfourCC);
}

void ConvertingViewCtrl::setCompressionInfo(MediaItemViewCtr& row, const QVariantMap& dic)
{
    MediaItemExtended::setCompressionInfo(row, dic);
}

void ConvertingViewCtrl::changeItemCtrlEncParamUseIRMCropSize(MediaItemViewCtr& row)
{
    MediaItemExtended::changeItemCtrlEncParamUseIRMCropSize(row);
}
