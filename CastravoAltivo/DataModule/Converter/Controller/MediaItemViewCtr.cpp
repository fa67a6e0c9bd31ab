/*
 * Shows one media item as a row of widgets and keeps that row in step with the item, its
 * conversion status and the user's choices. The widgets are built on first need: nearly every
 * entry point calls loadViewIfNeeded(), which builds, configures and fills the row, then runs the
 * queued steps. Item data reaches the labels through updateWithMediaItem(); task callbacks turn
 * into a status, and setConverterStatus() picks the running or the finished look. Clicks change
 * little here and are mostly handed to m_delegate. The merge, smart convert and will-delete flags
 * are shared state that many of these methods read, so they must be set before a refresh.
 */
#include "DataModule/Converter/Controller/MediaItemViewCtr.h"

#include "Basterra/BasterraHelpers.h"
#include "Basterra/IM_Logger.h"
#include "Basterra/LoggedValue.h"
#include "DataModule/Converter/Controller/LoadSubtitle/LoadSubtitleManager.h"
#include "DataModule/Converter/Controller/LoadSubtitle/LoadSubtitleManagerDelegate.h"
#include "DataModule/Converter/Controller/MediaItemViewCtrDelegate.h"
#include "DataModule/Converter/Model/External/IM_MediaItem+Extended.h"
#include "DataModule/Converter/View/BackGroundFrameView.h"
#include "DataModule/Converter/View/HMEditTitle.h"
#include "DataModule/Converter/View/TitleFormatter.h"
#include "Foundation/CocoaControl/Control/CustomPopUpButton.h"
#include "Foundation/CocoaControl/Control/CustomerProgressView.h"
#include "Foundation/CocoaControl/Control/MGCheckButton.h"
#include "Foundation/CocoaControl/Control/MGHoverButton.h"
#include "Foundation/CocoaControl/Control/MGPullDownButton.h"
#include "Foundation/CocoaControl/View/TipsViewCtrl.h"
#include "Foundation/GlobalDefine/GlobalFunction.h"
#include "Foundation/ThemeKit/ThemeColor.h"
#include "Foundation/UIManager/UIManager.h"
#include "Menvoy/CMMenu.h"
#include "Menvoy/CMMenuItem.h"
#include "Questrel/IM_MediaItem.h"
#include "Velmora/IM_ConvertTask.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QStackedWidget>

namespace {

// All visible texts come from the one "Localizable" context. A text with no translation comes back
// unchanged, so the result can always be shown.
QString localized(const char* text)
{
    return QCoreApplication::translate("Localizable", text);
}

// This title is also the key by which updateVideoMode() and menuWillOpen() find the item in the
// menu, so it must be passed through localized() wherever it is added or searched for.
const char* const kVideoModePlaceholder = "Video Mode...";

// The row is kRowHeight high and at least kRowWidth wide (its width at creation); the right-hand
// column (choosers or progress, status, convert button) is kRightColumn from the right edge.
constexpr int kRowWidth = 830;
// buildView() fixes the row to this height; a change of width is the case layoutRow() handles.
constexpr int kRowHeight = 112;
constexpr int kRightColumn = 230;
// At the creation width this gives 830 - 230 = 600, and the status text starts at 620. layoutRow()
// works out the same column again from the real width.
constexpr int kStatusIconX = kRowWidth - kRightColumn;
constexpr int kStatusTextX = kStatusIconX + 20;
constexpr int kStatusY = 85;
// The button is 24 high, so it ends at 106, inside the 112 of the row. layoutRow() centres the
// status line on it.
constexpr int kConvertButtonY = 82;
constexpr int kInfoBoxY = 24;
// This is the least height. layoutRow() makes the boxes higher when the fonts need more room, and
// moves the edit strip down with them.
constexpr int kInfoBoxHeight = 54;

// A null image leaves the label empty, for labels whose picture is chosen later from the item or
// the row's state.
QLabel* imageLabel(QWidget* parent, const QRect& frame, const QImage& image = {})
{
    auto* label = new QLabel(parent);
    label->setGeometry(frame);
    label->setAlignment(Qt::AlignCenter);
    if (!image.isNull()) {
        label->setPixmap(QPixmap::fromImage(image));
    }
    return label;
}

QLabel* textLabel(QWidget* parent, const QRect& frame, int pointSize)
{
    auto* label = new QLabel(parent);
    // File, page and device names are shown as typed, never read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setGeometry(frame);
    QFont font = label->font();
    font.setPointSize(pointSize);
    label->setFont(font);
    QPalette colours = label->palette();
    colours.setColor(QPalette::WindowText, ThemeColor::commonTextColor().color());
    label->setPalette(colours);
    return label;
}

// Changes the palette and not a style sheet, the same way textLabel() gives the first colour, so
// the running and finished looks can switch colours back and forth.
void setTextColour(QLabel* label, const QColor& colour)
{
    QPalette colours = label->palette();
    colours.setColor(QPalette::WindowText, colour);
    label->setPalette(colours);
}

// The four names are slices of the shared MainSlice picture, one for each button state. Passing
// the same name twice makes two states look alike.
void setFourSlices(MGHoverButton* button, const char* normal, const char* hover, const char* down, const char* disabled)
{
    button->setImageName(QStringLiteral("MainSlice"));
    button->setNormalSliceName(QString::fromLatin1(normal));
    button->setHoverSliceName(QString::fromLatin1(hover));
    button->setDownSliceName(QString::fromLatin1(down));
    button->setDisableSliceName(QString::fromLatin1(disabled));
}

QFrame* infoBox(QWidget* parent, const QRect& frame, const QColor& border, const QColor& fill)
{
    auto* box = new QFrame(parent);
    box->setGeometry(frame);
    // The selector names the object because QLabel is itself a QFrame: a plain QFrame rule would
    // also draw the border around each label inside the box. HexArgb keeps the alpha of the theme
    // colours.
    box->setStyleSheet(QStringLiteral("QFrame#infoBox { border: 1px solid %1; background: %2; }")
                           .arg(border.name(QColor::HexArgb), fill.name(QColor::HexArgb)));
    box->setObjectName(QStringLiteral("infoBox"));
    return box;
}

// `picture` scaled to fit `size` keeping its shape, centred on black.
QImage centredOnBlack(const QImage& picture, const QSize& size)
{
    // The result has exactly the size asked for, whatever the shape of the picture. A null picture
    // gives a plain black image, not a null one.
    QImage result(size, QImage::Format_ARGB32_Premultiplied);
    result.fill(Qt::black);
    if (!picture.isNull()) {
        QPainter painter(&result);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // For example, a 1920x1080 picture in a 120x76 thumbnail becomes 120x67 and is drawn 4
        // pixels from the top, with black above and below.
        const QSize fitted = picture.size().scaled(size, Qt::KeepAspectRatio);
        painter.drawImage(QRect(QPoint((size.width() - fitted.width()) / 2, (size.height() - fitted.height()) / 2),
                                fitted),
                          picture);
    }
    return result;
}

} // namespace

MediaItemViewCtr::MediaItemViewCtr(std::shared_ptr<IM_MediaItem> item, QObject* parent)
    : MediaItemViewCtr(std::move(item), ViewLoading::AtOnce, parent)
{
}

// With any other loading choice than AtOnce the item is only stored, and the row is built by the
// first call that needs it.
MediaItemViewCtr::MediaItemViewCtr(std::shared_ptr<IM_MediaItem> item, ViewLoading loading, QObject* parent)
    : QObject(parent), m_mediaItem(std::move(item))
{
    if (loading == ViewLoading::AtOnce) {
        loadViewIfNeeded();
    }
}

// The row is created without a parent, so it is deleted here together with its child widgets. If
// it was never built the pointer is null, and deleting null does nothing.
MediaItemViewCtr::~MediaItemViewCtr()
{
    delete m_view.data();
}

// Asking for the view builds it. Code that must not cause that uses viewIfLoaded() instead.
QWidget* MediaItemViewCtr::view() const
{
    return loaded().m_view.data();
}

// Returns null until the row has been built, and never starts the loading itself.
QWidget* MediaItemViewCtr::viewIfLoaded() const
{
    return m_view.data();
}

