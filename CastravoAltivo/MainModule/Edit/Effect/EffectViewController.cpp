/*
 * Shows a thumbnail browser, three sliders, a deinterlace menu and an enhance box, and passes what
 * the user does with them to the preview's effect player. The constructor builds the controls, so
 * they exist before the first load. A load fills the snapshot and then the controls; an undo sends
 * the snapshot through the player, the item's record and the controls, then drops it. Actions
 * reach the player only while both a player and an item are present, and they raise m_isChanged,
 * which a load or an undo lowers. Applying to all bypasses the player and writes the other items'
 * records directly.
 */
#include "MainModule/Edit/Effect/EffectViewController.h"

#include "BasicModule/MessageBox/MGMessageBox.h"
#include "Foundation/CocoaControl/Cell/QVCustomSliderCell.h"
#include "Foundation/CocoaControl/Control/CustomSlider.h"
#include "Foundation/CocoaControl/Control/MGCheckButton.h"
#include "Foundation/CocoaControl/Control/MGHoverButton.h"
#include "Foundation/CocoaControl/Control/MGPullDownButton.h"
#include "Foundation/CocoaControl/View/BackgroundView.h"
#include "Foundation/ThemeKit/ThemeColor.h"
#include "Foundation/ThemeKit/WidgetThemeColors.h"
#include "MainModule/Edit/Effect/ImageBrowser/ImageBrowserView.h"
#include "MainModule/Edit/Player/PlayerViewController.h"
#include "Platform/AppPaths.h"

#include "Basterra/IM_Logger.h"
#include "Lumivar/Widgets/IM_EffectPlayer.h"
#include "Menvoy/CMMenu.h"
#include "Menvoy/CMMenuItem.h"
#include "Questrel/IM_MediaItem.h"
#include "Questrel/QVEffectTable.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QLabel>

namespace {

// Looks titles up in the "Localizable" context; a title with no translation comes back unchanged.
QString localized(const char* text)
{
    return QCoreApplication::translate("Localizable", text);
}

// The pane's root: the window centres a view of this size in its box.
class PaneView : public QWidget {
public:
    QSize sizeHint() const override
    {
        return QSize(EffectViewController::kViewWidth, EffectViewController::kViewHeight);
    }
};

// The deinterlace modes by tag, in menu order.
const char* const kDeinterlaceTitles[] = {"None", "Repeat Odd Field", "Repeat Even Field", "Odd Interpolate",
                                          "Even Interpolate"};

// With `tip` the whole text is repeated as a tool tip, because the frame is fixed and a long
// translation may not fit in it. The number labels beside the sliders pass false.
QLabel* textLabel(QWidget* parent, const QString& text, const QRect& frame, bool tip)
{
    auto* label = new QLabel(text, parent);
    label->setGeometry(frame);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    if (tip) {
        label->setToolTip(text);
    }
    QFont font = label->font();
    font.setPixelSize(12);
    label->setFont(font);
    WidgetThemeColors::setTextColor(label, ThemeColor::commonTextColor());
    return label;
}

// The slider is complete, value included, before loadView connects its signal, so creating it runs
// no action. The arrow keys move it by 1 and a page step by 10.
CustomSlider* valueSlider(QWidget* parent, const QRect& frame)
{
    auto* slider = new CustomSlider(std::make_unique<QVCustomSliderCell>(), Qt::Horizontal, parent);
    slider->setRange(EffectViewController::kValueMinimum, EffectViewController::kValueMaximum);
    slider->setSingleStep(1);
    slider->setPageStep(10);
    slider->setValue(0);
    slider->setGeometry(frame);
    return slider;
}

BackgroundView* splitLine(QWidget* parent, const QRect& frame)
{
    auto* line = new BackgroundView(parent);
    line->setBackgroundColor(ThemeColor::splitterLineColor());
    line->setGeometry(frame);
    return line;
}

MGHoverButton* hoverButton(QWidget* parent, const QString& title, const QRect& frame)
{
    auto* button = new MGHoverButton(parent);
    button->setButtonDisplayType(MGHoverButtonDisplayTypeLowGray);
    button->setText(title);
    button->setFocusPolicy(Qt::NoFocus);
    button->setGeometry(frame);
    return button;
}

} // namespace

