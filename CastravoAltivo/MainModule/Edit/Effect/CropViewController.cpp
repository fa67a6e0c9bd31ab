/*
 * Links the crop, rotation and aspect controls to the item in the preview. loadSettings copies the
 * item's state into snapshots and fills the controls, and undoChanges writes those snapshots back.
 * Rotation and aspect clicks go to the effect player, while crop sizes and rectangles are passed
 * to the delegate, which reports sizes back through cropRectDidChangeSize. Each edit sets
 * m_isChanged; loading and undoing clear it.
 */
#include "MainModule/Edit/Effect/CropViewController.h"

#include "BasicModule/FormatSelector/EncodeSetting/CFFormatterText.h"
#include "BasicModule/MessageBox/MGMessageBox.h"
#include "Foundation/CocoaControl/Control/MGHoverButton.h"
#include "Foundation/CocoaControl/Control/MGPullDownButton.h"
#include "Foundation/CocoaControl/View/BackgroundView.h"
#include "Foundation/ThemeKit/ThemeColor.h"
#include "Foundation/UIManager/UIManager.h"
#include "MainModule/Edit/Effect/EffectPaneControls.h"
#include "MainModule/Edit/Player/PlayerViewController.h"

#include "Basterra/IM_Logger.h"
#include "Lumivar/Widgets/IM_EffectPlayer.h"
#include "Menvoy/CMMenu.h"
#include "Menvoy/CMMenuItem.h"
#include "Questrel/IM_MediaItem.h"

#include <QLabel>
#include <QLineEdit>
#include <QPixmap>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kPaneWidth = 920;
constexpr int kPaneHeight = 150;

// The pane's view: its size is the one the window's box centres.
class CropPaneView : public QWidget {
public:
    QSize sizeHint() const override { return {kPaneWidth, kPaneHeight}; }
};

// The four buttons share one row and one size, so only the x position, the images and the tool tip
// differ.
MGHoverButton* makeRotationButton(QWidget* parent, int x, const QStringList& slices, const QString& toolTip)
{
    MGHoverButton* button = EffectPaneControls::sliceButton(parent, QRect(x, 72, 24, 24), slices);
    button->setToolTip(toolTip);
    return button;
}

MGHoverButton* makeTextButton(QWidget* parent, const QString& title)
{
    auto* button = new MGHoverButton(parent);
    button->setButtonDisplayType(MGHoverButtonDisplayTypeLowGray);
    button->setText(title);
    // Clicking such a button does not take the keyboard focus, so a size field being typed in does
    // not lose it and its editingFinished is not triggered by the click.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

// The caller places the field. The colours are set through the palette, because the frame is off
// and the background is all that marks the field.
QLineEdit* makeSizeField(QWidget* parent)
{
    auto* field = new QLineEdit(parent);
    field->setFrame(false);
    field->setAlignment(Qt::AlignCenter);
    QPalette palette = field->palette();
    palette.setColor(QPalette::Base, ThemeColor::textfieldBGColor().color());
    palette.setColor(QPalette::Text, ThemeColor::commonTextColor().color());
    field->setPalette(palette);
    return field;
}

// Plain digits without group separators, so that controlTextDidEndEditing can read back what the
// pane itself wrote into the fields.
QString number(int32_t value)
{
    return QString::asprintf("%d", value);
}

} // namespace

CropViewController::CropViewController(QObject* parent) : QObject(parent)
{
    buildView();
}

CropViewController::~CropViewController()
{
    IM_Logger::share().logDebug("%s Enter", __func__);
    freeSnapshots();
    m_delegate = nullptr;
    m_playerViewCtrl = nullptr;
    // The menu is shared and may live longer than the pane, while its items' actions capture this
    // pane. Emptying them keeps a later choice from calling into a destroyed object.
    if (m_btnAspectRatio && m_btnAspectRatio->cmmenu()) {
        for (const auto& item : m_btnAspectRatio->cmmenu()->itemArray()) {
            item->setAction({});
        }
    }
    // The window parents the view into its box; a view never placed goes with the pane.
    if (m_view && !m_view->parentWidget()) {
        delete m_view;
    }
    IM_Logger::share().logDebug("%s Leave", __func__);
}

