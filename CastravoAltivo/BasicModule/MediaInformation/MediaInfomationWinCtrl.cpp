/*
 * Builds a fixed-layout modal window that lists a media item's general data and one panel for each
 * stream. A showing places the window, refills the general block, stacks new panels below it in
 * video, audio, subtitle order and then blocks in the dialog's exec. The three panel lists hold
 * what is on display, and Copy reads its text back from the same labels and panels. Closing
 * through the close box drops the panels and the item, while the window itself stays for the next
 * showing.
 */
#include "BasicModule/MediaInformation/MediaInfomationWinCtrl.h"

#include "BasicModule/MediaInformation/AudioStreamInfoViewCtrl.h"
#include "BasicModule/MediaInformation/MediaInfomationView.h"
#include "BasicModule/MediaInformation/SubtitleStreamInfoViewCtrl.h"
#include "BasicModule/MediaInformation/VideoStreamInfoViewCtrl.h"
#include "Foundation/CocoaAdditions/FontExtension.h"
#include "Foundation/CocoaAdditions/WindowCommon.h"
#include "Foundation/CocoaControl/Control/CustomizeScroller.h"
#include "Foundation/CocoaControl/Control/MGHoverButton.h"
#include "Foundation/CocoaControl/View/BackgroundView.h"
#include "Foundation/CocoaControl/Window/ModalRunDialog.h"
#include "Foundation/Common/GolobFun.h"
#include "Foundation/GlobalDefine/GlobalFunction.h"
#include "Foundation/ThemeKit/ThemeColor.h"
#include "Foundation/ThemeKit/WidgetThemeColors.h"

#include "Basterra/BasterraHelpers.h"
#include "Basterra/IM_Logger.h"
#include "Questrel/IM_MediaItem.h"
#include "Questrel/ProgramInfo.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>

namespace {

constexpr int kWindowWidth = 480;
constexpr int kWindowHeight = 520;
constexpr int kButtonBarHeight = 56;
constexpr int kBaseHeight = 240;
constexpr int kPairStep = 26;

QString localized(const char* text)
{
    return QCoreApplication::translate("MediaInformation", text);
}

// Built on first use, so a factory may be set even while other statics are still being
// initialised.
IMediaInformationWindow::Factory& factory()
{
    static IMediaInformationWindow::Factory current;
    return current;
}

} // namespace

void IMediaInformationWindow::setFactory(Factory fn)
{
    factory() = std::move(fn);
}

std::unique_ptr<IMediaInformationWindow> IMediaInformationWindow::make()
{
    return factory() ? factory()() : std::make_unique<MediaInfomationWinCtrl>();
}

MediaInfomationWinCtrl::MediaInfomationWinCtrl() : m_window(std::make_unique<ModalRunDialog>(0))
{
    // The panels and the item are released before done ends the modal run. The handler captures
    // this, which is why the destructor empties it.
    m_window->onCloseBox = [this] {
        windowWillClose();
        m_window->done(0);
    };
    m_window->setWindowTitle(localized("Information"));
    m_window->resize(kWindowWidth, kWindowHeight);
    WindowCommon::zoomButtonHidden(m_window.get(), true);
    WindowCommon::miniButtonHidden(m_window.get(), true);
    WidgetThemeColors::setBackgroundColor(m_window.get(), ThemeColor::windowBackgroundColor());

    m_scrollView = new QScrollArea(m_window.get());
    m_scrollView->setGeometry(0, 0, kWindowWidth, kWindowHeight - kButtonBarHeight);
    m_scrollView->setFrameShape(QFrame::NoFrame);
    m_scrollView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The document keeps the size it is given, so resetStreamsInfoViewsAndInfos must set its
    // height for each item.
    m_scrollView->setWidgetResizable(false);
    auto* scroller = new CustomizeScroller(Qt::Vertical, m_scrollView);
    scroller->awakeFromNib();
    scroller->setSlotColor(ThemeColor::slotColor());
    m_scrollView->setVerticalScrollBar(scroller);
    m_infoView = new MediaInfomationView;
    m_infoView->setBackgroundColor(ThemeColor::windowBackgroundColor());
    m_infoView->resize(kWindowWidth, kBaseHeight);
    // The scroll area takes ownership of the document here, and the general block goes with it as
    // its child.
    m_scrollView->setWidget(m_infoView);
    WidgetThemeColors::setBackgroundColor(m_scrollView->viewport(), ThemeColor::windowBackgroundColor());

    m_baseView = new QWidget(m_infoView);
    m_baseView->setGeometry(0, 0, kWindowWidth, kBaseHeight);
    // The order must match the indexes Name, Format, Duration and so on, by which resetBaseInfo
    // picks the value labels.
    const char* labels[kBasePairCount] = {
        "Name:", "Format:", "Duration:", "Bit Rate:", "Size:", "Video Stream:", "Auido Stream:", "Subtitle Stream:"};
    for (int i = 0; i < kBasePairCount; ++i) {
        auto* label = new QLabel(localized(labels[i]), m_baseView);
        // Row i starts at 16 + i * 26. The last of these labels, i = 7, starts at 198 and ends at
        // 218, inside the block's 240.
        label->setGeometry(20, 16 + i * kPairStep, 130, 20);
        auto* value = new QLabel(m_baseView);
        value->setGeometry(160, 16 + i * kPairStep, kWindowWidth - 180, 20);
        // Lets the user select and copy a single value with the mouse; the labels beside them stay
        // plain.
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        for (QLabel* text : {label, value}) {
            text->setFont(FontExtension::systemFontOfSize(12));
            WidgetThemeColors::setTextColor(text, ThemeColor::commonTextColor());
        }
        m_baseLabels[i] = label;
        m_baseValues[i] = value;
    }

    m_splitLine1 = new BackgroundView(m_window.get());
    m_splitLine1->setBackgroundColor(ThemeColor::splitterLineColor());
    m_splitLine1->setGeometry(0, kWindowHeight - kButtonBarHeight, kWindowWidth, 1);
    m_copyBtn = new MGHoverButton(m_window.get());
    m_copyBtn->setButtonDisplayType(MGHoverButtonDisplayTypeFill);
    m_copyBtn->setText(localized("Copy"));
    // Copy starts at 480 - 20 - 168 - 10 = 282 and ends at 366. Close starts at 376 and ends at
    // 460, which leaves a gap of 10 between them and 20 at the right edge.
    m_copyBtn->setGeometry(kWindowWidth - 20 - 2 * 84 - 10, kWindowHeight - kButtonBarHeight + 15, 84, 26);
    m_closeBtn = new MGHoverButton(m_window.get());
    m_closeBtn->setButtonDisplayType(MGHoverButtonDisplayTypeDialog);
    m_closeBtn->setText(localized("Close"));
    m_closeBtn->setGeometry(kWindowWidth - 20 - 84, kWindowHeight - kButtonBarHeight + 15, 84, 26);
    connect(m_copyBtn, &QAbstractButton::clicked, this, &MediaInfomationWinCtrl::copyClick);
    connect(m_closeBtn, &QAbstractButton::clicked, this, &MediaInfomationWinCtrl::closeClick);
}