// Hands the shared list to the other constructor; QList shares its data on copy, so m_effects
// costs no second set of entries.
EffectViewController::EffectViewController(QObject* parent) : EffectViewController(sharedEffectList(), parent) {}

EffectViewController::EffectViewController(const QList<NewEffectObject>& effects, QObject* parent)
    : QObject(parent), m_effects(effects)
{
    // m_effects is already filled at this point, which matters because initImageBrowse goes
    // through it to set the tool tips and offers it to the browser as its data.
    loadView();
}

EffectViewController::~EffectViewController()
{
    IM_Logger::share().logDebug("%s Enter", __func__);
    m_snapshot.reset();
    m_delegate = nullptr;
    m_playerViewCtrl = nullptr;
    // The browser lets go of this pane before the view is deleted, so it cannot call back into a
    // pane that is being destroyed.
    if (m_imageBrowser) {
        m_imageBrowser->setDelegate(nullptr);
        m_imageBrowser->setDataSource(nullptr);
    }
    // The view's controls call back into this pane: they go with it, wherever the view was put.
    delete m_view.data();
    IM_Logger::share().logDebug("%s Leave", __func__);
}

QList<NewEffectObject> EffectViewController::loadVideoEffectElement(const QVEffectTable& table,
                                                                    const QString& imageFolder)
{
    QList<NewEffectObject> list;
    // Leaves before "None" is added, so callers must cope with an empty list, as clickReset does.
    if (table.effects().isEmpty()) {
        IM_Logger::share().logError("%s no effect list", __func__);
        return list;
    }
    const QDir folder(imageFolder);
    // "None" has to stay at index 0 with an empty guid: clickReset selects index 0, and
    // selectEffectWithGuid falls back to it.
    list << NewEffectObject(localized("None"), QString(), folder.filePath(QVEffectTable::kNoneThumbnail));
    for (const QVEffectTable::Effect& effect : table.effects()) {
        // A thumbnail name is a file of the folder, never a path leading out of it.
        const bool plainName = QFileInfo(effect.thumbFileName).fileName() == effect.thumbFileName &&
                               effect.thumbFileName != QLatin1String("..");
        // For "sub/a.png" fileName() gives "a.png", which differs, so the entry is skipped. ".."
        // equals its own fileName() and needs the separate test. A bad entry is dropped alone and
        // the rest still load.
        if (effect.caption.isEmpty() || effect.guid.isEmpty() || effect.thumbFileName.isEmpty() || !plainName) {
            IM_Logger::share().logInfo("%s skipped an incomplete entry \"%s\"", __func__,
                                       qUtf8Printable(effect.caption));
            continue;
        }
        list << NewEffectObject(effect.caption, effect.guid, folder.filePath(effect.thumbFileName));
    }
    return list;
}

const QList<NewEffectObject>& EffectViewController::sharedEffectList()
{
    // A function-local static is built on the first call, and the language makes that thread-safe.
    // The result is kept for the life of the process even when it is empty; the load is not tried
    // again.
    static const QList<NewEffectObject> list = loadVideoEffectElement(
        QVEffectTable::shared(), QDir(AppPaths::resourcesDir()).filePath(QVEffectTable::kThumbnailFolder));
    return list;
}

bool EffectViewController::titleNeedsToolTip(const QString& title, const QFont& font, double cellWidth)
{
    // Strictly wider: with a cell of 60, a title of exactly 60 gets no tip and one of 60.5 does.
    return QFontMetricsF(font).horizontalAdvance(title) > cellWidth;
}

// ---- the view

