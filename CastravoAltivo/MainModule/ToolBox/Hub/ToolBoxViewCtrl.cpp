/*
 * Shows the toolbox page and turns requests for a tool into an open window. Requests arrive as
 * notifications or tile clicks and meet in `toolItemNofityHandle`, which reads the tool number and
 * hands it to `openTool` for the checks, the usage event and the opener. The page itself is built
 * on the first `view()` call: tiles are made and registered in `m_toolboxItems`, hidden where
 * needed, laid out once, then coloured. Requests don't need the page, so tools can be opened
 * before it exists.
 */
#include "MainModule/ToolBox/Hub/ToolBoxViewCtrl.h"

#include "BasicModule/DataCollection/GA/GaCollectManager.h"
#include "Basterra/IM_Logger.h"
#include "Foundation/CocoaAdditions/AttributedString.h"
#include "Foundation/CocoaAdditions/FontExtension.h"
#include "Foundation/CocoaControl/View/BackgroundView.h"
#include "Foundation/Common/CommonFunUI.h"
#include "Foundation/ThemeKit/ThemeColor.h"
#include "Foundation/ThemeKit/ThemeKitConstants.h"
#include "Foundation/UIManager/UIManager.h"
#include "MainModule/ToolBox/Hub/ToolBoxLayout.h"
#include "MainModule/ToolBox/ToolBoxItemView.h"
#include "Platform/Geometry.h"
#include "Platform/MainQueue.h"
#include "Platform/NotificationCenter.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

namespace {

QString localized(const char* text)
{
    return QCoreApplication::translate("Localizable", text);
}

struct TileText {
    const char* title;
    const char* subTitle;
};

// Indexed by tool number, as is `kTileIcons`, so the rows of both tables must stay in the order of
// the tool constants.
const TileText kTileTexts[ToolBoxLayout::kToolCount] = {
    {"Image Converter", "Convert the format of your picture"},
    {"GIF Maker", "Make GIFs from videos or pictures."},
    {"Cast To TV", "Cast videos to TV as a media Server."},
    {"Fix Video Metadata", "Auto-fix and edit video metadata information."},
    {"Compress Video", "Compress video without lose of quality."},
    {"VR Converter", "Convert videos to VR format and enjoy on your VR device."},
    {"CD Burner", "Burn your music to CD"},
    {"Duplarin", "Copy DVD to ISO and DVD folder directly."},
    {"CD Ripper", "Rip your CD's audio files to the locality"},
    {"Screen Recorder", "Record all desktop activities with audio simultaneously."},
};

struct TileIcon {
    const char* slice;
    const char* sheet; // null: the main sheet
};

const TileIcon kTileIcons[ToolBoxLayout::kToolCount] = {
    {"TBImageConverter", "TBFuctions"}, {"Slice-picture-535_", nullptr},   {"Slice-picture-532_", nullptr},
    {"Slice-picture-528_", nullptr},    {"x5207x56fe-1-10", "VCompress1"}, {"Slice-picture-530_", nullptr},
    {"TBCDBurner", "CDBurner"},         {"Slice-picture-537_", nullptr},   {"TBRipper", "TBFuctions"},
    {"Slice-picture-534_", nullptr},
};

// Where each tile starts, in the panel (top-left numbers): the first group in one row under its
// caption, the second in rows of three under its own.
QRect tileSlot(uint64_t tool)
{
    using Hub = ToolBoxViewCtrl;
    // The first row starts at 20 + 8 = 28 and the second group at 28 + 90 + 28 + 20 + 8 = 174.
    // Tool 7 has index 4, so column 1 and row 1: x is 10 + 280 = 290 and y is 174 + 106 = 280.
    // Tool 9 ends at 386 + 90 = 476, which is `kPanelHeight`, so another row or a taller tile
    // needs a taller panel.
    constexpr int firstRow = Hub::kCaptionHeight + 8;
    constexpr int secondRow = firstRow + Hub::kTileHeight + 28 + Hub::kCaptionHeight + 8;
    const int index = tool <= ToolBoxLayout::kLastMediaTool ? int(tool) : int(tool) - 3;
    const int column = index % 3;
    const int row = index / 3;
    const int y =
        tool <= ToolBoxLayout::kLastMediaTool ? firstRow : secondRow + row * (Hub::kTileHeight + Hub::kRowGap);
    return {Hub::kPanelMargin + column * (Hub::kTileWidth + Hub::kColumnGap), y, Hub::kTileWidth, Hub::kTileHeight};
}

AttributedString tileText(const QString& text, qreal pointSize)
{
    // The colour is fixed in the text when it is made, which is why a theme change has to build
    // the texts again.
    QTextCharFormat format;
    format.setFont(FontExtension::systemFontOfSize(pointSize));
    format.setForeground(ThemeColor::commonTextColor().color());
    AttributedString attributed(text, format);
    attributed.setParagraphStyle(ParagraphStyle{TextAlignmentLeft, LineBreakByWordWrapping});
    return attributed;
}

QLabel* caption(QWidget* parent, const QRect& frame)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setGeometry(frame);
    label->setFont(FontExtension::systemFontOfSize(13));
    return label;
}

} // namespace