void CropViewController::buildView()
{
    m_view = new CropPaneView;
    m_view->resize(kPaneWidth, kPaneHeight);
    QWidget* v = m_view;

    m_rotationLabel = EffectPaneControls::label(v, tr("Rotation"), QRect(20, 30, 170, 22));
    // Each button uses three slices two numbers apart: first = 415 gives 415, 417 and 419, and the
    // next button starts at 421.
    const auto slices = [](int first) {
        return QStringList{QStringLiteral("Slice-picture-%1_").arg(first),
                           QStringLiteral("Slice-picture-%1_").arg(first + 2),
                           QStringLiteral("Slice-picture-%1_").arg(first + 4)};
    };
    m_btnLeftRotate = makeRotationButton(v, 20, slices(415), tr("Rotate Clockwise"));
    m_btnRightRotate = makeRotationButton(v, 62, slices(421), tr("Rotate Anticlockwise"));
    m_btnFlip = makeRotationButton(v, 104, slices(427), tr("Flip Horizontal"));
    m_btnVertical = makeRotationButton(v, 146, slices(433), tr("Flip Vertical"));
    m_btnLeftRotate->setObjectName(QStringLiteral("btnLeftRotate"));
    m_btnRightRotate->setObjectName(QStringLiteral("btnRightRotate"));
    m_btnFlip->setObjectName(QStringLiteral("btnFlip"));
    m_btnVertical->setObjectName(QStringLiteral("btnVertical"));
    for (MGHoverButton* button : {m_btnLeftRotate, m_btnRightRotate, m_btnFlip, m_btnVertical}) {
        // The button is captured and passed along because rotate() tells the four apart by
        // pointer.
        connect(button, &QAbstractButton::clicked, this, [this, button] { rotate(button); });
    }

    // The lines split the pane into four groups: rotation, sizes, aspect ratio, and the two
    // general buttons. m_splitLines must not have more entries than this array, since at() throws
    // past the end.
    const std::array<int, 3> splitX{200, 590, 780};
    for (size_t i = 0; i < m_splitLines.size(); ++i) {
        auto* line = new BackgroundView(v);
        line->setBackgroundColor(ThemeColor::splitterLineColor());
        // 20 pixels stay free above and below, so in the 150 pixel pane a line is 110 high.
        line->setGeometry(splitX.at(i), 20, 1, kPaneHeight - 40);
        m_splitLines.at(i) = line;
    }

    m_sourceSizeLabel = EffectPaneControls::label(v, tr("Original Size:"), QRect(220, 28, 120, 24));
    m_sourceSizeImage = new QLabel(v);
    m_sourceSizeImage->setPixmap(QPixmap::fromImage(UIManager::sliceNamedInMain(QStringLiteral("Slice-picture-129_"))));
    m_sourceSizeImage->setGeometry(345, 34, 12, 12);
    m_sourceSizeField = EffectPaneControls::label(v, QString(), QRect(363, 28, 200, 24));

    m_cropSizeLabel = EffectPaneControls::label(v, tr("Crop Area Size:"), QRect(220, 64, 120, 24));
    m_txtCropWidth = makeSizeField(v);
    m_txtCropWidth->setGeometry(345, 64, 64, 24);
    m_sizeCross = EffectPaneControls::label(v, QStringLiteral("X"), QRect(409, 64, 20, 24));
    m_sizeCross->setAlignment(Qt::AlignCenter);
    m_txtCropHeight = makeSizeField(v);
    m_txtCropHeight->setGeometry(429, 64, 64, 24);
    m_txtCropWidth->setObjectName(QStringLiteral("txtCropWidth"));
    m_txtCropHeight->setObjectName(QStringLiteral("txtCropHeight"));
    for (QLineEdit* field : {m_txtCropWidth, m_txtCropHeight}) {
        // Both fields share one slot, which reads and limits width and height together whichever
        // of them was edited.
        connect(field, &QLineEdit::editingFinished, this, [this] { controlTextDidEndEditing(); });
    }
    m_btnAlignCenter = makeTextButton(v, tr("Align Center"));
    m_btnAlignCenter->setGeometry(345, 102, 148, 26);
    connect(m_btnAlignCenter, &QAbstractButton::clicked, this, [this] { clickAlignCenter(); });

    m_aspectLabel = EffectPaneControls::label(v, tr("Aspect Ratio:"), QRect(610, 28, 160, 24));
    m_btnAspectRatio = new MGPullDownButton(v);
    m_btnAspectRatio->setGeometry(610, 64, 160, 26);
    m_btnAspectRatio->setTitleColor(ThemeColor::commonTextColor());
    auto menu = std::make_shared<CMMenu>();
    // The order matters: an entry's position becomes its tag, and clickAspectBtn hands that tag to
    // the player as the resize method. Moving or inserting a title changes what the entries after
    // it do.
    const std::array<QString, 7> titles{tr("Full Screen"), tr("Original Resolution"), tr("16:9"),
                                        tr("4:3"),         tr("Letterbox"),           tr("Pan&Scan"),
                                        tr("Crop Size")};
    for (size_t tag = 0; tag < titles.size(); ++tag) {
        auto item = CMMenuItem::menuItemWithTitle(titles.at(tag));
        item->setTag(int64_t(tag));
        item->setTarget(this);
        item->setAction([this](CMMenuItem*) { clickAspectBtn(); });
        menu->addItem(item);
    }
    m_btnAspectRatio->setCmmenu(menu);
    // Original Resolution, the same entry that clickReset returns to.
    m_btnAspectRatio->selectItemAtIndex(1);
    m_btnAspectRatio->setEnabled(true);

    m_btnReset = makeTextButton(v, tr("Reset"));
    m_btnReset->setGeometry(800, 40, 110, 28);
    m_btnApplyAll = EffectPaneControls::applyToAllButton(v, QRect(800, 84, 110, 28));
    connect(m_btnReset, &QAbstractButton::clicked, this, [this] { clickReset(); });
    connect(m_btnApplyAll, &QAbstractButton::clicked, this, [this] { clickApplyToAllBtn(); });
}