const MediaItemViewCtr& MediaItemViewCtr::loaded() const
{
    // Loading changes what the row shows, not what it is: a const caller may load it.
    const_cast<MediaItemViewCtr*>(this)->loadViewIfNeeded();
    return *this;
}

// Does its work once. The order matters: the controls must exist before they are configured, and
// be configured before the item's data goes into them. Queued steps come last, so they find a
// complete row.
void MediaItemViewCtr::loadViewIfNeeded()
{
    if (m_viewLoaded) {
        return;
    }
    // Set before the work starts, because setUpControls() and updateWithMediaItem() call methods
    // that call loadViewIfNeeded() again. Set any later, those calls would start building a second
    // row.
    m_viewLoaded = true;
    buildView();
    setUpControls();
    updateWithMediaItem(m_mediaItem);
    // An item without video, or no item at all, leaves nothing to crop or to apply effects to.
    const bool hasVideo = m_mediaItem && m_mediaItem->hasVideo();
    m_btnCrop->setEnabled(hasVideo);
    m_btnEffect->setEnabled(hasVideo);
    // Each step may queue further ones; they run in the order they were asked for.
    while (!m_whenViewLoads.isEmpty()) {
        // The step is taken out of the list before it runs, so the list can change during the call
        // without upsetting the loop.
        const auto step = m_whenViewLoads.takeFirst();
        step(*this);
    }
}

// Lets a caller ask for work on the row without forcing it to be built. The step waits until
// loading unless the row is already there.
void MediaItemViewCtr::whenViewLoads(std::function<void(MediaItemViewCtr&)> step)
{
    // The flag is already set while loading is under way, so a step handed in at that time runs at
    // once and does not join the queue.
    if (m_viewLoaded) {
        step(*this);
    } else {
        m_whenViewLoads.append(std::move(step));
    }
}

// Creates the widgets and connects the clicks; pictures, texts and states follow in
// setUpControls(). The positions are those for a row 830 wide, and layoutRow() replaces the ones
// that depend on the width.
void MediaItemViewCtr::buildView()
{
    // Created without a parent, so this object stays responsible for deleting it.
    m_view = new QWidget;
    QWidget* row = m_view.data();
    row->setObjectName(QStringLiteral("MediaItemView"));
    row->setFixedHeight(kRowHeight);
    row->setMinimumWidth(kRowWidth);
    row->resize(kRowWidth, kRowHeight);

    m_arrow = imageLabel(row, QRect(2, 46, 12, 20));
    m_lockUp = imageLabel(row, QRect(2, 0, 12, 16));
    m_lockBelow = imageLabel(row, QRect(2, kRowHeight - 16, 12, 16));
    m_thumbnail = imageLabel(row, QRect(18, 18, 120, 76));
    m_playButton = new MGHoverButton(row);
    // Centred on the thumbnail: 62 + 16 and 18 + 60 are both 78 across, and 40 + 16 and 18 + 38
    // are both 56 down.
    m_playButton->setGeometry(62, 40, 32, 32);
    m_deleteButton = new MGHoverButton(row);
    m_deleteButton->setGeometry(kRowWidth - 22, 4, 16, 16);

    // Created before the title, the boxes and the edit strip. Later siblings are stacked above
    // earlier ones, so this background stays behind them.
    m_paramView = new BackGroundFrameView(row);
    m_paramView->setGeometry(146, 0, 440, kRowHeight);
    m_lblDisplayName = new HMEditTitle(row);
    m_lblDisplayName->setGeometry(150, 2, 380, 21);
    m_editFlag = imageLabel(row, QRect(534, 6, 16, 16));

    m_originalBox = infoBox(row, QRect(150, kInfoBoxY, 200, kInfoBoxHeight),
                            ThemeColor::mediaInfoboxLineColor().color(), ThemeColor::mediaInfoboxColor().color());
    m_targetBox = infoBox(row, QRect(360, kInfoBoxY, 200, kInfoBoxHeight), ThemeColor::mediaInfoboxLineColor().color(),
                          ThemeColor::mediaInfoboxColor().color());
    m_blackBox = infoBox(row, QRect(150, 78, 410, 22), ThemeColor::mediaEditBoxColor().color(),
                         ThemeColor::mediaEditBoxColor().color());

    // The two information boxes: caption, then format / resolution over size / duration, each
    // line as high as its font needs.
    const auto fillBox = [this](QFrame* box, const char* prefix, const char* caption) {
        auto* captionLabel = textLabel(box, QRect(6, 1, 90, 14), 11);
        // The height follows the font, and layoutRow() places the value lines directly below it.
        captionLabel->setFixedHeight(captionLabel->fontMetrics().height());
        captionLabel->setObjectName(QStringLiteral("lbl%1Cat_").arg(QLatin1String(prefix)));
        captionLabel->setText(localized(caption));
        // These names become part of the labels' object names, such as "lblOriginalResolutian_".
        // layoutRow() and updateWithMediaItem() find the labels by them, so the spelling must be
        // the same in all three places. The icons below are listed in the same order.
        const char* const names[] = {"Format", "Resolutian", "Size", "Time"};
        const char* const icons[] = {"Slice-picture-127_", "Slice-picture-129_", "Slice-picture-133_",
                                     "Slice-picture-131_"};
        for (int i = 0; i < 4; ++i) {
            auto* icon =
                imageLabel(box, QRect(0, 0, 10, 10), UIManager::sliceNamedInMain(QString::fromLatin1(icons[i])));
            icon->setObjectName(QStringLiteral("%1%2ImgView_").arg(QLatin1String(prefix), QLatin1String(names[i])));
            auto* value = textLabel(box, QRect(0, 0, 84, 12), 10);
            value->setObjectName(QStringLiteral("lbl%1%2_").arg(QLatin1String(prefix), QLatin1String(names[i])));
        }
    };
    fillBox(m_originalBox, "Original", "Source");
    fillBox(m_targetBox, "Target", "Target");

    m_btnTrim = new MGHoverButton(m_blackBox);
    m_btnCrop = new MGHoverButton(m_blackBox);
    m_btnEffect = new MGHoverButton(m_blackBox);
    m_btnMetaData = new MGHoverButton(m_blackBox);
    m_btnVideoCompress = new MGHoverButton(m_blackBox);
    // The five buttons start at 4, 30, 56, 82 and 108: each is 20 wide with a gap of 6.
    int x = 4;
    for (MGHoverButton* button : {m_btnTrim, m_btnCrop, m_btnEffect, m_btnMetaData, m_btnVideoCompress}) {
        button->setGeometry(x, 1, 20, 20);
        x += 26;
    }
    m_btnChangFormat = new MGHoverButton(row);
    m_btnChangFormat->setGeometry(566, 42, 28, 28);
    m_smartMark = imageLabel(row, QRect(568, 8, 24, 20));

    // Two pages share this place: the progress bar while a conversion runs, and the audio,
    // subtitle and VR choosers otherwise. The running and finished looks switch between them.
    m_displayBox = new QStackedWidget(row);
    m_displayBox->setGeometry(kStatusIconX, 4, 200, 72);
    m_progressView = new QWidget;
    m_progressBar = new CustomerProgressView(m_progressView);
    m_progressBar->setGeometry(0, 30, 160, 8);
    m_lblProgress = textLabel(m_progressView, QRect(164, 24, 36, 20), 11);
    m_subTitleView = new QWidget;
    m_audioPullDown = new MGPullDownButton(m_subTitleView);
    m_audioPullDown->setGeometry(0, 0, 196, 22);
    m_subtitlePullDown = new MGPullDownButton(m_subTitleView);
    m_subtitlePullDown->setGeometry(0, 25, 196, 22);
    m_vrModePop = new CustomPopUpButton(m_subTitleView);
    m_vrModePop->setGeometry(0, 50, 196, 22);
    // Both pages were created without a parent; the stacked widget takes ownership of them here.
    m_displayBox->addWidget(m_progressView);
    m_displayBox->addWidget(m_subTitleView);

    m_statusImage = imageLabel(row, QRect(kStatusIconX, kStatusY + 1, 16, 16));
    m_lblStatus = textLabel(row, QRect(kStatusTextX, kStatusY, 91, 18), 13);
    m_convertButton = new MGHoverButton(row);
    m_cancelButton = new MGHoverButton(row);

    connect(m_convertButton, &QAbstractButton::clicked, this, &MediaItemViewCtr::clickPauseOrResume);
    connect(m_cancelButton, &QAbstractButton::clicked, this, &MediaItemViewCtr::clickCancelBtn);
    connect(m_deleteButton, &QAbstractButton::clicked, this, &MediaItemViewCtr::clickDeleteBtn);
    connect(m_playButton, &QAbstractButton::clicked, this, &MediaItemViewCtr::playButtonClick);
    connect(m_btnTrim, &QAbstractButton::clicked, this, &MediaItemViewCtr::clickTrimBtn);
    connect(m_btnCrop, &QAbstractButton::clicked, this, &MediaItemViewCtr::clickCropBtn);
    connect(m_btnEffect, &QAbstractButton::clicked, this, &MediaItemViewCtr::clickEffectBtn);
    connect(m_btnChangFormat, &QAbstractButton::clicked, this, &MediaItemViewCtr::clickSeleteFormat);
    connect(m_btnMetaData, &QAbstractButton::clicked, this, &MediaItemViewCtr::clickMetaDataInfo);
    connect(m_btnVideoCompress, &QAbstractButton::clicked, this, &MediaItemViewCtr::clickVideoCompress);
    connect(m_lblDisplayName, &HMEditTitle::editingDidEnd, this, &MediaItemViewCtr::controlTextDidEndEditing);

    buildChoosers();
    // Installed after the controls exist, because layoutRow() uses them without checking. The
    // resize made at the top of this method is therefore not seen by the filter, and
    // setUpControls() calls layoutRow() itself.
    row->installEventFilter(this);
}