void EffectViewController::loadView()
{
    auto* view = new PaneView;
    view->setObjectName(QStringLiteral("EffectView"));
    view->resize(kViewWidth, kViewHeight);
    m_view = view;

    m_imageBrowser = new ImageBrowserView(view);
    m_imageBrowser->setObjectName(QStringLiteral("EffectImageBrowser"));
    // The height is 184 - 28 = 156, which leaves 14 above and below. The right edge at 10 + 440 =
    // 450 stays clear of the split line at 458.
    m_imageBrowser->setGeometry(10, 14, 440, kViewHeight - 28);
    m_splitLine1 = splitLine(view, QRect(458, 14, 1, kViewHeight - 28));

    // Rows of the picture settings: label, slider and value, then the deinterlace and enhance rows.
    constexpr int labelX = 474;
    constexpr int labelWidth = 84;
    constexpr int controlX = labelX + labelWidth + 4;
    constexpr int sliderWidth = 180;
    // controlX is 474 + 84 + 4 = 562 and valueX is 562 + 180 + 6 = 748, so a value label 40 wide
    // ends at 788, before the second split line at 800.
    constexpr int valueX = controlX + sliderWidth + 6;
    constexpr int rowHeight = 24;
    // Rows start 32 apart and are 24 high, leaving gaps of 8; the last one ends at 168 of the
    // view's 184.
    const int rows[] = {16, 48, 80, 112, 144};
    m_lblBrightness = textLabel(view, localized("Brightness:"), QRect(labelX, rows[0], labelWidth, rowHeight), true);
    m_lblContrast = textLabel(view, localized("Contrast:"), QRect(labelX, rows[1], labelWidth, rowHeight), true);
    m_lblSaturation = textLabel(view, localized("Saturation:"), QRect(labelX, rows[2], labelWidth, rowHeight), true);
    m_sldBrightnessPercent = valueSlider(view, QRect(controlX, rows[0] + 1, sliderWidth, 21));
    m_sldContrastPercent = valueSlider(view, QRect(controlX, rows[1] + 1, sliderWidth, 21));
    m_sldSatatutionPercent = valueSlider(view, QRect(controlX, rows[2] + 1, sliderWidth, 21));
    m_txtBrightnessValue = textLabel(view, QStringLiteral("0"), QRect(valueX, rows[0], 40, rowHeight), false);
    m_txtContrastValue = textLabel(view, QStringLiteral("0"), QRect(valueX, rows[1], 40, rowHeight), false);
    m_txtSatatutionValue = textLabel(view, QStringLiteral("0"), QRect(valueX, rows[2], 40, rowHeight), false);
    m_sldBrightnessPercent->setObjectName(QStringLiteral("Brightness"));
    m_sldContrastPercent->setObjectName(QStringLiteral("Contrast"));
    m_sldSatatutionPercent->setObjectName(QStringLiteral("Saturation"));
    // valueChanged also fires when code sets a new value, not just on a drag, so code that merely
    // displays a value must block the slider's signals, as showEffect and clickReset do.
    connect(m_sldBrightnessPercent, &QSlider::valueChanged, this, [this] { clickBrightnessSlider(); });
    connect(m_sldContrastPercent, &QSlider::valueChanged, this, [this] { clickContrastSlider(); });
    connect(m_sldSatatutionPercent, &QSlider::valueChanged, this, [this] { clickSatatutionSlider(); });

    m_lblDeinterlace = textLabel(view, localized("Deinterlace:"), QRect(labelX, rows[3], labelWidth, rowHeight), true);
    m_btnDeinterlace = new MGPullDownButton(view);
    m_btnDeinterlace->setGeometry(controlX, rows[3], 170, rowHeight);
    auto menu = std::make_shared<CMMenu>();
    // The tag and the position in the menu are the same number, and both serve as the mode:
    // showEffect selects by tag while setDinterlace sends the index. Reordering or inserting a
    // title changes what stored mode numbers mean.
    for (int tag = 0; tag < int(std::size(kDeinterlaceTitles)); ++tag) {
        auto item = CMMenuItem::menuItemWithTitle(localized(kDeinterlaceTitles[tag]));
        item->setTag(tag);
        item->setTarget(this);
        item->setAction([this](CMMenuItem* sender) { setDinterlace(sender); });
        menu->addItem(item);
    }
    m_btnDeinterlace->setCmmenu(menu);

    m_lblEnhance = textLabel(view, localized("Enhance:"), QRect(labelX, rows[4], labelWidth, rowHeight), true);
    m_enhanceCheckBtn = new MGCheckButton(view);
    m_enhanceCheckBtn->setTitle(localized("Auto Enhance"));
    m_enhanceCheckBtn->setTextColor(ThemeColor::commonTextColor());
    m_enhanceCheckBtn->setGeometry(controlX, rows[4], 170, rowHeight);
    connect(m_enhanceCheckBtn, &QAbstractButton::clicked, this, [this] { clickEnhance(); });

    m_splitLine2 = splitLine(view, QRect(800, 14, 1, kViewHeight - 28));
    m_btnReset = hoverButton(view, localized("Reset"), QRect(816, 52, 96, 28));
    m_btnApplyAll = hoverButton(view, localized("Apply to All"), QRect(816, 100, 96, 28));
    m_btnReset->setObjectName(QStringLiteral("Reset"));
    m_btnApplyAll->setObjectName(QStringLiteral("Apply to All"));
    connect(m_btnReset, &QAbstractButton::clicked, this, [this] { clickReset(); });
    connect(m_btnApplyAll, &QAbstractButton::clicked, this, [this] { clickApplyEffectToAllBtn(); });

    initImageBrowse();
}