ToolBoxViewCtrl::ToolBoxViewCtrl(ToolOpeners openers, std::function<bool()> riskSwitchState, QObject* parent)
    : QObject(parent), m_openers(std::move(openers)), m_riskSwitchState(std::move(riskSwitchState)),
      m_usageEvent([](const QString& category, const QString& action) {
          GaCollectManager::shareNewGaCollectManager().sendCollectAction(category, action);
      })
{
    NotificationCenter& center = NotificationCenter::defaultCenter();
    // Both observers may fire before the page is built: requests need no tiles, and `theme`
    // returns early without a panel.
    center.addObserver(this, kToolBoxSwitchViewNotification,
                       [this](const Notification& notification) { viewSwitchNotify(notification); });
    center.addObserver(this, kAppThemeDidChange, [this](const Notification&) { theme(); });
}

ToolBoxViewCtrl::~ToolBoxViewCtrl()
{
    // The observers capture `this`, so they are removed before anything is torn down.
    NotificationCenter::defaultCenter().removeObserver(this);
    // `m_boxBody` is a guarded pointer: if a parent widget has already deleted the page it is null
    // here, and the delete does nothing.
    delete m_boxBody;
}

QWidget* ToolBoxViewCtrl::view()
{
    if (!m_boxBody) {
        awakeFromNib();
    }
    return m_boxBody;
}

void ToolBoxViewCtrl::awakeFromNib()
{
    auto* body = new QWidget;
    m_boxBody = body;
    body->setObjectName(QStringLiteral("ToolBoxViewCtrl"));
    body->resize(kPanelWidth + 2 * kPanelMargin, kPanelHeight + 2 * kPanelMargin);
    // The filter lets the page follow its own resizes without a widget subclass; see
    // `eventFilter`.
    body->installEventFilter(this);
    m_viewToolkitBg = new BackgroundView(body);
    m_viewToolkitBg->setGeometry(0, 0, kPanelWidth, kPanelHeight);

    m_lblMediaTools = caption(m_viewToolkitBg, QRect(kPanelMargin, 0, kTileWidth * 2, kCaptionHeight));
    // The second caption is placed from its group's first tile: 174 - 20 - 8 = 146, which is 28
    // below the first row's end at 118.
    m_lblOtherTools =
        caption(m_viewToolkitBg, QRect(kPanelMargin, tileSlot(ToolBoxToolFixMetadata).y() - kCaptionHeight - 8,
                                       kTileWidth * 2, kCaptionHeight));
    m_lblMediaTools->setText(localized("Media Tools"));
    m_lblOtherTools->setText(localized("Assistant Tools"));

    for (uint64_t tool = 0; tool < ToolBoxLayout::kToolCount; ++tool) {
        auto* item = new ToolBoxItemView(tileSlot(tool), m_viewToolkitBg);
        item->setObjectName(QStringLiteral("toolboxItem%1").arg(tool));
        setItemValue(item, tool, localized(kTileTexts[tool].title), localized(kTileTexts[tool].subTitle));
    }
    // The switch is read once, while the page is built. A later change of the switch doesn't show
    // or hide the metadata tile.
    const bool riskOn = riskSwitchState();
    for (const auto& [tool, item] : m_toolboxItems) {
        // Hiding comes after `setItemValue`, which unhides each tile, and before `layout`, which
        // needs to know which slots are free.
        item->setHidden(isTileHidden(tool, riskOn));
    }
    layout();
    theme();
}