// Watches the row's resizes from outside, as the row is a plain QWidget. The event is passed on
// and not consumed, so the row still handles it.
bool MediaItemViewCtr::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_view.data() && event->type() == QEvent::Resize) {
        layoutRow();
    }
    return QObject::eventFilter(watched, event);
}

// Places everything that depends on the row's width, working inwards from the right edge. It can
// run repeatedly, since each position is calculated from the width or from a value it leaves
// unchanged.
void MediaItemViewCtr::layoutRow()
{
    QWidget* row = m_view.data();
    if (!row) {
        return;
    }
    const int width = row->width();
    // A width of 830 gives 600, and a width of 1030 gives 800. The right-hand column keeps its
    // width, and the parameter area takes up the difference.
    const int column = width - kRightColumn;
    m_deleteButton->move(width - 22, 4);
    m_displayBox->move(column, m_displayBox->y());
    // The status text keeps its place beside the icon that the running and finished looks gave it.
    const int textOffset = m_lblStatus->x() - m_statusImage->x();
    const int statusHeight = std::max(18, m_lblStatus->fontMetrics().height());
    // Centres the text on the 24 high convert button: with a height of 18 this is 82 + 3 = 85,
    // which is kStatusY. The icon is then centred on the text.
    const int statusY = kConvertButtonY + (24 - statusHeight) / 2;
    m_statusImage->move(column, statusY + (statusHeight - m_statusImage->height()) / 2);
    m_lblStatus->setGeometry(column + textOffset, statusY, m_lblStatus->width(), statusHeight);
    // Both buttons keep the width set in setUpControls() and end 4 from the row's right edge.
    for (MGHoverButton* button : {m_convertButton, m_cancelButton}) {
        button->move(width - 4 - button->width(), kConvertButtonY);
    }
    m_btnChangFormat->move(column - 34, m_btnChangFormat->y());
    m_smartMark->move(column - 32, m_smartMark->y());
    m_paramView->setGeometry(146, 0, column - 14 - 146, kRowHeight);

    // The parameter area: two information boxes side by side over the edit strip, as high as
    // their caption and two lines of their fonts need.
    const int right = column - 40;
    // At a width of 830, right is 560 and each box is (560 - 150 - 10) / 2 = 200 wide, so the
    // second starts at 360. At 1030 right is 760, each box is 300 wide and the second starts at
    // 460.
    const int boxWidth = (right - 150 - 10) / 2;
    m_lblDisplayName->setGeometry(150, 2, right - 30 - 150, 21);
    m_editFlag->move(right - 26, m_editFlag->y());
    // The value labels are all made with the same font size, and so are the captions, so one of
    // each is enough to measure both boxes.
    const QLabel* anyValue = m_originalBox->findChild<QLabel*>(QStringLiteral("lblOriginalFormat_"));
    const QLabel* anyCaption = m_originalBox->findChild<QLabel*>(QStringLiteral("lblOriginalCat_"));
    // For example, a caption 20 high and lines of 18 need 3 + 20 + 36 = 59, so the boxes grow from
    // 54 to 59 and the edit strip starts at 24 + 59 + 2 = 85.
    const int boxHeight =
        anyValue && anyCaption
            ? std::max(kInfoBoxHeight, 3 + anyCaption->height() + 2 * anyValue->fontMetrics().height())
            : kInfoBoxHeight;
    m_originalBox->setGeometry(150, kInfoBoxY, boxWidth, boxHeight);
    m_targetBox->setGeometry(160 + boxWidth, kInfoBoxY, boxWidth, boxHeight);
    m_blackBox->setGeometry(150, kInfoBoxY + boxHeight + 2, right - 150, m_blackBox->height());
    for (QFrame* box : {m_originalBox, m_targetBox}) {
        const QString prefix = box == m_originalBox ? QStringLiteral("Original") : QStringLiteral("Target");
        const QLabel* caption = box->findChild<QLabel*>(QStringLiteral("lbl%1Cat_").arg(prefix));
        // QRect::bottom() is the last row of pixels inside the rectangle, so one more gives the
        // first free row below the caption.
        const int top = caption ? caption->geometry().bottom() + 1 : 16;
        const char* const names[] = {"Format", "Resolutian", "Size", "Time"};
        for (int i = 0; i < 4; ++i) {
            auto* value = box->findChild<QLabel*>(QStringLiteral("lbl%1%2_").arg(prefix, QLatin1String(names[i])));
            auto* icon = box->findChild<QLabel*>(QStringLiteral("%1%2ImgView_").arg(prefix, QLatin1String(names[i])));
            if (!value || !icon) {
                continue;
            }
            const int lineHeight = value->fontMetrics().height();
            // i % 2 gives the column and i / 2 the line: format and resolution come first, size
            // and duration below them. In a box 200 wide the columns start at 6 and 104.
            const int x = 6 + (i % 2) * (boxWidth / 2 - 2);
            const int y = top + (i / 2) * lineHeight;
            icon->move(x, y + (lineHeight - icon->height()) / 2);
            value->setGeometry(x + 13, y, boxWidth / 2 - 16, lineHeight);
        }
    }
}