// Null without a player controller or without an item. A non-null answer also proves that
// m_playerViewCtrl is set, which undoChanges and clickApplyToAllBtn rely on.
std::shared_ptr<IM_MediaItem> CropViewController::currentItem() const
{
    return m_playerViewCtrl ? m_playerViewCtrl->mediaItem() : nullptr;
}

// With the snapshots gone, undoChanges leaves crop and rotation as they are.
void CropViewController::freeSnapshots()
{
    m_cropSnapshot.reset();
    m_rotationSnapshot.reset();
}

void CropViewController::showSourceSize(const IM_MediaItem& item)
{
    const VideoSrcInfo info = item.videoInfo();
    m_sourceSizeField->setText(QString::asprintf("%d X %d", info.width, info.height));
}

void CropViewController::loadFromMediaItem(const std::shared_ptr<IM_MediaItem>&)
{
    // The preview holds the item the window loads.
    loadSettings();
}

void CropViewController::loadSettings()
{
    const std::shared_ptr<IM_MediaItem> item = currentItem();
    if (item) {
        freeSnapshots();
        // Copies, not pointers into the item: later edits change the item's own rectangle and
        // rotation, and the undo needs the values from before.
        m_cropSnapshot = *item->cropRect();
        m_rotationSnapshot = *item->rotation();
        m_savedResizeModel = item->imageResizeModel();
        m_savedIsIRMCropSize = item->isIRMCropSize();
        // The crop-size flag wins over the aspect mode.
        m_btnAspectRatio->selectItemWithTag(item->isIRMCropSize() ? kAspectCropSize : item->imageResizeModel());
        m_btnAspectRatio->setEnabled(true);
        const VideoSrcInfo info = item->videoInfo();
        // The upper limit for sizes typed into the crop fields, used by controlTextDidEndEditing.
        m_maxSize = QSize(info.width, info.height);
        showSourceSize(*item);
        const tagRECT* crop = item->cropRect();
        // The fields show the size, not the position: left 240 and right 1680 give a width of
        // 1440. setText does not emit editingFinished, so filling them does not count as an edit.
        m_txtCropWidth->setText(number(crop->right - crop->left));
        m_txtCropHeight->setText(number(crop->bottom - crop->top));
    }
    m_isChanged = false;
}