void EffectViewController::initImageBrowse()
{
    ImageBrowserView* browser = m_imageBrowser;
    browser->setBackgroundColor(ThemeColor::boxContentColor());
    ImageBrowserView::TitleAttributes title;
    title.font = QApplication::font();
    title.foreground = ThemeColor::commonTextColor().color();
    browser->setTitleAttributes(title);
    // Exactly one effect is meant to be current, which is why imageBrowserSelectionDidChange looks
    // at the first selected index and no further.
    browser->setAllowsEmptySelection(false);
    browser->setAllowsMultipleSelection(false);
    browser->setAllowsReordering(false);
    browser->setAllowsDroppingOnItems(false);
    browser->setAnimates(true);
    browser->setCellsStyleMask(ImageBrowserView::kCellsStyleOutlined | ImageBrowserView::kCellsStyleTitled);
    ImageBrowserView::TitleAttributes highlighted;
    highlighted.font = QApplication::font();
    highlighted.font.setPixelSize(13);
    highlighted.font.setBold(true);
    highlighted.alignment = Qt::AlignHCenter;
    highlighted.elideMode = Qt::ElideRight;
    highlighted.foreground = ThemeColor::commonTextColor().color();
    browser->setHighlightedTitleAttributes(highlighted);
    browser->setSelectionColor(QColor::fromRgbF(1.0f, 0.2f, 0.5f, 1.0f));
    browser->setCellSize(QSizeF(kCellWidth, kCellHeight));
    browser->setIntercellSpacing(QSizeF(kCellSpacing, kCellSpacing));
    // The browser pulls its items from this pane and reports selections to it; the destructor
    // undoes both links.
    browser->setDelegate(this);
    browser->setDataSource(this);
    addToolTipToNewEffectImageCells();
}

int64_t EffectViewController::numberOfItemsInImageBrowser(ImageBrowserView*)
{
    return m_effects.size();
}

// The pointer leads into m_effects, so it stays good only while that list is unchanged; nothing
// here alters it after construction. An index outside the list gives null.
const ImageBrowserItem* EffectViewController::imageBrowserItemAtIndex(ImageBrowserView*, int64_t index)
{
    return index >= 0 && index < m_effects.size() ? &m_effects.at(qsizetype(index)) : nullptr;
}

