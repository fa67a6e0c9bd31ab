/*
 * Brings a video from the open panel or a drop to the window's current item. Both entries start
 * the media loader's sheet, and its result arrives in importFileDidEnd, which cleans the title,
 * applies the starting format and calls setCurrentItem. That stores the item, hands it to the
 * settings view, fills the labels through flush and swaps the add page for the content page. Later
 * format choices change the same shared item in place.
 */
#include "MainModule/ToolBox/VideoCompress/VCompressToolWndCtrl.h"

#include "DataModule/Converter/Model/External/IM_MediaItem+Extended.h"
#include "Foundation/CocoaControl/Control/MGHoverButton.h"
#include "Foundation/GlobalDefine/GlobalFunction.h"
#include "MainModule/LoadMedia/MediaLoaderCtr.h"
#include "MainModule/ToolBox/ResponseView.h"
#include "MainModule/ToolBox/VideoCompress/VCompressSettingViewCtrl.h"
#include "Questrel/IM_MediaItem.h"
#include "Questrel/QVLoadingInfo.h"

#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>

namespace {
// The compressor's starting format: MP4.
constexpr int32_t kDefaultCompressFormatId = 47;
// Load types of the media loader sheet: one video through the open panel, and dropped paths.
constexpr int32_t kLoadTypeCompressorOpenPanel = 12;
constexpr int32_t kLoadTypeDroppedPaths = 0;
} // namespace

void VCompressToolWndCtrl::clickAddFileBtn()
{
    m_mediaLoader->runSheetForWindow(this, kLoadTypeCompressorOpenPanel);
}

void VCompressToolWndCtrl::dragViewDidDragEnd(DragView* /*view*/, const QStringList& files)
{
    m_mediaLoader->runSheetForWindow(this, kLoadTypeDroppedPaths, files);
}

void VCompressToolWndCtrl::importFileDidEnd(MediaLoaderCtr* /*loader*/, const QVariantList& result,
                                            const QVariantList& /*cancelFiles*/)
{
    // An empty result leaves the current item and the visible page as they were.
    if (result.isEmpty()) {
        return;
    }
    // One video at a time: the first loaded item.
    const auto item = result.constFirst().value<std::shared_ptr<IM_MediaItem>>();
    if (!item) {
        return;
    }
    // Title and format are set before setCurrentItem, because that call already hands the item to
    // the settings view.
    item->setDstTitle(safeOutputTitle(item->dstTitle()));
    setConverterFormat(*item, kDefaultCompressFormatId);
    setCurrentItem(item);
}

void VCompressToolWndCtrl::setCurrentItem(const std::shared_ptr<IM_MediaItem>& item)
{
    m_mediaItem = item;
    m_settingViewCtrl->setMediaItem(item);
    // flush reads m_mediaItem and returns at once when it is null, so the item has to be stored
    // first.
    flush();
    m_addPage->hide();
    m_contentPage->show();
    m_btnCompress->setEnabled(true);
}

QString VCompressToolWndCtrl::safeOutputTitle(const QString& title)
{
    QString safe = title;
    // The title becomes part of a file name, where "/" would be read as a folder separator:
    // "a/b:c" becomes "a-b-c".
    safe.replace(QLatin1Char(':'), QLatin1Char('-'));
    safe.replace(QLatin1Char('/'), QLatin1Char('-'));
    return safe;
}

QString VCompressToolWndCtrl::sourceFormatText(const QString& path)
{
    QString ext = QFileInfo(path).suffix().toUpper();
    // For "VTS_01_0.ifo:1" the suffix is "IFO:1" in upper case, the cut leaves "IFO", and the
    // panel shows "VOB". A path without a suffix gives an empty text.
    if (const qsizetype colon = ext.indexOf(QLatin1Char(':')); colon >= 0) {
        ext = ext.left(colon);
    }
    return ext == QLatin1String("IFO") ? QStringLiteral("VOB") : ext;
}

void VCompressToolWndCtrl::flush()
{
    if (!m_mediaItem) {
        return;
    }
    m_txtInputPath->setText(m_mediaItem->mediaPath());
    m_lblResolution->setText(MediaItemExtended::srcResolution(*m_mediaItem));
    m_lblLength->setText(m_mediaItem->srcLength());
    m_lblFileSize->setText(convertSizeToMacOSString(MediaItemExtended::getMediaSize(*m_mediaItem)));
    m_lblFormat->setText(sourceFormatText(m_mediaItem->mediaPath()));
    // This replaces whatever the field held with the stored folder, or the default one when none
    // is stored.
    m_txtOutputPath->setText(compressOutputPath());
}

void VCompressToolWndCtrl::formatDidChange(VCompressSettingViewCtrl* sender)
{
    // A null sender yields -1, which the range test below drops together with other ids under 1.
    // Choosing the format the item already has is dropped too, so its encoding parameters are not
    // applied again.
    const int32_t formatID = sender ? sender->selectedFormatID() : -1;
    if (!m_mediaItem || formatID < 1 || formatID == m_mediaItem->formatId()) {
        return;
    }
    setConverterFormat(*m_mediaItem, formatID);
    m_settingViewCtrl->resetNewFormat();
}

void VCompressToolWndCtrl::setConverterFormat(IM_MediaItem& item, int32_t formatID)
{
    changeItemCtrlEncParam(item, formatID, true);
}

void VCompressToolWndCtrl::changeItemCtrlEncParam(IM_MediaItem& item, int32_t formatID, bool useAutoMatchfourCC)
{
    MediaItemExtended::changeItemEncParamForCompress(item, formatID, useAutoMatchfourCC);
}

bool VCompressToolWndCtrl::isMediaItemLossless(IM_MediaItem& item, bool useAutoMatchfourCC)
{
    return MediaItemExtended::isMediaItemLosslessForList(item, useAutoMatchfourCC);
}