MediaInfomationWinCtrl::~MediaInfomationWinCtrl()
{
    // Panels own their views: they go before the window that shows them.
    m_window->onCloseBox = {};
    clearStreamsInfoViews();
}

QDialog* MediaInfomationWinCtrl::window() const
{
    return m_window.get();
}

// For a parent at (100, 50) of 1000x700 and a window of 480x520 the origin is (100 + 260, 50 + 90)
// = (360, 140). A window larger than its parent sticks out on both sides. Only a rectangle with
// all four values zero gives no origin.
std::optional<QPoint> MediaInfomationWinCtrl::centredOrigin(const QRect& parent, const QSize& window)
{
    if (parent.x() == 0 && parent.y() == 0 && parent.width() == 0 && parent.height() == 0) {
        return std::nullopt;
    }
    return QPoint(parent.x() + (parent.width() - window.width()) / 2,
                  parent.y() + (parent.height() - window.height()) / 2);
}

void MediaInfomationWinCtrl::showInformation(const std::shared_ptr<IM_MediaItem>& item, const QRect& parentRect)
{
    runModalWithMediaItem(item, parentRect);
}

// Returns the dialog's result code once the modal run ends. The content must be filled before
// exec, which does not return until then.
int MediaInfomationWinCtrl::runModalWithMediaItem(const std::shared_ptr<IM_MediaItem>& item, const QRect& parentRect)
{
    m_window->winId(); // the frame is known once the native window exists
    const auto origin = centredOrigin(parentRect, m_window->frameGeometry().size());
    if (origin) {
        m_window->move(*origin);
    } else {
        WindowCommon::moveWindowToCenter(m_window.get(), QRect());
    }
    resetStreamsInfoViewsAndInfos(item);
    return m_window->exec();
}

QRect MediaInfomationWinCtrl::streamInfoFrameByStartY(int y, int fixedHeight) const
{
    return QRect(0, y, m_baseView->width(), fixedHeight);
}