void EffectViewController::imageBrowserSelectionDidChange(ImageBrowserView* browser)
{
    const QList<int64_t> selected = browser->selectionIndexes();
    // An empty selection is ignored and the player keeps its current effect.
    if (!selected.isEmpty()) {
        changeEffectIndex(selected.first());
    }
}

void EffectViewController::addToolTipToNewEffectImageCells()
{
    // Old tips go first, so the method can run again without piling up duplicates.
    m_imageBrowser->removeAllToolTips();
    // Measured as the cell would draw it without attributes: the default font.
    const QFont font = QApplication::font();
    for (qsizetype index = 0; index < m_effects.size(); ++index) {
        const QString title = m_effects.at(index).imageTitle();
        if (titleNeedsToolTip(title, font)) {
            m_imageBrowser->addToolTipForItem(index, title);
        }
    }
}

// ---- loading and undoing

bool EffectViewController::hasPlayerAndItem() const
{
    // m_playerViewCtrl is a QPointer and reads as null once the controller is destroyed. The
    // actions call this before they dereference the player or the item.
    return m_playerViewCtrl && m_playerViewCtrl->effectPlayer() && m_playerViewCtrl->mediaItem();
}

// Both guids go through keyOf, so they are compared in the same form. The first match wins, and a
// guid that is not in the list leaves index 0 selected.
void EffectViewController::selectEffectWithGuid(const QString& guid)
{
    const QString key = QVEffectTable::keyOf(guid);
    int64_t found = 0;
    for (qsizetype index = 0; index < m_effects.size(); ++index) {
        if (QVEffectTable::keyOf(m_effects.at(index).guid()) == key) {
            found = index;
            break;
        }
    }
    m_imageBrowser->setSelectionIndexes({found});
}

void EffectViewController::showEffect(const tagEffectData& effect)
{
    selectEffectWithGuid(effect.effectID);
    m_btnDeinterlace->selectItemWithTag(effect.deinterlace);
    // Any non-zero enhance value shows as checked.
    m_enhanceCheckBtn->setState(effect.enhance != 0 ? MGCheckButtonStateOn : MGCheckButtonStateOff);
    const std::pair<CustomSlider*, QLabel*> rows[] = {{m_sldBrightnessPercent, m_txtBrightnessValue},
                                                      {m_sldContrastPercent, m_txtContrastValue},
                                                      {m_sldSatatutionPercent, m_txtSatatutionValue}};
    const int32_t values[] = {effect.brightness, effect.contrast, effect.saturation};
    for (size_t i = 0; i < std::size(rows); ++i) {
        // Without the blocker setValue() would run sliderChanged, which sends the value to the
        // player and marks the pane as changed. As that slot is silent here, the label's text is
        // set by hand.
        const QSignalBlocker blocker(rows[i].first);
        rows[i].first->setValue(values[i]);
        rows[i].second->setText(QString::number(values[i]));
    }
}

void EffectViewController::initEffectFromMediaItem(const std::shared_ptr<IM_MediaItem>& item)
{
    // A null item leaves the earlier snapshot, controls and changed flag as they were.
    if (!item) {
        return;
    }
    // This has to be a copy, not a pointer: the item's record is overwritten as the user works,
    // and only the copy still holds the loaded values. Another load replaces it, so undo goes back
    // to the latest load.
    m_snapshot = *item->effect();
    // Held weakly, so the snapshot does not keep an item alive.
    m_snapshotItem = item;
    showEffect(*m_snapshot);
    // Lowered after showEffect, so the flag ends false whatever filling the controls set off.
    m_isChanged = false;
}