// Gives the new widgets their pictures, texts and first states. It runs once, from
// loadViewIfNeeded(), and its last steps use the same setters as later changes, so the first look
// follows the same rules.
void MediaItemViewCtr::setUpControls()
{
    // The title field is the validator's parent and deletes it.
    m_lblDisplayName->setValidator(new TitleFormatter(m_lblDisplayName));
    m_lblDisplayName->setToolTip({});
    m_lblDisplayName->setDelegate(this);
    QFont titleFont = m_lblDisplayName->font();
    titleFont.setPointSize(13);
    m_lblDisplayName->setFont(titleFont);

    m_playButton->setImageName(QStringLiteral("MainSlice"));
    m_playButton->setIconSliceName(QStringLiteral("Slice-picture-332_"));
    m_playButton->setHoverIconSliceName(QStringLiteral("Slice-picture-334_"));
    setFourSlices(m_deleteButton, "Slice-picture-27_", "Slice-picture-27_", "Slice-picture-29_", "Slice-picture-29_");
    setFourSlices(m_btnChangFormat, "Slice-picture-260_", "Slice-picture-260_", "Slice-picture-262_",
                  "Slice-picture-264_");
    setFourSlices(m_btnTrim, "Slice-picture-03_", "Slice-picture-05_", "Slice-picture-07_", "Slice-picture-09_");
    setFourSlices(m_btnCrop, "Slice-picture-11_", "Slice-picture-13_", "Slice-picture-15_", "Slice-picture-17_");
    setFourSlices(m_btnEffect, "Slice-picture-19_", "Slice-picture-21_", "Slice-picture-23_", "Slice-picture-25_");
    m_btnMetaData->setDrawMode(2);
    setFourSlices(m_btnMetaData, "Slice-picture-603_", "Slice-PullDown-BG02", "Slice-PullDown-BG02",
                  "Slice-picture-603_");
    m_btnMetaData->setIconSliceName(QStringLiteral("Slice-picture-1241_"));
    m_btnMetaData->setHoverIconSliceName(QStringLiteral("Slice-picture-1243_"));
    m_btnMetaData->setDownIconSliceName(QStringLiteral("Slice-picture-1243_"));
    m_btnMetaData->setDisabledIconSliceName(QStringLiteral("Slice-picture-1245_"));
    m_btnMetaData->setToolTip(localized("Fix Video Metadata"));
    m_btnVideoCompress->setDrawMode(2);
    setFourSlices(m_btnVideoCompress, "Slice-picture-603_", "Slice-PullDown-BG02", "Slice-PullDown-BG02",
                  "Slice-picture-603_");
    // This icon comes from a picture of its own, while the slices behind it are cut from MainSlice
    // as for the other buttons.
    m_btnVideoCompress->setIconImageName(QStringLiteral("VCompress1"));
    m_btnMetaData->setIconImageName(QStringLiteral("MainSlice"));
    m_btnVideoCompress->setIconSliceName(QStringLiteral("x5207x56fe-1-03"));
    m_btnVideoCompress->setHoverIconSliceName(QStringLiteral("x5207x56fe-1-05"));
    m_btnVideoCompress->setDownIconSliceName(QStringLiteral("x5207x56fe-1-05"));
    m_btnVideoCompress->setDisabledIconSliceName(QStringLiteral("x5207x56fe-1-07"));
    m_btnVideoCompress->setToolTip(localized("Compress Video"));

    // Convert and cancel share one place; the convert button keeps its right edge 4 points in.
    for (MGHoverButton* button : {m_convertButton, m_cancelButton}) {
        button->setButtonDisplayType(MGHoverButtonDisplayTypeSettings);
    }
    m_convertButton->setText(localized("Convert"));
    m_cancelButton->setText(localized("Cancel"));
    // The text gets 24 of padding, and the button is never narrower than 72: a text 40 wide gives
    // 72, one 60 wide gives 84. The cancel button takes over the result, so its own text is not
    // measured.
    const int buttonWidth =
        std::max(m_convertButton->fontMetrics().horizontalAdvance(m_convertButton->text()) + 24, 72);
    m_convertButton->setGeometry(kRowWidth - 4 - buttonWidth, kConvertButtonY, buttonWidth, 24);
    m_cancelButton->setGeometry(m_convertButton->geometry());
    m_convertButton->setEnabled(false);
    m_cancelButton->hide();

    m_progressBar->setBgImage(UIManager::sliceNamedInMain(QStringLiteral("Slice-picture-565_")));
    m_progressBar->setFillImage(UIManager::sliceNamedInMain(QStringLiteral("Slice-picture-567_")));
    m_progressBar->setRedianLength(4);
    // The bar counts in percent, so updateConvertProgress() can pass its value on unchanged.
    m_progressBar->setMaxValue(100);
    m_progressBar->setValue(0);
    m_lblProgress->setText(QStringLiteral("0%"));
    m_editFlag->setPixmap(QPixmap::fromImage(UIManager::sliceNamedInMain(QStringLiteral("Slice-picture-948_"))));
    m_editFlag->hide();

    for (CustomPopUpButton* popUp : {m_vrModePop}) {
        popUp->setLeftImage(UIManager::sliceNamedInMain(QStringLiteral("Mini_PopUpLeft")));
        popUp->setRightImage(UIManager::sliceNamedInMain(QStringLiteral("Mini_PopUpRight")));
        popUp->setMiddleImage(UIManager::sliceNamedInMain(QStringLiteral("Mini_PopUpMiddle")));
    }
    // The VR menu: the placeholder, then one item per mode.
    m_vrModePop->addItemWithTitle(localized(kVideoModePlaceholder));
    // The range must match the keys of getVideoModeDic(). While the placeholder is there, a mode's
    // item sits one place after its number; once it is removed the two agree. The other methods
    // therefore search by title and not by index.
    for (int32_t mode = 0; mode <= 5; ++mode) {
        auto item = m_vrModePop->addItemWithTitle(getVideoModeDic().value(QString::number(mode)).toString());
        item->setTarget(this);
        item->setAction([this](CMMenuItem* sender) { clickVRVideoModeSetting(sender); });
    }
    m_vrModePop->selectItemAtIndex(0);

    setIsSmartCovert(false);
    setSmartConvertHidden(true);
    m_statusImage->hide();
    setIsSelected(false);
    updateMergeMarks();
    // Comes after the merge and deletion flags have their values, because the looks read them to
    // decide which buttons they may touch.
    setConverterStatus(ConverterStatusReady);
    // Runs last, because only now is the width of the convert button known and the status text in
    // the place that layoutRow() has to preserve.
    layoutRow();
}

// ---- item

void MediaItemViewCtr::setMediaItem(std::shared_ptr<IM_MediaItem> item)
{
    loadViewIfNeeded();
    m_mediaItem = std::move(item);
    // With a null item the refresh returns early, so the row goes on showing the earlier texts.
    updateWithMediaItem(m_mediaItem);
}

// Shows the same item again after its contents have changed.
void MediaItemViewCtr::updateMediaItem()
{
    loadViewIfNeeded();
    updateWithMediaItem(m_mediaItem);
}

// Searches the row by object name and gives null for an unknown one. updateWithMediaItem() uses
// the result unchecked, so its names must be ones that buildView() has set.
QLabel* MediaItemViewCtr::label(const QString& name) const
{
    loaded();
    return m_view->findChild<QLabel*>(name);
}

// The names are fixed keys that do not depend on the widgets' own object names. An unknown name
// gives null.
MGHoverButton* MediaItemViewCtr::button(const QString& name) const
{
    loaded();
    const QHash<QString, MGHoverButton*> buttons = {
        {QStringLiteral("trim"), m_btnTrim},         {QStringLiteral("crop"), m_btnCrop},
        {QStringLiteral("effect"), m_btnEffect},     {QStringLiteral("format"), m_btnChangFormat},
        {QStringLiteral("metadata"), m_btnMetaData}, {QStringLiteral("compress"), m_btnVideoCompress},
        {QStringLiteral("play"), m_playButton},      {QStringLiteral("delete"), m_deleteButton},
        {QStringLiteral("addSubtitle"), m_btnAddSubtitle}, {QStringLiteral("editSubtitle"), m_btnEditSubtitle},
    };
    return buttons.value(name);
}