// Replaces everything on display. A null item, or one without program info, is shown with the
// empty record: no panels, and an empty path for the general block.
void MediaInfomationWinCtrl::resetStreamsInfoViewsAndInfos(const std::shared_ptr<IM_MediaItem>& item)
{
    clearStreamsInfoViews();
    m_mediaItem = item;
    const std::shared_ptr<ProgramInfo> program = item ? item->programInfo() : nullptr;
    // Static so that the reference below stays valid; the local program pointer keeps a real
    // record alive until the panels are filled.
    static const ProgramInfo none;
    const ProgramInfo& info = program ? *program : none;
    resetBaseInfo(info, item ? item->mediaPath() : QString());

    const int base = m_baseView->height();
    // The document is made tall enough for all panels before they are added. Two audio streams and
    // nothing else give 240 + 2 * 180 = 600.
    const int height = base + VideoStreamInfoViewCtrl::kHeight * int(info.videoStreamInfos.count()) +
                       AudioStreamInfoViewCtrl::kHeight * int(info.audioStreamInfos.count()) +
                       SubtitleStreamInfoViewCtrl::kHeight * int(info.subPicStreamInfos.count());
    // Before the first showing the viewport has no size yet: the area less its scroll bar.
    const int width = m_scrollView->isVisible()
                          ? m_scrollView->viewport()->width()
                          : m_scrollView->width() - m_scrollView->verticalScrollBar()->sizeHint().width();
    m_infoView->setGeometry(0, 0, width, height);
    // streamInfoFrameByStartY takes the panel width from this block, so it must have its new width
    // before panels are added.
    m_baseView->setGeometry(0, 0, m_infoView->width(), base);
    m_infoView->update();

    // The three calls share y, so each kind of stream starts where the one before it ended.
    int y = base;
    addPanels(info.videoStreamInfos, m_video, y);
    addPanels(info.audioStreamInfos, m_audio, y);
    addPanels(info.subPicStreamInfos, m_subtitle, y);
}

// Panel is deduced from the list passed in, which also fixes the row height. On return y is the
// bottom edge of the last panel added, or unchanged for an empty list.
template <class Panel, class Streams>
void MediaInfomationWinCtrl::addPanels(const Streams& streams, QList<std::shared_ptr<Panel>>& panels, int& y)
{
    for (size_t i = 0; i < streams.count(); ++i) {
        const auto* stream = streams.itemAtIndex(i);
        // A null entry gets no panel and no space, so the next one moves up. The index given to a
        // panel still counts the null entry.
        if (!stream) {
            continue;
        }
        auto panel = std::make_shared<Panel>();
        panel->view()->setParent(m_infoView);
        panel->setFrame(streamInfoFrameByStartY(y, Panel::kHeight));
        // setParent hides a widget, and a child added to a visible parent stays hidden until
        // shown, so this call is needed.
        panel->view()->show();
        panel->setStreamInfoIndex(int(i));
        panel->setStreamInfo(*stream);
        panels.append(panel);
        y += Panel::kHeight;
    }
}

// Name and format come from the path, not from the probe: "trip.part1.mkv" gives "trip.part1" and
// "mkv". The size is read from the file at that path; the other values come from info.
void MediaInfomationWinCtrl::resetBaseInfo(const ProgramInfo& info, const QString& path)
{
    const QFileInfo file(path);
    m_baseValues[Name]->setText(file.completeBaseName());
    m_baseValues[Format]->setText(file.suffix());
    m_baseValues[Duration]->setText(GetTimeString(info.mediaLength));
    m_baseValues[CodeRate]->setText(GolobFun::speed(info.bitrate));
    m_baseValues[FileSize]->setText(convertSizeToMacOSString(getFileSize(path)));
    m_baseValues[VideoCount]->setText(QString::number(info.videoStreamInfos.count()));
    m_baseValues[AudioCount]->setText(QString::number(info.audioStreamInfos.count()));
    m_baseValues[SubtitleCount]->setText(QString::number(info.subPicStreamInfos.count()));
}

// Gives one "label value" line for each row, in the language on display, because it reads the
// labels themselves.
QString MediaInfomationWinCtrl::getBaseInfo() const
{
    QString info;
    for (int i = 0; i < kBasePairCount; ++i) {
        // Both markers are filled in one pass, so a percent sign in a file name can't be taken for
        // a marker.
        info += QStringLiteral("%1 %2\n").arg(m_baseLabels[i]->text(), m_baseValues[i]->text());
    }
    IM_Logger::share().logDebug("%s baseInfo:%s", __func__, qUtf8Printable(info));
    return info;
}

// Follows the order on screen: general block, video, audio, subtitles. After clearStreamsInfoViews
// only the general block is left to copy.
QString MediaInfomationWinCtrl::copyText() const
{
    QString text = getBaseInfo();
    for (const auto& panel : m_video) {
        text += panel->getStreamInfo();
    }
    for (const auto& panel : m_audio) {
        text += panel->getStreamInfo();
    }
    for (const auto& panel : m_subtitle) {
        text += panel->getStreamInfo();
    }
    return text;
}

void MediaInfomationWinCtrl::copyClick()
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(copyText());
}

void MediaInfomationWinCtrl::closeClick()
{
    m_window->close();
}

// The lists hold the panels by shared pointer, so clearing them releases the panels and, with
// them, their views. The document keeps its height until the next reset.
void MediaInfomationWinCtrl::clearStreamsInfoViews()
{
    m_video.clear();
    m_audio.clear();
    m_subtitle.clear();
}

// Lets go of the item, so this window, kept for later showings, does not hold it in memory in
// between.
void MediaInfomationWinCtrl::windowWillClose()
{
    clearStreamsInfoViews();
    m_mediaItem.reset();
}