void ToolBoxViewCtrl::setItemValue(ToolBoxItemView* item, uint64_t type, const QString& title, const QString& subTitle)
{
    if (!item) {
        return;
    }
    item->setHidden(false);
    item->setItemType(type);
    item->setTitle(tileText(title, 12));
    item->setSubTitle(tileText(subTitle, subTitleFontSize(CommonFunUI::localLanguage())));
    item->setTarget(this);
    item->setIsEnabled(true);
    item->setClickAction([this](QObject* sender) { toolItemClick(sender); });
    // Registering a second item under the same number replaces the first in the map, and `layout`
    // and `theme` then no longer reach the first one.
    m_toolboxItems[type] = item;
}

bool ToolBoxViewCtrl::isTileHidden(uint64_t tool, bool riskSwitchOn)
{
    // Hiding a tile doesn't block its tool: `openTool` never asks this, so a notification can
    // still open the metadata editor while its tile is hidden.
    switch (tool) {
    case ToolBoxToolCastToTV:
    case ToolBoxToolCDBurner:
    case ToolBoxToolDuplarin:
    case ToolBoxToolCDRipper:
    case ToolBoxToolScreenRecorder:
        return true;
    case ToolBoxToolFixMetadata:
        return riskSwitchOn;
    default:
        return false;
    }
}

qreal ToolBoxViewCtrl::subTitleFontSize(const QString& language)
{
    return language == QLatin1String("fr") || language == QLatin1String("es") ? 10 : 11;
}

void ToolBoxViewCtrl::layout()
{
    // Runs once, from `awakeFromNib`, because it starts from the tiles' current positions and
    // moves them; a second run would pack tiles that are already packed. The layout works in
    // bottom-left numbers, so frames are flipped on the way in and back on the way out.
    const qreal height = m_viewToolkitBg->height();
    QList<ToolBoxLayout::Tile> tiles;
    for (const auto& [tool, item] : m_toolboxItems) {
        tiles.append({tool, Geometry::flipped(QRectF(item->geometry()), height), item->isHidden()});
    }
    // With the switch on, tile 3 is hidden and tiles 4 and 5 move one column left. The visible
    // tiles then span x 10 to 550, centre 280, and the panel is 840 wide, so everything shifts
    // right by 420 - 280 = 140.
    const ToolBoxLayout::Result placed = ToolBoxLayout::layout(QRectF(m_viewToolkitBg->rect()), tiles);
    for (qsizetype i = 0; i < tiles.size(); ++i) {
        m_toolboxItems[tiles[i].number]->move(Geometry::flipped(placed.frames[i], height).topLeft().toPoint());
    }
    // The group captions go with their tiles.
    const QPoint shift(int(placed.shift.x()), int(-placed.shift.y()));
    // The y shift changes sign because widget positions count down from the top. With the switch
    // off the visible rows run from 28 to 264, centre 146, against the panel's 238: the shift is
    // -92 in bottom-left numbers and the captions move down by 92.
    m_lblMediaTools->move(m_lblMediaTools->pos() + shift);
    m_lblOtherTools->move(m_lblOtherTools->pos() + shift);
}

