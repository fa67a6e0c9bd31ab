/*
 * Builds the watermark pane and turns its controls into changes on the preview's current item. A
 * kind button sets the radio state, and selectWaterMarkType then reads that state and updates the
 * item's flags, the player and the controls together. Text, font, colour, opacity and image path
 * go through the effect player instead. Loading takes a snapshot of the record and both flags
 * before any control is applied, and undo writes that snapshot back. m_isChanged tells the window
 * whether something was edited, so code that only displays values has to avoid the signals and
 * actions that set it.
 */
#include "MainModule/Edit/Effect/WatermarkViewController.h"

#include "BasicModule/MessageBox/MGMessageBox.h"
#include "Foundation/CocoaControl/Control/MGCheckButton.h"
#include "Foundation/CocoaControl/Control/MGHoverButton.h"
#include "Foundation/CocoaControl/View/BackgroundView.h"
#include "Foundation/ThemeKit/ThemeColor.h"
#include "MainModule/Edit/Effect/EffectPaneControls.h"
#include "MainModule/Edit/Player/PlayerViewController.h"

#include "Basterra/IM_Logger.h"
#include "Lumivar/Widgets/IM_EffectPlayer.h"
#include "Questrel/IM_MediaItem.h"

#include <QDir>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QStandardPaths>

namespace {

// The kind the item's two flags stand for, as the player numbers it: 0 none, 1 image, 2 text.
int32_t watermarkType(bool enable, bool useImage)
{
    // The image flag counts only while the watermark is enabled: enable=false with useImage=true
    // still gives 0.
    return enable ? (useImage ? 1 : 2) : 0;
}

// Has the signature of FileChooser, so the constructor can install it and setFileChooser can
// replace it.
QString defaultImageChooser(QWidget* parent, const QString& folder, const QStringList& extensions)
{
    return EffectPaneControls::chooseFile(parent, folder, extensions, QString());
}

// The parent owns the line, which is why buildView can ignore the returned pointer.
BackgroundView* splitLine(QWidget* parent, const QRect& frame)
{
    auto* line = new BackgroundView(parent);
    line->setGeometry(frame);
    line->setBackgroundColor(ThemeColor::splitterLineColor());
    return line;
}

} // namespace

// The view is created here without a parent, and the destructor deletes it.
WatermarkViewController::WatermarkViewController(QObject* parent)
    : QObject(parent), m_chooseFile(defaultImageChooser)
{
    buildView();
}

WatermarkViewController::~WatermarkViewController()
{
    IM_Logger::share().logDebug("%s Enter", __func__);
    m_snapshot.reset();
    m_delegate = nullptr;
    m_playerViewCtrl = nullptr;
    // m_view is a QPointer: if a parent widget has already destroyed the view it reads null here,
    // and deleting null does nothing.
    delete m_view;
    IM_Logger::share().logDebug("%s Leave", __func__);
}