// Copies the item's present values into the row and adjusts the buttons that depend on them. It is
// the common refresh behind loading, setMediaItem(), setEncodeParam() and merge changes. A null
// item changes nothing.
void MediaItemViewCtr::updateWithMediaItem(const std::shared_ptr<IM_MediaItem>& item)
{
    loadViewIfNeeded();
    if (!item) {
        return;
    }
    IM_MediaItem& media = *item;
    // Goes first because it may write a title itself; the line below then sets the title in every
    // case.
    updateVideoMode(MediaItemExtended::getVRMode(media));
    m_lblDisplayName->setText(MediaItemExtended::dstVRTitle(media));

    QString format = QFileInfo(media.mediaPath()).suffix().toUpper();
    // Drops what follows a colon in the suffix: a path ending in "movie.ifo:2" gives "IFO:2", then
    // "IFO", which is shown as "VOB".
    format = format.section(QLatin1Char(':'), 0, 0);
    if (format == QLatin1String("IFO")) {
        format = QStringLiteral("VOB");
    }
    label(QStringLiteral("lblOriginalFormat_"))->setText(format);

    QString source = MediaItemExtended::srcResolution(media);
    // A smart conversion shows the stored width and height in place of the resolution taken from
    // the item above.
    if (m_isSmartConvert) {
        source = QStringLiteral("%1*%2").arg(media.mediaInfo()->storedWidth).arg(media.mediaInfo()->storedHeight);
    }
    // An unknown size, given as an empty text or as "0*0", hides both the label and its icon.
    const bool showSource = !source.isEmpty() && source != QLatin1String("0*0");
    label(QStringLiteral("lblOriginalResolutian_"))->setText(showSource ? source : QStringLiteral("--"));
    label(QStringLiteral("lblOriginalResolutian_"))->setVisible(showSource);
    label(QStringLiteral("OriginalResolutianImgView_"))->setVisible(showSource);
    label(QStringLiteral("lblOriginalSize_"))->setText(convertSizeToMacOSString(MediaItemExtended::getMediaSize(media)));
    label(QStringLiteral("lblOriginalTime_"))->setText(media.srcLength());

    const QString target = MediaItemExtended::dstResolution(media);
    // The target resolution needs more than a known size: the item must have video, and the encode
    // parameters must not have switched it off.
    const bool showTarget = !target.isNull() && media.encodeParam()->VideoDisable == 0 &&
                            target != QLatin1String("0*0") && media.hasVideo();
    label(QStringLiteral("lblTargetResolutian_"))->setText(showTarget ? target : QStringLiteral("--"));
    label(QStringLiteral("lblTargetResolutian_"))->setVisible(showTarget);
    label(QStringLiteral("TargetResolutianImgView_"))->setVisible(showTarget);

    int64_t targetSize = 0;
    // Here the size is the source size scaled by the share that is kept: 600 MB trimmed from 20
    // minutes to 5 is shown as 150 MB. The length check prevents a division by zero, and such
    // items use the estimate below.
    if (m_isSmartConvert && media.length() > 0) {
        targetSize = static_cast<int64_t>(static_cast<double>(MediaItemExtended::getMediaSize(media)) *
                                          media.trimLength() / media.length());
    } else {
        targetSize = MediaItemExtended::estimatedSize(media);
    }
    label(QStringLiteral("lblTargetSize_"))->setText(convertSizeToMacOSString(targetSize));
    label(QStringLiteral("lblTargetTime_"))->setText(media.dstLength());
    const QString ext = MediaItemExtended::formatExt(media);
    label(QStringLiteral("lblTargetFormat_"))->setText(ext.isNull() ? QStringLiteral("--") : ext);

    m_btnMetaData->setEnabled(media.supportMetadata());
    // Merging rules compression out even when the item supports it. setMergerAll() must therefore
    // set m_isMerge before it refreshes the row.
    m_btnVideoCompress->setEnabled(MediaItemExtended::supportVideoCompress(media) && !m_isMerge);

    const QImage preview = media.image();
    // The tag picture goes before the preview. If its path is set but the file does not load, the
    // thumbnail stays as it is. Without a preview, video gets a placeholder as long as no
    // thumbnail path is known, and items without video get another.
    if (!preview.isNull()) {
        const QString picturePath = media.id3Info()->picturePath;
        if (!picturePath.isEmpty()) {
            const QImage picture(picturePath);
            if (!picture.isNull()) {
                m_thumbnail->setPixmap(QPixmap::fromImage(centredOnBlack(picture, m_thumbnail->size())));
                media.setThumbnailPath(picturePath);
            }
        } else {
            m_thumbnail->setPixmap(QPixmap::fromImage(centredOnBlack(preview, m_thumbnail->size())));
        }
    } else if (media.hasVideo() && m_thumbnailPath.isEmpty()) {
        m_thumbnail->setPixmap(
            QPixmap::fromImage(UIManager::sliceNamedInIllustration(QStringLiteral("illustration-65_"))));
    } else if (!media.hasVideo()) {
        m_thumbnail->setPixmap(
            QPixmap::fromImage(UIManager::sliceNamedInIllustration(QStringLiteral("illustration-63_"))));
    }
    m_editFlag->setVisible(m_hasEdited);
    updateSubtitleChooserFromItem();
}

// ---- status

void MediaItemViewCtr::setConverterStatus(int32_t status)
{
    loadViewIfNeeded();
    // Stored before a look is applied, because both looks read the member to choose their text. A
    // status that belongs to neither look is stored and leaves the row's appearance alone.
    m_converterStatus = status;
    if (ConverterStatusRules::takesFinishedLook(status)) {
        applyFinishedLook();
    } else if (ConverterStatusRules::takesRunningLook(status)) {
        applyRunningLook();
    }
}

// Shows the progress page and offers cancel in place of convert. The value in the bar is left
// alone; applyFinishedLook() is what sets it back to zero.
void MediaItemViewCtr::applyRunningLook()
{
    setTextColour(m_lblStatus, ThemeColor::commonTextColor().color());
    m_lblStatus->setToolTip({});
    m_statusImage->hide();
    // With the icon hidden the text moves into its place: from x 620 and width 91 to x 600 and
    // width 111, so the right edge stays at 711. The check leaves a text that has already moved
    // where it is.
    if (m_lblStatus->x() > m_statusImage->x()) {
        m_lblStatus->setGeometry(m_statusImage->x(), m_lblStatus->y(), 111, m_lblStatus->height());
    }
    // A merged row, or one about to be deleted, keeps its buttons as they are.
    if (!m_isMerge && !m_isWillDelete) {
        m_convertButton->hide();
        m_cancelButton->show();
    }
    m_displayBox->setCurrentWidget(m_progressView);
    switch (m_converterStatus) {
    // Cancelling and deleting disable the cancel button below; waiting is the case here that
    // enables it again.
    case ConverterStatusWaiting:
        if (!m_isMerge) {
            m_cancelButton->setEnabled(true);
        }
        m_lblStatus->setText(localized("Waiting..."));
        break;
    // This text stands until updateConvertProgress() brings the next percentage and time left.
    case ConverterStatusConverting:
        // No estimate exists yet when converting begins.
        m_lblStatus->setText(ConverterStatusRules::progressStatusText(m_progressBar->value() >= 100 ? 100 : 0, 0));
        break;
    case ConverterStatusPaused:
        m_lblStatus->setText(localized("Paused"));
        break;
    case ConverterStatusAddingToLibrary:
        m_lblStatus->setText(localized("Add to Videos/Music..."));
        break;
    case ConverterStatusCancelling:
        if (!m_isMerge) {
            m_cancelButton->setEnabled(false);
        }
        m_lblStatus->setText(localized("Canceling..."));
        break;
    case ConverterStatusDeleting:
        if (!m_isMerge) {
            m_cancelButton->setEnabled(false);
        }
        m_lblStatus->setText(localized("Deleting..."));
        break;
    // Any other running status keeps the text that was there before.
    default:
        break;
    }
}

// Returns the row to its resting state for ready, cancelled, failed and successful items: progress
// at zero, the choosers visible, and convert in place of cancel unless the row is merged.
void MediaItemViewCtr::applyFinishedLook()
{
    m_lblProgress->setText(QStringLiteral("0%"));
    m_progressBar->setValue(0);
    m_progressBar->update();
    m_displayBox->setCurrentWidget(m_subTitleView);
    if (!m_isMerge) {
        m_convertButton->show();
        m_cancelButton->hide();
    }
    // Undoes the move made by applyRunningLook(): a text at x 600 goes back to 620 with width 91,
    // leaving room for the icon. A text already beside the icon is not touched.
    if (m_statusImage->x() >= m_lblStatus->x()) {
        m_lblStatus->setGeometry(m_statusImage->x() + 20, m_lblStatus->y(), 91, m_lblStatus->height());
    }
    // A null icon name hides the icon. In a merged row the convert button keeps its state, since
    // setMergerAll() has disabled it.
    const auto show = [this](const char* icon, const QColor& colour, const QString& text, bool convertEnabled) {
        if (icon) {
            m_statusImage->setPixmap(QPixmap::fromImage(UIManager::sliceNamedInMain(QString::fromLatin1(icon))));
        }
        m_statusImage->setVisible(icon != nullptr);
        if (!m_isMerge) {
            m_convertButton->setEnabled(convertEnabled);
        }
        setTextColour(m_lblStatus, colour);
        m_lblStatus->setText(text);
    };
    // Clears an earlier error or source-end note first, so it cannot remain under a new status.
    // Only the failed case below sets a new one.
    m_lblStatus->setToolTip({});
    switch (m_converterStatus) {
    case ConverterStatusFailed: {
        show("Slice-picture-521_", ThemeColor::color_F9745F().color(), localized("Failed"), true);
        // The row does not keep the task alive. If it is already gone, the row still says that it
        // failed, but without a reason in the tooltip.
        const auto task = m_converterItem.lock();
        if (task) {
            m_lblStatus->setToolTip(task->errorText());
        }
        break;
    }
    case ConverterStatusSuccessful:
        // Convert is disabled after a success. Failed, ready and cancelled rows leave it enabled,
        // and those are the statuses from which clickPauseOrResume() starts a conversion.
        show("Slice-picture-519_", ThemeColor::color_A26EEA().color(), localized("Successful"), false);
        break;
    case ConverterStatusAddToLibraryFailed:
        show("Slice-picture-521_", ThemeColor::color_F9745F().color(), localized("Failed to add to Videos/Music"),
             false);
        break;
    default: // ready, cancelled
        show(nullptr, ThemeColor::commonTextColor().color(), QString(), true);
        break;
    }
}