void ToolBoxViewCtrl::setup()
{
    // Called for its effect: it builds the page if `setup` comes first, so the panel below exists.
    view();
    m_viewToolkitBg->setParent(m_boxBody);
    m_viewToolkitBg->raise();
    m_viewToolkitBg->show();
    centrePanel();
}

void ToolBoxViewCtrl::centrePanel()
{
    // Either can be missing when the page hasn't been built, and the page also when its parent has
    // deleted it.
    if (!m_boxBody || !m_viewToolkitBg) {
        return;
    }
    // Halves of the differences in bottom-left numbers are the same halves from the top.
    m_viewToolkitBg->move((m_boxBody->width() - m_viewToolkitBg->width()) / 2,
                          (m_boxBody->height() - m_viewToolkitBg->height()) / 2);
}

bool ToolBoxViewCtrl::eventFilter(QObject* watched, QEvent* event)
{
    // The page follows the window's size; the panel stays in its middle.
    if (watched == m_boxBody && event->type() == QEvent::Resize) {
        centrePanel();
    }
    // The event is passed on rather than consumed, so the page still handles its own resize.
    return QObject::eventFilter(watched, event);
}

bool ToolBoxViewCtrl::isRecording() const
{
    const auto recorder = m_toolboxItems.find(ToolBoxToolScreenRecorder);
    return recorder != m_toolboxItems.end() && !recorder->second->isEnabled();
}

void ToolBoxViewCtrl::theme()
{
    if (!m_viewToolkitBg) {
        return;
    }
    m_viewToolkitBg->setBackgroundColor(ThemeColor::backgroundColor());
    m_boxBody->setAutoFillBackground(true);
    QPalette bodyPalette = m_boxBody->palette();
    bodyPalette.setColor(QPalette::Window, ThemeColor::windowBackgroundColor().color());
    m_boxBody->setPalette(bodyPalette);
    // The labels exist whenever the panel does, as `awakeFromNib` makes all three before it calls
    // `theme`.
    for (QLabel* label : {m_lblMediaTools, m_lblOtherTools}) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, ThemeColor::commonTextColor().color());
        label->setPalette(palette);
    }
    const qreal subTitleSize = subTitleFontSize(CommonFunUI::localLanguage());
    for (const auto& [tool, item] : m_toolboxItems) {
        // The texts carry their colour: made again in the new theme's.
        item->setTitle(tileText(item->title().string(), 12));
        // The plain string is read back from the tile, so the wording stays as it was set and only
        // font and colour are made afresh.
        item->setSubTitle(tileText(item->subTitle().string(), subTitleSize));
        // The index stays in range because the map's keys come from the loop up to `kToolCount` in
        // `awakeFromNib`.
        const TileIcon& icon = kTileIcons[tool];
        item->setFavicon(icon.sheet ? UIManager::sliceNamed(QLatin1String(icon.slice), QLatin1String(icon.sheet))
                                    : UIManager::sliceNamedInMain(QLatin1String(icon.slice)));
    }
}

ToolBoxItemView* ToolBoxViewCtrl::toolboxItem(uint64_t tool) const
{
    const auto found = m_toolboxItems.find(tool);
    return found == m_toolboxItems.end() ? nullptr : found->second;
}

void ToolBoxViewCtrl::viewSwitchNotify(const Notification& notification)
{
    // A queued request may run after the page is gone, so the handler holds a guarded pointer
    // instead of `this`. It takes its own copy of the notification, since the reference belongs to
    // the poster.
    QPointer<ToolBoxViewCtrl> self(this);
    const auto handle = [self, notification] {
        if (self) {
            self->toolItemNofityHandle(notification);
        }
    };
    // A request without the sync key reads as false and is queued, so its poster doesn't wait for
    // the tool's window to close.
    if (notification.userInfo.value(kToolBoxSyncKey).toBool()) {
        // On the GUI thread this runs inside the post; from a worker the poster waits for it.
        MainQueue::sync(handle);
    } else {
        MainQueue::async(handle);
    }
}

