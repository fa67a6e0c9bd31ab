/*
 * Turns a catalogue format into the facts and texts shown for it. The functions keep no state:
 * each reads the item, its settings map or its category chain when called. The lossless and
 * same-as-source answers also decide which name displayName() builds.
 */
#include "BasicModule/FormatSelector/FormatItem+FormatSelector.h"

#include "Velmora/EncFormatMgr.h"
#include "Velmora/FormatCategory.h"
#include "Velmora/FormatItem.h"

#include <QCoreApplication>

namespace FormatItemFormatSelector {

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("FormatSelector", text);
}

QString trTitle(const QString& title)
{
    return QCoreApplication::translate("FormatSelector", title.toUtf8().constData());
}

} // namespace

bool hasDisableVideo(const FormatItem& item)
{
    // Held in a local so that the iterator stays valid. A missing key counts as true, so a format
    // without the entry is taken to have no video.
    const QVariantMap dic = item.dic();
    const auto it = dic.constFind(QStringLiteral("DisableVideo"));
    return it == dic.constEnd() || it->toBool();
}

QString defaultChannel(const FormatItem& item)
{
    switch (item.channel()) {
    case 1:
        return tr("Mono");
    case 2:
        return tr("Stereo");
    case 6:
        return tr("5.1 Surround");
    default:
        return tr("Unknow");
    }
}

int defaultBitRate(const FormatItem& item)
{
    return item.dic().value(QStringLiteral("defaultAudioBitrate")).toInt();
}

bool isSameAsSource(const FormatItem& item)
{
    return item.isSameAsSource();
}

bool isLossless(const FormatItem& item)
{
    return item.isLossless();
}

bool isOpen4K(const FormatItem& item)
{
    return item.isOpen4K();
}

bool exitLegalRisk(const FormatItem& item)
{
    // The item's own manager comes first, then the shared one; with neither, the answer is false.
    const EncFormatMgr* manager = item.encFileFormatMgr() ? item.encFileFormatMgr() : EncFormatMgr::sharedManager();
    return manager && manager->exitLegalRisk(item.dic().value(QStringLiteral("defaultVideoEncoders")).toString());
}

QString displayName(const FormatItem& item)
{
    // Two levels are needed: the item's category and that one's parent. In the video tab, "MP4"
    // holding "HD" gives "MP4-HD"; without a parent the plain title is used.
    const FormatCategory* sub = item.category();
    const FormatCategory* top = sub ? sub->category() : nullptr;
    if (!top) {
        return item.title();
    }
    switch (top->cID()) {
    case kWebCategoryID:
        return sub->title();
    case kAudioCategoryID:
        return sub->title() +
               QStringLiteral("-%1").arg(isLossless(item) ? tr("Lossless Quality") : trTitle(item.title()));
    case kVideoCategoryID:
        return isSameAsSource(item) ? sub->title() : sub->title() + QStringLiteral("-%1").arg(trTitle(item.title()));
    default:
        return item.title();
    }
}

} // namespace FormatItemFormatSelector