// Takes the status from both the conversion state and the state of the export that may follow it,
// so one task result gives one row status.
void MediaItemViewCtr::setViewStatusFromConvertTask(const IM_ConvertTask& task)
{
    loadViewIfNeeded();
    setConverterStatus(ConverterStatusRules::statusForTaskState(task.state(), task.exportToiTunesState()));
    // The error is taken from the task passed in, so the reason is shown even when m_converterItem
    // no longer leads to a task.
    if (m_converterStatus == ConverterStatusFailed && !task.errorText().isEmpty()) {
        m_lblStatus->setToolTip(task.errorText());
    }
    // Must follow setConverterStatus(), which clears the tooltip and sets the status this note
    // depends on.
    noteSourceDataEnd(task.sourceDataEnd(0));
}

// Adds the note to successful rows only. A negative dataEnd means that there is nothing to tell.
void MediaItemViewCtr::noteSourceDataEnd(double dataEnd)
{
    // A file cut short still converts what it holds; the user learns why the output is shorter.
    if (m_converterStatus != ConverterStatusSuccessful || dataEnd < 0.0 || !m_mediaItem) {
        return;
    }
    m_lblStatus->setToolTip(
        localized("The source ends at %1 of %2.").arg(GetTimeString(dataEnd), m_mediaItem->srcLength()));
}

// ---- engine task

void MediaItemViewCtr::mediaConvertStartTask(IM_ConvertTask& task)
{
    loadViewIfNeeded();
    IM_Logger::share().logDebug("%s Enter outputFile:%s", __func__, qUtf8Printable(task.outputFile()));
    setConverterStatus(ConverterStatusConverting);
}

void MediaItemViewCtr::mediaConvertProgressTask(IM_ConvertTask& task)
{
    loadViewIfNeeded();
    if (m_isWillDelete) {
        return;
    }
    // The row's own task supplies the figures while it exists; otherwise those of the reporting
    // task are used.
    const auto own = m_converterItem.lock();
    const IM_ConvertTask& source = own ? *own : task;
    updateConvertProgress(source.progressPercent(), source.tmRemain());
    // The first accelerated report turns the smart mark on, unless bMultiTrack is set in the media
    // information. The flag then prevents the mark from being set again with every report.
    if (!m_isSmartConvert && task.isAccelerate() && m_mediaItem && m_mediaItem->mediaInfo()->bMultiTrack == 0) {
        setIsSmartCovert(true);
    }
}

void MediaItemViewCtr::mediaConvertWillExportChapters(IM_ConvertTask& /*task*/)
{
    loadViewIfNeeded();
    setConverterStatus(ConverterStatusExportingChapters);
}

void MediaItemViewCtr::mediaConvertWillExportToiTunes(IM_ConvertTask& /*task*/)
{
    loadViewIfNeeded();
    setConverterStatus(ConverterStatusAddingToLibrary);
}

void MediaItemViewCtr::mediaConvertEndTask(IM_ConvertTask& task)
{
    loadViewIfNeeded();
    // A row that is about to be deleted ignores the result, so its look does not change any more.
    if (m_isWillDelete) {
        IM_Logger::share().logInfo("%s Task has Will Delete", __func__);
        return;
    }
    IM_Logger::share().logInfo("%s Enter outputFile:%s", __func__, qUtf8Printable(task.outputFile()));
    setViewStatusFromConvertTask(task);
}

// ---- progress

QString MediaItemViewCtr::getConvertingRemainedTime(uint64_t seconds)
{
    return ConverterStatusRules::remainedTimeText(seconds);
}

// The percentage and the bar follow every report, even in a paused or cancelling row; only the
// status text is held back there.
void MediaItemViewCtr::updateConvertProgress(int32_t percent, uint64_t secondsLeft)
{
    loadViewIfNeeded();
    m_lblProgress->setText(QStringLiteral("%1%").arg(percent));
    m_progressBar->setValue(static_cast<float>(percent));
    m_progressBar->update();
    // The engine may report once more after a pause or a cancel: the row keeps saying so.
    if (m_converterStatus == ConverterStatusPaused || m_converterStatus == ConverterStatusCancelling ||
        m_converterStatus == ConverterStatusDeleting) {
        return;
    }
    m_lblStatus->setText(ConverterStatusRules::progressStatusText(percent, secondsLeft));
}

// ---- commands

void MediaItemViewCtr::setMergerAll(bool merge)
{
    loadViewIfNeeded();
    // Set first, because the lock marks and the refresh at the end both read it.
    m_isMerge = merge;
    updateMergeMarks();
    if (merge) {
        askResetWhenFinish();
        m_convertButton->setEnabled(false);
        m_btnVideoCompress->setEnabled(false);
    } else {
        // On leaving a merge the button returns for every status but success. While a conversion
        // runs, the looks decide whether it can be seen at all.
        m_convertButton->setEnabled(m_converterStatus != ConverterStatusSuccessful);
        // The refresh below applies the same rule when there is an item. Without one it returns
        // early, and this line is what leaves the button disabled.
        m_btnVideoCompress->setEnabled(m_mediaItem && MediaItemExtended::supportVideoCompress(*m_mediaItem));
    }
    m_btnChangFormat->setVisible(!merge);
    setAudioTrackList();
    updateMediaItem();
}

void MediaItemViewCtr::setMediaItemType(int32_t type)
{
    loadViewIfNeeded();
    m_mediaItemType = type;
    updateMergeMarks();
}

// Outside a merge both marks are hidden, whatever the type. Inside one, type 0 shows the lower
// mark, type 2 the upper, type 3 neither, and any other type both.
void MediaItemViewCtr::updateMergeMarks()
{
    m_lockUp->setPixmap(QPixmap::fromImage(UIManager::sliceNamedInMain(QStringLiteral("Slice-picture-200_"))));
    m_lockBelow->setPixmap(QPixmap::fromImage(UIManager::sliceNamedInMain(QStringLiteral("Slice-picture-202_"))));
    if (!m_isMerge) {
        m_lockUp->hide();
        m_lockBelow->hide();
        return;
    }
    switch (m_mediaItemType) {
    case 0:
        m_lockUp->hide();
        m_lockBelow->show();
        break;
    case 2:
        m_lockUp->show();
        m_lockBelow->hide();
        break;
    case 3:
        m_lockUp->hide();
        m_lockBelow->hide();
        break;
    default:
        m_lockUp->show();
        m_lockBelow->show();
        break;
    }
}

// Locks the editing controls during a run. Afterwards they are not simply all enabled again: crop
// and effect also need video that is kept in the output, and the subtitle chooser needs an item
// with video.
void MediaItemViewCtr::setIsConvertOrBurn(bool running)
{
    loadViewIfNeeded();
    const bool hasVideo = m_mediaItem && m_mediaItem->hasVideo();
    if (running) {
        // The list type is written out because the pointers have different types, and the compiler
        // could not find a common one by itself.
        for (QWidget* control : std::initializer_list<QWidget*>{m_btnTrim, m_btnCrop, m_btnEffect, m_subtitlePullDown,
                                                                m_btnChangFormat, m_audioPullDown, m_vrModePop}) {
            control->setEnabled(false);
        }
        return;
    }
    for (QWidget* control : std::initializer_list<QWidget*>{m_btnTrim, m_btnChangFormat, m_audioPullDown, m_vrModePop}) {
        control->setEnabled(true);
    }
    // hasVideo is false without an item, so the encode parameters are read only when there is one.
    const bool videoKept = hasVideo && m_mediaItem->encodeParam()->VideoDisable == 0;
    m_btnCrop->setEnabled(videoKept);
    m_btnEffect->setEnabled(videoKept);
    m_subtitlePullDown->setEnabled(hasVideo);
}