// The player is set first and the record is assigned last, so the snapshot has the final word over
// anything the setters wrote. The assignment also restores fields that get no setter call here,
// such as onlyCopied.
void EffectViewController::resetEffectToMediaItem()
{
    // Gives null when the item is gone; then nothing is restored and only the pane's own state is
    // cleared.
    const std::shared_ptr<IM_MediaItem> item = m_snapshotItem.lock();
    if (m_snapshot && item) {
        const tagEffectData snapshot = *m_snapshot;
        // The player is touched only while it still shows the snapshot's item; otherwise these
        // values would land on a different one. The item's record is restored either way.
        if (hasPlayerAndItem() && m_playerViewCtrl->mediaItem() == item) {
            // The player shows what it is told of; the whole record then goes back as it was.
            IM_EffectPlayer* player = m_playerViewCtrl->effectPlayer();
            player->setBrightness(snapshot.brightness);
            player->setContrast(snapshot.contrast);
            player->setSaturation(snapshot.saturation);
            player->setDeintelaceStyle(snapshot.deinterlace);
            player->setVideoEnchance(snapshot.enhance != 0);
            player->setVideoEffectGUID(snapshot.effectID);
            // The player takes a 32-bit integer; the record itself gets the unconverted volume
            // back from the assignment below.
            player->setEffectVolume(int32_t(snapshot.volume));
        }
        *item->effect() = snapshot;
        showEffect(snapshot);
    }
    // Dropped even when nothing was restored, so a second undo does nothing until the next load.
    m_snapshot.reset();
    m_snapshotItem.reset();
    m_isChanged = false;
}

// ---- actions

void EffectViewController::sliderChanged(CustomSlider* slider, QLabel* value)
{
    // The number is updated before the check, so it follows the slider even with no player or
    // item.
    value->setText(QString::number(slider->value()));
    if (!hasPlayerAndItem()) {
        return;
    }
    IM_EffectPlayer* player = m_playerViewCtrl->effectPlayer();
    // The slider's address picks the setter, and whatever is not brightness or contrast counts as
    // saturation. Another slider would need its own branch.
    if (slider == m_sldBrightnessPercent) {
        player->setBrightness(slider->value());
    } else if (slider == m_sldContrastPercent) {
        player->setContrast(slider->value());
    } else {
        player->setSaturation(slider->value());
    }
    m_isChanged = true;
}

void EffectViewController::clickBrightnessSlider()
{
    sliderChanged(m_sldBrightnessPercent, m_txtBrightnessValue);
}

void EffectViewController::clickContrastSlider()
{
    sliderChanged(m_sldContrastPercent, m_txtContrastValue);
}

void EffectViewController::clickSatatutionSlider()
{
    sliderChanged(m_sldSatatutionPercent, m_txtSatatutionValue);
}

void EffectViewController::setDinterlace(CMMenuItem* sender)
{
    // The menu passes the chosen item; a null sender falls back on the button's current selection.
    const int64_t index = sender ? m_btnDeinterlace->indexOfItem(sender) : m_btnDeinterlace->indexOfSelectedItem();
    // The not-found constant is tested by name as well, so the check does not depend on its being
    // negative.
    if (!hasPlayerAndItem() || index < 0 || index == MGPullDownNotFound) {
        return;
    }
    // The position is sent as the mode, so choosing "Odd Interpolate", at index 3, sends 3.
    m_playerViewCtrl->effectPlayer()->setDeintelaceStyle(int32_t(index));
    m_isChanged = true;
}

void EffectViewController::clickEnhance()
{
    if (!hasPlayerAndItem()) {
        return;
    }
    // The box's own state is read instead of a separate flag, so the player gets what the box
    // shows.
    m_playerViewCtrl->effectPlayer()->setVideoEnchance(m_enhanceCheckBtn->state() == MGCheckButtonStateOn);
    m_isChanged = true;
}