// Writes to the item the preview holds now, so it has to run before the preview moves on from the
// item that loadSettings read. The text fields and the menu are not refreshed here.
void CropViewController::undoChanges()
{
    const std::shared_ptr<IM_MediaItem> item = currentItem();
    if (item) {
        if (m_cropSnapshot) {
            item->setCropRect(&*m_cropSnapshot);
        }
        if (m_rotationSnapshot) {
            item->setRotation(&*m_rotationSnapshot);
        }
        item->setImageResizeModel(m_savedResizeModel);
        item->setIsIRMCropSize(m_savedIsIRMCropSize);
        // Comes after all four values are back, so the player is updated once with the complete
        // old state.
        if (IM_EffectPlayer* player = m_playerViewCtrl->effectPlayer()) {
            player->updateIfNotPlay();
        }
    }
    // The snapshots serve one undo; the next loadSettings takes new ones.
    freeSnapshots();
    m_isChanged = false;
}

// Fractions are cut off, not rounded: 639.8 shows as 639. Setting the text does not trigger
// controlTextDidEndEditing, so the size is not sent back to the delegate it came from.
void CropViewController::cropRectDidChangeSize(double width, double height)
{
    m_txtCropWidth->setText(number(int32_t(std::trunc(width))));
    m_txtCropHeight->setText(number(int32_t(std::trunc(height))));
    m_isChanged = true;
}

void CropViewController::clickAspectBtn()
{
    const std::shared_ptr<IM_MediaItem> item = currentItem();
    IM_EffectPlayer* player = m_playerViewCtrl ? m_playerViewCtrl->effectPlayer() : nullptr;
    if (!item || !player) {
        return;
    }
    const int64_t tag = m_btnAspectRatio->selectedTag();
    // Crop Size is not a resize method of its own: it is stored as method 1 plus the item's flag.
    // The 4:3 entry, with tag 3, gives method 3 and clears the flag. loadSettings tests the flag
    // first, or Crop Size would come back as Original Resolution.
    player->setDisplayResizeMethod(tag == kAspectCropSize ? 1 : int32_t(tag));
    item->setIsIRMCropSize(tag == kAspectCropSize);
    player->updateIfNotPlay();
    m_isChanged = true;
}

void CropViewController::rotate(QObject* sender)
{
    IM_EffectPlayer* player = m_playerViewCtrl ? m_playerViewCtrl->effectPlayer() : nullptr;
    if (!currentItem() || !player) {
        return;
    }
    if (sender == m_btnLeftRotate) {
        player->rotateLeft();
    } else if (sender == m_btnRightRotate) {
        player->rotateRight();
    } else if (sender == m_btnFlip) {
        player->flipHorizontal();
    } else if (sender == m_btnVertical) {
        player->flipVertical();
    } else {
        // An unknown sender leaves the pane unchanged, without an update and without the changed
        // mark.
        return;
    }
    player->updateIfNotPlay();
    m_isChanged = true;
}

// Goes back to the untouched source, not to the state at loading. The snapshots are kept, so
// undoChanges can still take the reset itself back.
void CropViewController::clickReset()
{
    const std::shared_ptr<IM_MediaItem> item = currentItem();
    IM_EffectPlayer* player = m_playerViewCtrl ? m_playerViewCtrl->effectPlayer() : nullptr;
    if (!item || !player) {
        return;
    }
    player->resetRotation();
    player->setDisplayResizeMethod(1);
    item->setIsIRMCropSize(false);
    player->updateIfNotPlay();
    m_btnAspectRatio->selectItemAtIndex(1);
    showSourceSize(*item);
    const VideoSrcInfo info = item->videoInfo();
    // The whole picture is the crop area again, so the fields take the source size, in line with
    // the rectangle passed to the delegate.
    m_txtCropWidth->setText(number(info.width));
    m_txtCropHeight->setText(number(info.height));
    if (m_delegate) {
        m_delegate->cropWindowDidChangeRect(tagRECT{0, 0, info.width, info.height});
    }
    m_isChanged = true;
}