// From now on progress and end reports are ignored, and the running look leaves the buttons alone.
void MediaItemViewCtr::setWillDelete()
{
    loadViewIfNeeded();
    m_isWillDelete = true;
    m_deleteButton->show();
}

void MediaItemViewCtr::setIsSelected(bool selected)
{
    loadViewIfNeeded();
    m_isSelected = selected;
    m_arrow->setPixmap(QPixmap::fromImage(
        UIManager::sliceNamedInMain(selected ? QStringLiteral("Slice-picture-356_") : QStringLiteral("Slice-picture-358_"))));
    // The row's own buttons are hidden whether or not it is selected. Their geometry still serves
    // addPlayBtn() and addDeleteBtn() as the place for a lent button.
    m_playButton->hide();
    m_deleteButton->hide();
}

namespace {
// Moves a button from outside into this row, at the place of the row's own one. A button has one
// parent, so it leaves the row it was in before. A button that is already here is left alone.
void lendButton(QWidget* row, QAbstractButton* button, QWidget* own, bool canShow)
{
    if (!button || !canShow || button->parentWidget() == row) {
        return;
    }
    button->setParent(row);
    button->setGeometry(own ? own->geometry() : QRect());
    // Needed because QWidget::setParent() hides the widget it moves.
    button->show();
}
} // namespace

void MediaItemViewCtr::addPlayBtn(QAbstractButton* button)
{
    loadViewIfNeeded();
    lendButton(m_view.data(), button, m_playButton, isCanShowActionBtn());
}

void MediaItemViewCtr::addDeleteBtn(QAbstractButton* button)
{
    loadViewIfNeeded();
    lendButton(m_view.data(), button, m_deleteButton, isCanShowActionBtn());
}

void MediaItemViewCtr::setEncodeParam(const tagEncodeParamEx* param)
{
    loadViewIfNeeded();
    // The delegate is told before the parameters change, and also when the row has no item.
    askResetWhenFinish();
    if (!m_mediaItem) {
        return;
    }
    m_mediaItem->setEncodeParam(param);
    updateMediaItem();
    // Calculated after the new parameters are in place, by the same rule that setIsConvertOrBurn()
    // uses when a run ends.
    const bool videoKept = m_mediaItem->hasVideo() && m_mediaItem->encodeParam()->VideoDisable == 0;
    m_btnCrop->setEnabled(videoKept);
    m_btnEffect->setEnabled(videoKept);
}

void MediaItemViewCtr::setAllowMetadata(bool allow)
{
    loadViewIfNeeded();
    m_btnMetaData->setVisible(allow);
}

// Changes the flag and the mark at once. The source resolution and target size that depend on the
// flag follow with the next updateWithMediaItem().
void MediaItemViewCtr::setIsSmartCovert(bool smart)
{
    loadViewIfNeeded();
    m_isSmartConvert = smart;
    m_smartMark->setPixmap(QPixmap::fromImage(
        UIManager::sliceNamedInMain(smart ? QStringLiteral("Slice-picture-197_") : QStringLiteral("Slice-picture-193_"))));
}

void MediaItemViewCtr::setSmartConvertHidden(bool hidden)
{
    loadViewIfNeeded();
    m_smartMark->setVisible(!hidden);
}

// ---- thumbnail and title

void MediaItemViewCtr::setThunmbnailPath(const QString& path)
{
    loadViewIfNeeded();
    if (path.isNull()) {
        m_thumbnail->setPixmap(
            QPixmap::fromImage(UIManager::sliceNamedInIllustration(QStringLiteral("illustration-65_"))));
        return;
    }
    if (path == m_thumbnailPath) {
        return;
    }
    // updateWithMediaItem() reads this: while it is empty, a video item without a preview gets the
    // placeholder picture.
    m_thumbnailPath = path;
    if (!QFileInfo::exists(path) || !m_mediaItem) {
        return;
    }
    const QString picturePath = m_mediaItem->id3Info()->picturePath;
    // A tag picture takes the place of the given thumbnail, as in updateWithMediaItem(). The
    // method ends here even if that picture cannot be read.
    if (!picturePath.isEmpty()) {
        const QImage picture(picturePath);
        if (!picture.isNull()) {
            m_thumbnail->setPixmap(QPixmap::fromImage(centredOnBlack(picture, m_thumbnail->size())));
            m_mediaItem->setThumbnailPath(picturePath);
        }
        return;
    }
    // A file that does not read as a picture gives a plain black thumbnail.
    const QImage thumbnail = centredOnBlack(QImage(path), m_thumbnail->size());
    m_thumbnail->setPixmap(QPixmap::fromImage(thumbnail));
    // The item receives the picture already scaled onto black, not the one at its original size.
    m_mediaItem->setImage(thumbnail);
    m_mediaItem->setThumbnailPath(path);
    m_thumbnail->update();
    IM_Logger::share().logInfo("setThunmbnailPath  %s", qUtf8Printable(LoggedValue::capped(path)));
}

// Gives the plain title. The field may show the VR title instead, so its text and this value can
// differ. Without an item the result is a null string.
QString MediaItemViewCtr::displayName() const
{
    return m_mediaItem ? m_mediaItem->dstTitle() : QString();
}

void MediaItemViewCtr::setDisplayName(const QString& name)
{
    loadViewIfNeeded();
    if (m_mediaItem) {
        m_mediaItem->setDstTitle(name);
    }
    m_lblDisplayName->setText(name);
}

void MediaItemViewCtr::renameDisplayName()
{
    loadViewIfNeeded();
    if (!m_lblDisplayName->isEditable()) {
        m_lblDisplayName->setIsEditable(true);
    }
}

// The field may be showing the VR title. Editing starts from the plain one, which is also what
// controlTextDidEndEditing() compares the typed text with.
bool MediaItemViewCtr::hmEditTitleShouldBeginEdit(HMEditTitle* field)
{
    loadViewIfNeeded();
    IM_Logger::share().logDebug("myEditTitleShouldBeginEdit");
    if (field == m_lblDisplayName && m_mediaItem && MediaItemExtended::shouldHandleVRSuffix(*m_mediaItem)) {
        field->setText(m_mediaItem->dstTitle());
    }
    return true;
}

// The delegate is asked twice: first whether a change is allowed at all, then whether it accepts
// the typed name. Only an accepted name is stored in the item. Each way out ends the editing of
// the field.
void MediaItemViewCtr::controlTextDidEndEditing()
{
    loadViewIfNeeded();
    IM_Logger::share().logDebug("controlTextDidEndEditing");
    if (m_delegate && !m_delegate->mediaitemShouldChange(this)) {
        m_lblDisplayName->setIsEditable(false);
        return;
    }
    const QString typed = m_lblDisplayName->text();
    const QString current = displayName();
    // Case is ignored, so "Clip" changed to "clip" counts as the same name and is not reported. An
    // empty text does not count as unchanged, and the delegate decides about it.
    if (!typed.isEmpty() && !current.isEmpty() && typed.compare(current, Qt::CaseInsensitive) == 0) {
        m_lblDisplayName->setIsEditable(false);
        if (m_mediaItem && MediaItemExtended::shouldHandleVRSuffix(*m_mediaItem)) {
            m_lblDisplayName->setText(MediaItemExtended::dstVRTitle(*m_mediaItem));
        }
        return;
    }
    if (m_delegate) {
        if (m_delegate->mediaitemDidChange(this, typed)) {
            if (m_mediaItem) {
                m_mediaItem->setDisplayName(typed);
                if (MediaItemExtended::shouldHandleVRSuffix(*m_mediaItem)) {
                    m_lblDisplayName->setText(MediaItemExtended::dstVRTitle(*m_mediaItem));
                }
            }
        } else {
            // A refused name is replaced by the item's own title.
            m_lblDisplayName->setText(m_mediaItem ? MediaItemExtended::dstVRTitle(*m_mediaItem) : current);
        }
    }
    m_lblDisplayName->setIsEditable(false);
}