void EffectViewController::changeEffectIndex(int64_t index)
{
    if (index < 0 || index >= m_effects.size() || !hasPlayerAndItem()) {
        return;
    }
    // Index 0 of the loaded list sends an empty guid, which stands for no effect.
    if (!m_playerViewCtrl->effectPlayer()->setVideoEffectGUID(m_effects.at(qsizetype(index)).guid())) {
        IM_Logger::share().logError("%s the effect %lld was refused", __func__, static_cast<long long>(index));
        // After a refusal the browser goes back to the effect in the item's record, so it does not
        // keep showing one that was not applied. The changed flag is left alone.
        selectEffectWithGuid(m_playerViewCtrl->mediaItem()->effect()->effectID);
        return;
    }
    m_isChanged = true;
}

void EffectViewController::clickReset()
{
    if (!hasPlayerAndItem()) {
        return;
    }
    IM_EffectPlayer* player = m_playerViewCtrl->effectPlayer();
    // An empty list sends the same empty guid that the "None" entry carries.
    player->setVideoEffectGUID(m_effects.isEmpty() ? QString() : m_effects.first().guid());
    m_imageBrowser->setSelectionIndexes({0});
    for (const auto& [slider, value] :
         {std::pair{m_sldBrightnessPercent, m_txtBrightnessValue}, std::pair{m_sldContrastPercent, m_txtContrastValue},
          std::pair{m_sldSatatutionPercent, m_txtSatatutionValue}}) {
        // Blocked so that each slider does not send its own 0; the setters after the loop send the
        // values once.
        const QSignalBlocker blocker(slider);
        slider->setValue(0);
        value->setText(QStringLiteral("0"));
    }
    // Called directly because a slider already at 0 would emit nothing, yet the player must still
    // be told.
    player->setBrightness(0);
    player->setContrast(0);
    player->setSaturation(0);
    player->setDeintelaceStyle(0);
    m_btnDeinterlace->selectItemWithTag(0);
    // A reset is a change like the others: the snapshot stays, so undoChanges brings back the
    // values from before it.
    m_isChanged = true;
}

void EffectViewController::clickApplyEffectToAllBtn()
{
    if (!m_playerViewCtrl) {
        return;
    }
    const std::shared_ptr<IM_MediaItem> item = m_playerViewCtrl->mediaItem();
    // This local list holds shared pointers, so its items stay alive while the question is open
    // and during the delegate calls.
    const QList<std::shared_ptr<IM_MediaItem>> items = m_playerViewCtrl->mediaItemArray();
    // With fewer than two items there is nothing to copy to, so the question is not asked.
    if (!item || !m_playerViewCtrl->effectPlayer() || items.size() < 2) {
        return;
    }
    const QRect over = m_view && m_view->window() ? m_view->window()->frameGeometry() : QRect();
    const int answer = MGMessageBox::questionTitleDefaultButton(
        localized("Are you sure you want to apply the selected effect to all the files?"), QString(), localized("OK"),
        localized("Cancel"), QImage(), over);
    // Any answer other than 1 leaves the records untouched.
    if (answer != 1) {
        return;
    }
    // The picture settings only: each item keeps its own volume.
    const tagEffectData& from = *item->effect();
    for (const std::shared_ptr<IM_MediaItem>& other : items) {
        // Skips empty entries and the source item itself, which already has these settings.
        if (!other || other == item) {
            continue;
        }
        tagEffectData* to = other->effect();
        // Fields are copied by name, so a picture setting added to tagEffectData must be added
        // here too. These writes are outside the snapshot: undoChanges restores only the item that
        // was loaded, not the ones changed here.
        to->onlyCopied = from.onlyCopied;
        to->effectID = from.effectID;
        to->enhance = from.enhance;
        to->brightness = from.brightness;
        to->contrast = from.contrast;
        to->saturation = from.saturation;
        to->deinterlace = from.deinterlace;
        // Told once per item, after its record is complete. With no delegate the records are still
        // changed.
        if (m_delegate) {
            m_delegate->applyEffectToMediaItem(other);
        }
    }
}