void ToolBoxViewCtrl::toolItemNofityHandle(const Notification& notification)
{
    const QVariant type = notification.userInfo.value(kToolBoxItemTypeKey);
    // A request that names no tool is dropped without a log line; one whose value can't be read as
    // a number is logged below. Text such as "4" converts and counts as a number.
    if (!type.isValid()) {
        return;
    }
    bool isNumber = false;
    const uint64_t tool = type.toULongLong(&isNumber);
    if (!isNumber) {
        IM_Logger::share().logInfo("toolbox request with a tool that is not a number: %s",
                                   qUtf8Printable(type.toString()));
        return;
    }
    // If the notification's object holds no QObject the requester is null, which matters to the
    // metadata editor alone among the checks in `openTool`.
    openTool(tool, notification.userInfo, notification.object.value<QObject*>());
}

QString ToolBoxViewCtrl::usageAction(uint64_t tool)
{
    // The result also decides whether a tool exists: `openTool` shows the reminder for any number
    // that gets an empty string. A new tool therefore needs a case here as well as an entry in the
    // opener table.
    switch (tool) {
    case ToolBoxToolImageConverter:
        return QStringLiteral("Toolbox_Image Converter");
    case ToolBoxToolGifMaker:
        return QStringLiteral("Toolbox_GIF Maker");
    case ToolBoxToolFixMetadata:
        return QStringLiteral("Toolbox_FixVideoMetadata");
    case ToolBoxToolVideoCompress:
        return QStringLiteral("Toolbox_Compress");
    case ToolBoxToolVRConverter:
        return QStringLiteral("Toolbox_VR Converter");
    default:
        return {};
    }
}

void ToolBoxViewCtrl::openTool(uint64_t tool, const QVariantMap& userInfo, QObject* requester)
{
    // The order of the checks decides what is recorded. The ignored number ends silently, an
    // unknown one such as 2 shows the reminder, and the metadata editor without a requester ends
    // silently, all three before the usage event is sent.
    if (tool == ToolBoxToolIgnored) {
        return;
    }
    const QString action = usageAction(tool);
    if (action.isEmpty()) {
        showReminder();
        return;
    }
    // The metadata editor reports to its requester: without one there is nothing to open.
    if (tool == ToolBoxToolFixMetadata && !requester) {
        return;
    }
    // The event goes out before the opener is looked up, so a known tool with no registered window
    // is still counted, and then logged as an error. An empty function set through `setUsageEvent`
    // turns the recording off.
    if (m_usageEvent) {
        m_usageEvent(kUsageCategory, action);
    }
    const auto opener = m_openers.find(tool);
    if (opener == m_openers.end() || !opener->second) {
        IM_Logger::share().logError("no window is registered for toolbox item %llu", qulonglong(tool));
        return;
    }
    // A copy: an opener may replace the table's entries while its window runs.
    const ToolOpener open = opener->second;
    open(userInfo, requester);
}

void ToolBoxViewCtrl::showReminder()
{
    QMessageBox alert(QMessageBox::NoIcon, kReminderTitle, kReminderMessage);
    alert.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    alert.setWindowModality(Qt::ApplicationModal);
    // Blocks until the alert is closed, so the request that led here returns only then.
    alert.exec();
}

void ToolBoxViewCtrl::toolItemClick(QObject* sender)
{
    auto* item = qobject_cast<ToolBoxItemView*>(sender);
    if (!item) {
        return;
    }
    // A click is handled directly, without a post through the notification centre, but takes the
    // same path as a posted request. Passing the hub as the object gives the metadata editor a
    // requester, so it opens in style 1.
    toolItemNofityHandle(Notification{kToolBoxSwitchViewNotification,
                                      QVariant::fromValue<QObject*>(this),
                                      {{kToolBoxItemTypeKey, QVariant::fromValue(quint32(item->itemType()))}}});
}