// ---- VR mode

QVariantMap MediaItemViewCtr::getVideoModeDic()
{
    // The position in this list is the mode number, so the order must not change.
    // clickVRVideoModeSetting() goes back from title to number, so the translated titles must also
    // differ from one another.
    static const char* const titles[] = {"2D 180", "2D 360", "3D 180 LR", "3D 360 LR", "3D 180 TB", "3D 360 TB"};
    QVariantMap modes;
    for (int mode = 0; mode < 6; ++mode) {
        modes.insert(QString::number(mode), localized(titles[mode]));
    }
    return modes;
}

int32_t MediaItemViewCtr::videoMode() const
{
    loaded();
    return m_mediaItem ? MediaItemExtended::getVRMode(*m_mediaItem) : 0;
}

// Stores the mode in the item and makes the menu agree with it. Without an item nothing is
// changed.
void MediaItemViewCtr::updateVideoMode(int32_t mode)
{
    loadViewIfNeeded();
    CMMenu* menu = m_vrModePop->menu();
    if (!menu || !m_mediaItem) {
        return;
    }
    const int64_t placeholder = menu->indexOfItemWithTitle(localized(kVideoModePlaceholder));
    // Mode 0 with the placeholder still present is taken as no choice made yet, so the placeholder
    // stays. Once it has gone, mode 0 is treated as "2D 180" like any other mode.
    if (mode == 0 && placeholder >= 0) {
        return;
    }
    // The index must be looked up only after this removal, which moves the modes up by one. For
    // mode 3, "3D 360 LR" is then found at index 3.
    if (placeholder >= 0) {
        menu->removeItemAtIndex(placeholder);
    }
    MediaItemExtended::setVRMode(*m_mediaItem, mode);
    // The first item stays selected if the title is not found below.
    m_vrModePop->selectItemAtIndex(0);
    const QString title = getVideoModeDic().value(QString::number(mode)).toString();
    // All marks are cleared first, so that at most one item ends up checked.
    for (const auto& item : menu->itemArray()) {
        item->setState(CMMenuItem::OffState);
    }
    const int64_t index = menu->indexOfItemWithTitle(title);
    if (index >= 0) {
        menu->itemAtIndex(index)->setState(CMMenuItem::OnState);
        m_vrModePop->selectItemAtIndex(index);
    }
    if (MediaItemExtended::shouldHandleVRSuffix(*m_mediaItem)) {
        m_lblDisplayName->setText(MediaItemExtended::dstVRTitle(*m_mediaItem));
    }
}

// Finds the mode by the title of the chosen item: "3D 180 TB" has the key "4", so mode 4 is
// stored. A title that matches none leaves the mode as it was.
void MediaItemViewCtr::clickVRVideoModeSetting(CMMenuItem* item)
{
    loadViewIfNeeded();
    if (!item || !m_mediaItem) {
        return;
    }
    const QVariantMap modes = getVideoModeDic();
    for (auto it = modes.cbegin(); it != modes.cend(); ++it) {
        if (it.value().toString() == item->title()) {
            MediaItemExtended::setVRMode(*m_mediaItem, it.key().toInt());
        }
    }
    if (MediaItemExtended::shouldHandleVRSuffix(*m_mediaItem)) {
        m_lblDisplayName->setText(MediaItemExtended::dstVRTitle(*m_mediaItem));
    }
    askResetWhenFinish();
}

// Removes the placeholder so that the open menu offers real modes only. After that,
// updateVideoMode() no longer skips mode 0.
void MediaItemViewCtr::menuWillOpen()
{
    loadViewIfNeeded();
    CMMenu* menu = m_vrModePop->menu();
    const int64_t placeholder = menu ? menu->indexOfItemWithTitle(localized(kVideoModePlaceholder)) : -1;
    if (placeholder >= 0) {
        menu->removeItemAtIndex(placeholder);
    }
}

// ---- user actions

void MediaItemViewCtr::askResetWhenFinish()
{
    if (m_delegate) {
        m_delegate->mediaItemWillResetWhenFinish(this);
    }
}

void MediaItemViewCtr::tellTrackDidChange()
{
    if (m_delegate) {
        m_delegate->mediaItemTrackDidChange(this);
    }
}

// One command whose meaning depends on the status: it starts from ready, failed or cancelled,
// pauses while converting, and resumes when paused. In the other statuses it does nothing. The
// status itself is not changed here.
void MediaItemViewCtr::clickPauseOrResume()
{
    loadViewIfNeeded();
    // A title being edited ends before the request.
    if (QWidget* window = m_view->window(); window && m_lblDisplayName->hasFocus()) {
        window->setFocus();
    }
    if (!m_delegate) {
        return;
    }
    switch (m_converterStatus) {
    case ConverterStatusReady:
    case ConverterStatusFailed:
    case ConverterStatusCancelled:
        IM_Logger::share().logInfo("subtrackID:%d", m_mediaItem ? m_mediaItem->iDOfSelectedSubtitle() : -1);
        m_delegate->mediaItemStartConverter(this);
        break;
    case ConverterStatusConverting:
        m_delegate->mediaItemwillPause(this);
        break;
    case ConverterStatusPaused:
        m_delegate->mediaItemwillResume(this);
        break;
    default:
        break;
    }
}

// Passes the wish on and leaves the status alone; the row changes its look when
// setConverterStatus() is called.
void MediaItemViewCtr::clickCancelBtn()
{
    loadViewIfNeeded();
    if (m_delegate) {
        m_delegate->mediaItemwillCancel(this);
    }
}

void MediaItemViewCtr::clickDeleteBtn()
{
    loadViewIfNeeded();
    if (m_delegate) {
        m_delegate->mediaItemWillDelete(this);
    }
}

void MediaItemViewCtr::playButtonClick()
{
    loadViewIfNeeded();
    // Taking the focus away ends a title edit before the delegate is asked to play, as in
    // clickPauseOrResume().
    if (QWidget* window = m_view->window(); window && m_lblDisplayName->hasFocus()) {
        window->setFocus();
    }
    if (m_delegate) {
        m_delegate->mediaItemwillPlay(this);
    }
}

// The number tells the delegate which edit is wanted: 0 for trim here, then 1 for crop, 2 for
// effect and 3 for subtitles in the methods below.
void MediaItemViewCtr::clickTrimBtn()
{
    loadViewIfNeeded();
    if (m_delegate) {
        m_delegate->mediaItemwillEdit(this, 0);
    }
}

void MediaItemViewCtr::clickCropBtn()
{
    loadViewIfNeeded();
    if (m_delegate) {
        m_delegate->mediaItemwillEdit(this, 1);
    }
}

void MediaItemViewCtr::clickEffectBtn()
{
    loadViewIfNeeded();
    if (m_delegate) {
        m_delegate->mediaItemwillEdit(this, 2);
    }
}

void MediaItemViewCtr::clickEditSubtitle()
{
    loadViewIfNeeded();
    if (m_delegate) {
        m_delegate->mediaItemwillEdit(this, 3);
    }
}

void MediaItemViewCtr::clickSeleteFormat()
{
    loadViewIfNeeded();
    // The button's state is checked again so that a direct call obeys the same limits as a click:
    // setMergerAll() hides the button in a merge. isHidden() looks at the button's own setting, so
    // a row that is not on screen yet does not count as hidden.
    if (m_delegate && !m_btnChangFormat->isHidden() && m_btnChangFormat->isEnabled()) {
        m_delegate->mediaItemWillChangeFormat(this);
    }
}

void MediaItemViewCtr::clickMetaDataInfo()
{
    loadViewIfNeeded();
    if (m_delegate) {
        m_delegate->mediaItemWillSearchMetaDataInfo(this);
    }
}

void MediaItemViewCtr::clickVideoCompress()
{
    loadViewIfNeeded();
    if (m_delegate) {
        m_delegate->mediaItemWillCompress(this);
    }
}