const QStringList& WatermarkViewController::imageExtensions()
{
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid.
    static const QStringList extensions{QStringLiteral("bmp"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                        QStringLiteral("png"), QStringLiteral("gif"), QStringLiteral("ico"),
                                        QStringLiteral("tif"), QStringLiteral("tiff")};
    return extensions;
}

// Three rows on the left, one per kind, each with what that kind asks for; the transparency and
// "Apply to All" on the right.
void WatermarkViewController::buildView()
{
    using namespace EffectPaneControls;
    m_view = new QWidget;
    m_view->setObjectName(QStringLiteral("WatermarkViewController"));
    m_view->resize(kWidth, kHeight);

    // The columns follow from these widths: the field runs from 150 to 480, the font button starts
    // at 488 and the colour button at 526.
    constexpr int kRadioWidth = 120;
    constexpr int kFieldX = 30 + kRadioWidth;
    constexpr int kFieldWidth = 330;
    constexpr int kButtonX = kFieldX + kFieldWidth + 8;
    m_btnNoneRadio = checkButton(m_view, tr("None"), QRect(30, 22, kRadioWidth, 22), true);
    splitLine(m_view, QRect(30, 60, 560, 1));
    m_btnImagRadio = checkButton(m_view, tr("Image Type"), QRect(30, 76, kRadioWidth, 22), true);
    m_txtImagePath = pathField(m_view, QRect(kFieldX, 75, kFieldWidth, 24));
    m_btnLoadImage = chooseButton(m_view, QRect(kButtonX, 75, 30, 24));
    splitLine(m_view, QRect(30, 114, 560, 1));
    m_btnTextRadio = checkButton(m_view, tr("Text Type"), QRect(30, 130, kRadioWidth, 22), true);
    m_txtWaterMark = new QLineEdit(m_view);
    m_txtWaterMark->setGeometry(kFieldX, 129, kFieldWidth, 24);
    {
        QPalette palette = m_txtWaterMark->palette();
        palette.setColor(QPalette::Text, ThemeColor::commonTextColor().color());
        palette.setColor(QPalette::Base, ThemeColor::textfieldBGColor().color());
        m_txtWaterMark->setPalette(palette);
    }
    m_btnWaterMarkFont = sliceButton(m_view, QRect(kButtonX, 129, 30, 24),
                                     {QStringLiteral("ChangedFontBtn_Nomal_"), QStringLiteral("ChangedFontBtn_Hover_"),
                                      QStringLiteral("ChangedFontBtn_Down_"),
                                      QStringLiteral("ChangedFontBtn_Disabled_")});
    m_btnWaterMarkFont->setToolTip(tr("Font"));
    // Qt's font dialog has no colour of its own: the colour dialog opens from a button beside it.
    m_btnWaterMarkColor = sliceButton(
        m_view, QRect(kButtonX + 38, 129, 30, 24),
        {QStringLiteral("ChangedColorBtn_Nomal_"), QStringLiteral("ChangedColorBtn_Hover_"),
         QStringLiteral("ChangedColorBtn_Down_"), QStringLiteral("ChangedColorBtn_Disabled_")});
    m_btnWaterMarkColor->setToolTip(tr("Color"));

    splitLine(m_view, QRect(620, 20, 1, 140));
    m_textTransparency = label(m_view, QString(), QRect(650, 40, 220, 22));
    m_sldWatermarkTransparency = slider(m_view, 0, kTransparencyMax, kInitialTransparency, QRect(650, 70, 220, 24));
    // Needs both the label and the slider to exist, because the text takes its maximum from the
    // slider.
    setTransValue(kInitialTransparency);
    m_btnApplyToAll = EffectPaneControls::applyToAllButton(m_view, QRect(760, 130, 110, 26));

    // The connections come after the controls have their first values, so building the pane
    // triggers none of these actions.
    connect(m_btnNoneRadio, &QAbstractButton::clicked, this, [this] { clickNone(); });
    connect(m_btnImagRadio, &QAbstractButton::clicked, this, [this] { clickImage(); });
    connect(m_btnTextRadio, &QAbstractButton::clicked, this, [this] { clickText(); });
    connect(m_btnLoadImage, &QAbstractButton::clicked, this, [this] { clickLoadWatermarkImageBtn(); });
    connect(m_btnWaterMarkFont, &QAbstractButton::clicked, this, [this] { clickSetFontBtn(); });
    connect(m_btnWaterMarkColor, &QAbstractButton::clicked, this, [this] { clickSetColorBtn(); });
    connect(m_btnApplyToAll, &QAbstractButton::clicked, this, [this] { clickApplyToAllBtn(); });
    connect(m_sldWatermarkTransparency, &QSlider::valueChanged, this, [this] { clickWatermarkTransparencySlider(); });
    // The user's edits only: the text the pane shows is no change.
    connect(m_txtWaterMark, &QLineEdit::textEdited, this, [this] { controlTextDidChange(); });
    // Sets the look of the buttons only. Nothing is applied to an item until selectWaterMarkType
    // runs.
    selectRadio(m_btnNoneRadio);
}

// The pane keeps no item of its own and asks the preview each time. After the preview moves to
// another item, the actions work on that one, so loadFromMediaItem must run again to make the
// snapshot match.
std::shared_ptr<IM_MediaItem> WatermarkViewController::mediaItem() const
{
    return m_playerViewCtrl ? m_playerViewCtrl->mediaItem() : nullptr;
}

IM_EffectPlayer* WatermarkViewController::effectPlayer() const
{
    return m_playerViewCtrl ? m_playerViewCtrl->effectPlayer() : nullptr;
}

void WatermarkViewController::setTransValue(int transparency)
{
    m_textTransparency->setText(QStringLiteral("%1 %2/%3")
                                    .arg(tr("Transparency:"))
                                    .arg(transparency)
                                    .arg(int(m_sldWatermarkTransparency->maximum())));
}

void WatermarkViewController::selectRadio(MGCheckButton* on)
{
    // Each button is set explicitly, so passing one of the three always leaves exactly that one
    // on.
    for (MGCheckButton* radio : {m_btnNoneRadio, m_btnImagRadio, m_btnTextRadio}) {
        radio->setState(radio == on ? MGCheckButtonStateOn : MGCheckButtonStateOff);
    }
}

// ---- loading and undo

void WatermarkViewController::loadFromMediaItem(const std::shared_ptr<IM_MediaItem>&)
{
    // The argument is not used: the item is read from the preview, which must therefore already
    // hold it.
    initWaterMarkFromMediaItem();
}

void WatermarkViewController::initWaterMarkFromMediaItem()
{
    const auto item = mediaItem();
    if (!item) {
        return;
    }
    // Copied before anything else, because the click methods below write the item's flags and
    // would otherwise spoil what undo restores.
    m_snapshot = Snapshot{*item->watermarkEffect(), item->enableWatermark(), item->useImageWatermark()};
    // selectWaterMarkType fills this field only for the text kind, so the previous item's text has
    // to be removed here.
    m_txtWaterMark->clear();
    // Reuses the user's own actions, so the controls, the item and the player end up the same as
    // after a click.
    if (item->enableWatermark()) {
        item->useImageWatermark() ? clickImage() : clickText();
    } else {
        clickNone();
    }
    // Has to come last: the click method called above has just set the flag, although the user
    // changed nothing.
    m_isChanged = false;
}

void WatermarkViewController::resetWaterMarkToMediaItem()
{
    const auto item = mediaItem();
    // The record and flags go into the item before the player is told the type, so that the player
    // finds the restored values. Without a player the item is still restored.
    if (m_snapshot && item) {
        *item->watermarkEffect() = m_snapshot->record;
        item->setEnableWatermark(m_snapshot->enable);
        item->setUseImageWatermark(m_snapshot->useImage);
        if (IM_EffectPlayer* player = effectPlayer()) {
            // Writes the same flags again and shows the restored record.
            player->setWatermarkType(watermarkType(m_snapshot->enable, m_snapshot->useImage));
        }
    }
    // With the copy gone, a second call leaves the item alone until initWaterMarkFromMediaItem
    // takes a new one.
    m_snapshot.reset();
    m_isChanged = false;
}

// ---- kind

void WatermarkViewController::clickNone()
{
    // The radio goes first because selectWaterMarkType takes the kind from the buttons' state and
    // not from an argument.
    selectRadio(m_btnNoneRadio);
    selectWaterMarkType();
    // Set here and not in selectWaterMarkType, which also runs when the pane is merely shown.
    m_isChanged = true;
}

void WatermarkViewController::clickImage()
{
    selectRadio(m_btnImagRadio);
    selectWaterMarkType();
    m_isChanged = true;
}

void WatermarkViewController::clickText()
{
    selectRadio(m_btnTextRadio);
    selectWaterMarkType();
    m_isChanged = true;
}

// Also called by paneDidShow, so it must not set m_isChanged. The player may be missing: the item
// and the controls are still brought into line, and only the preview calls are skipped.
void WatermarkViewController::selectWaterMarkType()
{
    const auto item = mediaItem();
    IM_EffectPlayer* player = effectPlayer();
    if (!item) {
        return;
    }
    if (m_btnNoneRadio->state() == MGCheckButtonStateOn) {
        m_btnLoadImage->setEnabled(false);
        m_btnWaterMarkFont->setEnabled(false);
        m_btnWaterMarkColor->setEnabled(false);
        m_txtWaterMark->setEnabled(false);
        if (player) {
            player->setWatermarkRectViewMode(0);
        }
        item->setEnableWatermark(false);
        item->setUseImageWatermark(false);
        {
            // Without the blocker, valueChanged would run clickWatermarkTransparencySlider, which
            // would send opacity 100 (100 - 0) to the player and mark the pane changed.
            const QSignalBlocker blocker(m_sldWatermarkTransparency);
            m_sldWatermarkTransparency->setValue(0);
        }
        // The blocked signal would also have updated the label, so it is set by hand.
        setTransValue(0);
        m_sldWatermarkTransparency->setEnabled(false);
        if (player) {
            player->setWatermarkType(0);
        }
    } else {
        if (player) {
            player->setWatermarkRectViewMode(1);
        }
        item->setEnableWatermark(true);
        m_sldWatermarkTransparency->setEnabled(true);
        // The item stores opacity and the slider shows its complement: an opacity of 70 puts the
        // slider at 30.
        const int transparency = kTransparencyMax - item->watermarkOpacity();
        {
            // Blocked so that showing the stored value is not taken for an edit.
            const QSignalBlocker blocker(m_sldWatermarkTransparency);
            m_sldWatermarkTransparency->setValue(transparency);
        }
        setTransValue(transparency);
        const bool image = m_btnImagRadio->state() == MGCheckButtonStateOn;
        item->setUseImageWatermark(image);
        if (player) {
            player->setWatermarkType(image ? 1 : 2);
        }
        // Only the chosen kind's field is refilled from the item. setText does not emit
        // textEdited, so this does not reach controlTextDidChange.
        if (image) {
            m_txtImagePath->setText(item->watermarkImagePath());
        } else {
            m_txtWaterMark->setText(item->watermarkText());
        }
        // The image button and the text controls are enabled in opposition, so only the settings
        // of the chosen kind can be used.
        m_btnLoadImage->setEnabled(image);
        m_btnWaterMarkFont->setEnabled(!image);
        m_btnWaterMarkColor->setEnabled(!image);
        m_txtWaterMark->setEnabled(!image);
        if (!image) {
            m_txtWaterMark->setFocus();
        }
    }
    checkWatermarkCropWndStatus();
}

// The rectangle editor shows only while there is a watermark to place. Showing it is no change of
// the user's: the actions that change something mark the pane themselves.
void WatermarkViewController::checkWatermarkCropWndStatus()
{
    const auto item = mediaItem();
    // Stays true when there is no item or the watermark is off. For the text kind an empty text
    // also hides the rectangle, and the first typed character brings it up through
    // controlTextDidChange.
    bool hide = true;
    if (item && item->enableWatermark()) {
        hide = item->useImageWatermark() ? item->watermarkImagePath().isEmpty() : item->watermarkText().isEmpty();
    }
    if (m_delegate) {
        // The argument means hide, not show.
        m_delegate->WatermarkSetCropWindow(hide);
    }
}

// ---- settings

void WatermarkViewController::clickWatermarkTransparencySlider()
{
    IM_EffectPlayer* player = effectPlayer();
    if (!mediaItem() || !player) {
        return;
    }
    // The reverse of the conversion in selectWaterMarkType: slider 30 becomes opacity 70, so a
    // value survives the round trip.
    const int transparency = m_sldWatermarkTransparency->value();
    setTransValue(transparency);
    player->setWatermarkOpacity(kTransparencyMax - transparency);
    m_isChanged = true;
}

void WatermarkViewController::controlTextDidChange()
{
    const auto item = mediaItem();
    IM_EffectPlayer* player = effectPlayer();
    if (!item || !player) {
        return;
    }
    // Text is withheld only while an image watermark is active. With the watermark off it is still
    // passed on.
    if (!(item->enableWatermark() && item->useImageWatermark())) {
        player->setTextContent(m_txtWaterMark->text());
        // The text may have just become empty or stopped being empty, which decides whether the
        // rectangle is shown.
        checkWatermarkCropWndStatus();
    }
    m_isChanged = true;
}

void WatermarkViewController::clickSetFontBtn()
{
    // The dialog belongs to the window, so this only hands over the item's present font and
    // colour. The chosen font arrives later through changeFont.
    const auto item = mediaItem();
    if (!item || item->useImageWatermark()) {
        return;
    }
    QFont font(item->watermarkTextFontName());
    font.setPointSize(int(item->watermarkTextFontSize()));
    if (m_delegate) {
        m_delegate->showFontPanelWithFont(font, item->watermarkTextColor());
    }
    m_isChanged = true;
}

// Opening the colour panel does not mark the pane changed; changeColor does so once a valid colour
// arrives.
void WatermarkViewController::clickSetColorBtn()
{
    const auto item = mediaItem();
    if (!item || item->useImageWatermark()) {
        return;
    }
    if (m_delegate) {
        m_delegate->showColorPanelWithColor(item->watermarkTextColor());
    }
}

void WatermarkViewController::changeFont(const QFont& font)
{
    const auto item = mediaItem();
    IM_EffectPlayer* player = effectPlayer();
    if (!item || !player || item->useImageWatermark()) {
        return;
    }
    // A QFont whose size was set in pixels reports a point size of -1 and is refused here. The
    // check also keeps a negative number out of the unsigned conversion below.
    if (font.family().isEmpty() || font.pointSizeF() <= 0) {
        IM_Logger::share().logError("%s convertFont is nil, src select font:%s", __func__,
                                    qUtf8Printable(font.toString()));
        return;
    }
    player->setTextFont(font);
    // The fraction is cut off: 10.5 points are passed on as 10.
    player->setTextFontSize(uint32_t(font.pointSizeF()));
    m_isChanged = true;
}

void WatermarkViewController::changeColor(const QColor& color)
{
    IM_EffectPlayer* player = effectPlayer();
    // An invalid colour is what Qt's colour dialog returns on cancel, so it leaves the watermark
    // as it was.
    if (!mediaItem() || !player || !color.isValid()) {
        return;
    }
    // A QColor may be held as HSV or another model; the player is given its RGB form.
    player->setTextFontColor(color.toRgb());
    m_isChanged = true;
}

void WatermarkViewController::clickLoadWatermarkImageBtn()
{
    const auto item = mediaItem();
    IM_EffectPlayer* player = effectPlayer();
    // The method is public, so it repeats the condition under which the button is enabled: the
    // image kind must be on.
    if (!item || !player || !item->enableWatermark() || !item->useImageWatermark()) {
        return;
    }
    const QString folder = QDir::home().filePath(QStringLiteral("Pictures"));
    // An empty chooser function gives an empty path and so ends like a cancelled dialog.
    const QString path = m_chooseFile ? m_chooseFile(m_view->window(), folder, imageExtensions()) : QString();
    if (path.isEmpty()) {
        return;
    }
    // A picture the conversion could not draw is not taken: the watermark stays as it was.
    QImageReader reader(path);
    // canRead is a quick test of format and header that does not decode the whole picture.
    if (!reader.canRead()) {
        IM_Logger::share().logError("%s %s cannot be read as a picture: %s", __func__, qUtf8Printable(path),
                                    qUtf8Printable(reader.errorString()));
        MGMessageBox::warning(tr("The picture cannot be used as a watermark."), QString(),
                              tr("%1 cannot be read as a picture.").arg(QDir::toNativeSeparators(path)), tr("OK"),
                              QImage(), m_view->window()->frameGeometry());
        return;
    }
    // When the player refuses the path, the method returns before the field, the rectangle or the
    // changed flag is touched.
    if (!player->setWatermarkImagePath(path)) {
        MGMessageBox::warning(tr("The picture cannot be used as a watermark."), QString(),
                              tr("Its path is too long. Move or rename the file and choose it again."), tr("OK"),
                              QImage(), m_view->window()->frameGeometry());
        return;
    }
    m_txtImagePath->setText(path);
    // The path was possibly empty until now, in which case the rectangle editor can appear at this
    // point.
    checkWatermarkCropWndStatus();
    m_isChanged = true;
}

void WatermarkViewController::clickApplyToAllBtn()
{
    // Held as a shared pointer, so the source item stays alive while the confirmation is open and
    // during the copying.
    const auto item = mediaItem();
    // A local list, so the loop below stays valid even if a delegate call changes the preview's
    // own array. Fewer than two entries means there is no other item to copy to.
    const QList<std::shared_ptr<IM_MediaItem>> items =
        m_playerViewCtrl ? m_playerViewCtrl->mediaItemArray() : QList<std::shared_ptr<IM_MediaItem>>();
    if (!item || items.size() < 2) {
        return;
    }
    if (!EffectPaneControls::confirmApplyToAll(m_view,
                                               tr("Are you sure you want to apply the watermark to all the files?"))) {
        return;
    }
    // The whole watermark, whatever the other item's picture size: the rectangle is in fractions.
    for (const auto& other : items) {
        // Skips empty entries and the source itself.
        if (!other || other == item) {
            continue;
        }
        *other->watermarkEffect() = *item->watermarkEffect();
        // The flags live outside the record, so both must be copied along with it. The snapshot
        // covers the current item only, and undoChanges therefore does not take these copies back.
        other->setEnableWatermark(item->enableWatermark());
        other->setUseImageWatermark(item->useImageWatermark());
        // Told after the record and both flags are in place, so the delegate sees the finished
        // watermark.
        if (m_delegate) {
            m_delegate->applyWatermarkToMediaItem(other);
        }
    }
}