// Keeps the size of the current rectangle and moves its middle to the middle of the source. For
// 1920 x 1080 and a crop of 640 x 361, left is 960 - 320 = 640 and right 1280, bottom is 180 + 540
// = 720 and top 720 - 361 = 359. With an odd side the spare pixel falls to the right or to the
// top.
tagRECT CropViewController::alignedCenterRect(int32_t sourceWidth, int32_t sourceHeight, const tagRECT& current)
{
    // The absolute value gives a usable size even when the edges are stored in swapped order.
    const int32_t cw = std::abs(current.left - current.right);
    const int32_t ch = std::abs(current.top - current.bottom);
    tagRECT rect;
    rect.left = sourceWidth / 2 - int32_t(std::floor(cw / 2.0));
    rect.right = rect.left + cw;
    rect.bottom = int32_t(std::floor(ch / 2.0)) + sourceHeight / 2;
    rect.top = rect.bottom - ch;
    return rect;
}

void CropViewController::clickAlignCenter()
{
    const std::shared_ptr<IM_MediaItem> item = currentItem();
    if (!item) {
        return;
    }
    const VideoSrcInfo info = item->videoInfo();
    const tagRECT rect = alignedCenterRect(info.width, info.height, *item->cropRect());
    if (m_delegate) {
        // Only the position changes, so the two size fields need no update. The item is not
        // written here; the rectangle goes to the delegate.
        m_delegate->cropWindowDidChangeRect(rect);
    }
    m_isChanged = true;
}

void CropViewController::controlTextDidEndEditing()
{
    if (!currentItem()) {
        return;
    }
    const int32_t typedWidth = CFFormatterText::intValue(m_txtCropWidth->text());
    const int32_t typedHeight = CFFormatterText::intValue(m_txtCropHeight->text());
    // Each side is limited on its own, without keeping the ratio: with a 1920 wide source, 5000
    // becomes 1920. The inner max keeps the upper limit from falling below kSmallestSide when the
    // source is smaller than that or its size is not known.
    const int32_t width = std::min(std::max(typedWidth, kSmallestSide), std::max(m_maxSize.width(), kSmallestSide));
    const int32_t height = std::min(std::max(typedHeight, kSmallestSide), std::max(m_maxSize.height(), kSmallestSide));
    // Only a clamped value is rewritten: the user's own text stays as typed.
    if (width != typedWidth) {
        m_txtCropWidth->setText(number(width));
    }
    if (height != typedHeight) {
        m_txtCropHeight->setText(number(height));
    }
    if (m_delegate) {
        m_delegate->cropWindowDidChangeSize(width, height);
    }
    m_isChanged = true;
}

void CropViewController::clickApplyToAllBtn()
{
    const std::shared_ptr<IM_MediaItem> item = currentItem();
    if (!item) {
        return;
    }
    // A copy of the list, whose shared pointers keep the items alive while the message boxes are
    // open.
    const QList<std::shared_ptr<IM_MediaItem>> items = m_playerViewCtrl->mediaItemArray();
    if (items.size() < 2) {
        return;
    }
    const VideoSrcInfo info = item->videoInfo();
    // The crop rectangle is in source pixels, so it fits another item only if width and height are
    // both equal.
    auto sameSize = [&info](const IM_MediaItem& other) {
        const VideoSrcInfo size = other.videoInfo();
        return size.width == info.width && size.height == info.height;
    };
    const QRect over = m_view && m_view->window() ? m_view->window()->frameGeometry() : QRect();
    // All items are checked before the question and before anything is written: one item of
    // another size refuses the whole action, so it is never applied to just some of them.
    for (const auto& other : items) {
        if (other && other != item && !sameSize(*other)) {
            MGMessageBox::warning(tr("The source file's resolution are not the same, so you cannot apply it to all."),
                                  QString(), QString(), tr("OK"), QImage(), over);
            return;
        }
    }
    if (!EffectPaneControls::confirmApplyToAll(m_view,
                                               tr("Are you sure you want to apply the crop to all the files?"))) {
        return;
    }
    for (const auto& other : items) {
        if (!other || other == item || !sameSize(*other)) {
            continue;
        }
        // Crop, rotation, resize mode and the crop-size flag go together, because the flag decides
        // how the mode is shown on loading. These writes are outside the snapshots, so undoChanges
        // does not take them back.
        other->setCropRect(item->cropRect());
        other->setRotation(item->rotation());
        other->setImageResizeModel(item->imageResizeModel());
        other->setIsIRMCropSize(item->isIRMCropSize());
        if (m_delegate) {
            m_delegate->applyWatermarkToMediaItem(other);
        }
    }
}
