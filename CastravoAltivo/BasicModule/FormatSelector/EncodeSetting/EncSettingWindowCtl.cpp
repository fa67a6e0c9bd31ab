/*
 * Builds the encoder settings dialog and keeps its controls in step with m_logic, which holds the
 * state of the edit. Input goes from a control into m_logic; its changed callback runs
 * syncFromLogic(), which copies the state back into the controls and lays them out.
 * setFormatItem() loads a format with its limits and belongs before runModal(). The closing
 * handlers end the modal loop with done(), and the ones that accept the edit let m_logic apply it
 * first.
 */
#include "BasicModule/FormatSelector/EncodeSetting/EncSettingWindowCtl.h"

#include "BasicModule/FormatSelector/EncodeSetting/CFFloatFormatter.h"
#include "BasicModule/FormatSelector/EncodeSetting/CFIntegerFormatter.h"
#include "BasicModule/FormatSelector/EncodeSetting/ProfileLevelWndCtl.h"
#include "BasicModule/FormatSelector/EncodeSetting/QuestionMaskWndCtl.h"
#include "BasicModule/FormatSelector/FormatSelectorConstants.h"
#include "Foundation/CocoaAdditions/ApplicationAppMainWindow.h"
#include "Foundation/CocoaAdditions/FontExtension.h"
#include "Foundation/CocoaAdditions/NSBox+GroupControls.h"
#include "Foundation/CocoaAdditions/WindowCommon.h"
#include "Foundation/CocoaControl/Control/MGCheckButton.h"
#include "Foundation/CocoaControl/Control/MGHoverButton.h"
#include "Foundation/CocoaControl/Control/MGPullDownButton.h"
#include "Foundation/CocoaControl/View/ZRKBox.h"
#include "Foundation/CocoaControl/Window/ModalRunDialog.h"
#include "Foundation/Common/ViewAdaptFrame.h"
#include "Foundation/ThemeKit/ThemeColor.h"
#include "Foundation/ThemeKit/WidgetThemeColors.h"
#include "Platform/UserDefaults.h"

#include "Basterra/IM_Logger.h"
#include "Menvoy/CMMenu.h"
#include "Menvoy/CMMenuItem.h"

#include <QCoreApplication>
#include <QDialog>
#include <QEasingCurve>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPropertyAnimation>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <exception>

namespace {

// Texts are looked up under the context "EncSettingWindow", which is not the name of this class.
// An entry filed under another context is not found, and the English source text appears instead.
QString localized(const char* text)
{
    return QCoreApplication::translate("EncSettingWindow", text);
}

// layoutControls() stacks the groups by these heights; with all of them shown they add up to 70 +
// 80 + 143 + 155 + 50 = 498. The window takes its height from m_logic.contentHeight(), so a change
// here has to be matched there or the button bar is cut off or left floating.
constexpr int kTitleGroupHeight = 70;
constexpr int kQualityGroupHeight = 80;
constexpr int kVideoGroupHeight = 143;
constexpr int kAudioGroupHeight = 155;
constexpr int kButtonBarHeight = 50;
// Controls are 24 high, which leaves a gap of 4. Four video rows starting at 28 end at 28 + 3 * 28
// + 24 = 136, inside the group's 143.
constexpr int kRowHeight = 28;
constexpr int kWideColumn = 552; // the boxes that need the wide window

QLabel* caption(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setFont(FontExtension::systemFontOfSize(12));
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

} // namespace

EncSettingWindowCtl::EncSettingWindowCtl() : m_window(std::make_unique<ModalRunDialog>(kEncSettingStopResult))
{
    // The close box is OK, Escape is Cancel.
    m_window->onCloseBox = [this] { clickBtnOK(); };
    m_window->onEscape = [this] { clickBtnCancel(); };
    m_window->onResize = [this] { layoutControls(); };
    // The controls must exist before m_logic.changed is set and before the resize below, because
    // syncFromLogic() and layoutControls() use them without a null check.
    buildWindow();
    m_logic.changed = [this] { syncFromLogic(); };
    // Changing the width of the rectangle keeps its left edge, so the window grows and shrinks on
    // its right side.
    m_logic.widthChanged = [this](bool animated) {
        QRect target = m_window->geometry();
        target.setWidth(m_logic.windowWidth());
        adjustWndFrame(target, animated);
    };
    m_logic.focusField = [this](EncSettingWindowLogic::Field which) {
        // A request that comes before the dialog is on screen, as while a format is being loaded,
        // is dropped.
        if (m_window->isVisible()) {
            m_fields[which]->setFocus();
        }
    };
    m_window->resize(EncSettingWindowLogic::kNarrowWidth, m_logic.contentHeight());
    syncFromLogic();

    // The first window ever opens the help a second later, also while it runs modally.
    UserDefaults& defaults = UserDefaults::standard();
    if (!defaults.boolForKey(kSettingTipPopedKey)) {
        // With this controller as the timer's context, Qt drops the call if the controller is gone
        // within the second. The flag is stored now and not when the help opens, so closing the
        // window early does not bring the help back next time.
        QTimer::singleShot(1000, this, &EncSettingWindowCtl::clickQuestion);
        defaults.setBool(true, kSettingTipPopedKey);
        defaults.synchronize();
    }
}

EncSettingWindowCtl::~EncSettingWindowCtl()
{
    if (m_animation) {
        m_animation->stop();
    }
    // These callbacks capture this controller; emptied, they cannot run while its parts are being
    // torn down.
    m_logic.changed = {};
    m_logic.widthChanged = {};
    m_logic.focusField = {};
    m_window->onCloseBox = {};
    m_window->onEscape = {};
    m_window->onResize = {};
    // The controls go with the window, after this controller's own state: they must not reach it.
    for (QObject* control : m_window->findChildren<QObject*>()) {
        // A box that loses focus while the window is destroyed emits editingFinished, for example,
        // which would run commitEditing() on members that are already gone.
        QObject::disconnect(control, nullptr, this, nullptr);
    }
}

void EncSettingWindowCtl::buildWindow()
{
    QWidget* content = m_window.get();
    m_titleBox = new ZRKBox(content);
    m_qualityBox = new ZRKBox(content);
    m_videoBox = new ZRKBox(content);
    m_audioBox = new ZRKBox(content);

    m_edtTitle = new QLineEdit(m_titleBox);
    // textEdited fires for typing but not for setText(), so the texts that syncFromLogic() writes
    // do not come back into the logic as input. The number boxes below rely on the same rule.
    connect(m_edtTitle, &QLineEdit::textEdited, this, [this](const QString& text) { m_logic.setTitle(text); });

    for (int tag = 0; tag < 3; ++tag) {
        auto* segment = new MGHoverButton(m_qualityBox);
        connect(segment, &QAbstractButton::clicked, this, [this, tag] { clickBtnQuality(tag); });
        m_segments[tag] = segment;
    }

    // One key ties together the button, its caption, the logic's pull-down state and the entries
    // cached in m_shownEntries. The layout and sync steps look widgets up by that key without a
    // check, so a list they use has to be created here first.
    const auto makePullDown = [this](const QString& key, ZRKBox* box, const char* label) {
        auto* button = new MGPullDownButton(box);
        m_pullDowns.insert(key, button);
        QLabel* text = caption(box);
        text->setText(localized(label));
        text->setToolTip(text->text());
        m_labels.insert(key, text);
    };
    makePullDown(kEncListVideoEncoders, m_videoBox, "Encoder:");
    makePullDown(kEncListResolution, m_videoBox, "Resolution:");
    makePullDown(kEncListFrameRate, m_videoBox, "Frame Rate:");
    makePullDown(kEncListVideoBitrate, m_videoBox, "Bit Rate:");
    makePullDown(kEncListProfile, m_videoBox, "Profile:");
    makePullDown(kEncListLevel, m_videoBox, "Level:");
    makePullDown(kEncListAudioEncoders, m_audioBox, "Encoder:");
    makePullDown(kEncListChannel, m_audioBox, "Channel:");
    makePullDown(kEncListSampleRate, m_audioBox, "Sample Rate:");
    makePullDown(kEncListAudioBitrate, m_audioBox, "Bit Rate:");
    m_lblProfile = m_labels.value(kEncListProfile);
    m_lblLevel = m_labels.value(kEncListLevel);
    using Logic = EncSettingWindowLogic;
    // Indexed by the value of Logic::Field: four boxes in the Video group, then one in the Audio
    // group. If the enum is reordered this table must follow, since layoutControls() places each
    // box in its parent's coordinates.
    const std::array<ZRKBox*, Logic::kFieldCount> fieldBoxes{m_videoBox, m_videoBox, m_videoBox, m_videoBox,
                                                             m_audioBox};
    for (int i = 0; i < Logic::kFieldCount; ++i) {
        auto* edit = new QLineEdit(fieldBoxes[i]);
        // Boxes start hidden, which also makes commitEditing() pass over them until
        // syncFromLogic() shows them.
        edit->hide();
        const auto which = Logic::Field(i);
        connect(edit, &QLineEdit::textEdited, this,
                [this, which](const QString& text) { m_logic.setFieldText(which, text); });
        connect(edit, &QLineEdit::editingFinished, this, &EncSettingWindowCtl::commitEditing);
        m_fields[i] = edit;
    }
    m_resolutionLable = caption(m_videoBox);
    m_resolutionLable->setText(QStringLiteral("*"));
    m_resolutionLable->setAlignment(Qt::AlignCenter);
    m_frameRateLable = caption(m_videoBox);
    m_frameRateLable->setText(QStringLiteral("fps"));
    m_videoBitrateLable = caption(m_videoBox);
    m_videoBitrateLable->setText(QStringLiteral("kbps"));
    m_audioBitrateLable = caption(m_audioBox);
    m_audioBitrateLable->setText(QStringLiteral("kbps"));
    setupCustomInputTextFileds();

    // The switch sits on the Audio group's title line but belongs to the window: it must stay
    // usable while the group's controls are off.
    m_enableAudioCheckBtn = new MGCheckButton(content);
    connect(m_enableAudioCheckBtn, &QAbstractButton::clicked, this, &EncSettingWindowCtl::clickEnableAudioBtn);

    m_btnDefault = new MGHoverButton(content);
    m_btnQuestion = new MGHoverButton(content);
    m_btnVEncAdvanced = new MGHoverButton(content);
    m_btnVEncAdvanced->hide();
    m_btnCreateCustom = new MGHoverButton(content);
    m_btnCancel = new MGHoverButton(content);
    m_btnOK = new MGHoverButton(content);
    connect(m_btnDefault, &QAbstractButton::clicked, this, &EncSettingWindowCtl::clickBtnDefault);
    connect(m_btnQuestion, &QAbstractButton::clicked, this, &EncSettingWindowCtl::clickQuestion);
    connect(m_btnVEncAdvanced, &QAbstractButton::clicked, this, &EncSettingWindowCtl::clickBtnAdvanced);
    connect(m_btnCreateCustom, &QAbstractButton::clicked, this, &EncSettingWindowCtl::clickCustom);
    connect(m_btnCancel, &QAbstractButton::clicked, this, &EncSettingWindowCtl::clickBtnCancel);
    connect(m_btnOK, &QAbstractButton::clicked, this, &EncSettingWindowCtl::clickBtnOK);

    m_edtTitle->setObjectName(QStringLiteral("edtTitle"));
    m_btnDefault->setObjectName(QStringLiteral("btnDefault"));
    m_btnCreateCustom->setObjectName(QStringLiteral("btnCreateCustom"));
    m_btnCancel->setObjectName(QStringLiteral("btnCancel"));
    m_btnOK->setObjectName(QStringLiteral("btnOK"));
    for (auto it = m_pullDowns.constBegin(); it != m_pullDowns.constEnd(); ++it) {
        it.value()->setObjectName(it.key());
    }
    for (int i = 0; i < EncSettingWindowLogic::kFieldCount; ++i) {
        m_fields[i]->setObjectName(QStringLiteral("field%1").arg(i));
    }

    // Buttons do not take the keyboard from a box being edited.
    for (QAbstractButton* button : content->findChildren<QAbstractButton*>()) {
        if (!qobject_cast<MGPullDownButton*>(button)) {
            button->setFocusPolicy(Qt::NoFocus);
        }
    }

    setupTitleBar();
    // A theme failure costs appearance only: what setupTheme() had not reached keeps its default
    // look, and the captions below are still set.
    try {
        setupTheme();
    } catch (const std::exception& e) {
        IM_Logger::share().logInfo("Exception raised when setup theme in encsettingwnd : %s", e.what());
    }
    setupControlsCaption();
}

void EncSettingWindowCtl::setupTitleBar()
{
    m_window->setWindowTitle(localized("Create Custom"));
    WindowCommon::zoomButtonHidden(m_window.get(), true);
    WindowCommon::miniButtonHidden(m_window.get(), true);
}

void EncSettingWindowCtl::setupTheme()
{
    WidgetThemeColors::setBackgroundColor(m_window.get(), ThemeColor::windowBackgroundColor());
    for (ZRKBox* box : {m_titleBox, m_qualityBox, m_videoBox}) {
        box->setDrawOption(ZRKBox::BaseLine);
    }
    m_audioBox->setDrawOption(ZRKBox::VerticalGradient);
    m_audioBox->setGradient({{0.0, ThemeColor::windowBackgroundColor()}, {1.0, ThemeColor::color_565253()}});
    for (ZRKBox* box : {m_titleBox, m_qualityBox, m_videoBox, m_audioBox}) {
        box->setTitleOffset(42);
        WidgetThemeColors::setTextColor(box, ThemeColor::color_B1B1B1());
    }
    for (ZRKBox* box : {m_videoBox, m_audioBox}) {
        // Finds the captions and the unit labels by type, so they must have been created before
        // this runs. Restricting the search to direct children leaves out a label nested inside
        // another control.
        for (QLabel* label : box->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
            WidgetThemeColors::setTextColor(label, ThemeColor::color_B1B1B1());
        }
        for (MGPullDownButton* button : box->findChildren<MGPullDownButton*>(Qt::FindDirectChildrenOnly)) {
            button->setTitleColor(ThemeColor::color_B1B1B1());
        }
    }
    m_btnCancel->setButtonDisplayType(MGHoverButtonDisplayTypeSettings);
    m_btnDefault->setButtonDisplayType(MGHoverButtonDisplayTypeSettings);
    m_btnCreateCustom->setButtonDisplayType(MGHoverButtonDisplayTypePage);
    m_btnOK->setButtonDisplayType(MGHoverButtonDisplayTypePage);
    m_btnQuestion->setDrawMode(0);
    m_btnQuestion->setImageName(QStringLiteral("MainSlice"));
    m_btnQuestion->setNormalSliceName(QStringLiteral("Slice-Question"));
    m_btnQuestion->setHoverSliceName(QStringLiteral("Slice-Question"));
    m_btnQuestion->setDownSliceName(QStringLiteral("Slice-QuestionAlt"));
    m_enableAudioCheckBtn->setTextColor(ThemeColor::color_7F7F7F());
    for (int tag = 0; tag < 3; ++tag) {
        setSegmentButton(m_segments[tag], false);
    }
}

// Sets the texts that stay the same for the life of the window. The audio group's title, the audio
// switch and the create button depend on the logic's state and get theirs in syncFromLogic().
void EncSettingWindowCtl::setupControlsCaption()
{
    m_titleBox->setTitle(localized("Title"));
    m_qualityBox->setTitle(localized("Quality"));
    m_videoBox->setTitle(localized("Video"));
    m_segments[0]->setText(localized("High Quality"));
    m_segments[1]->setText(localized("Custom"));
    m_segments[2]->setText(localized("Small Size"));
    m_btnDefault->setText(localized("Default"));
    // The button's size has to be settled here: layoutControls() only moves it and places the help
    // button from its right edge.
    m_btnDefault->resize(80, 26);
    ViewAdaptFrame::frameToFitWithAlign(m_btnDefault, ViewAdaptFrame::AlignLeftEdge, 4);
    m_btnCancel->setText(localized("Cancel"));
    m_btnOK->setText(localized("OK"));
    m_btnQuestion->setToolTip(localized("Help"));
}

// Gives each number box a validator with the limits of the current format. It runs once while the
// window is built and again in setFormatItem(), because the limits change with the format.
void EncSettingWindowCtl::setupCustomInputTextFileds()
{
    using Logic = EncSettingWindowLogic;
    const Logic::Limits limits = Logic::limitsFor(m_logic.formatItem().get());
    // A box is the parent of its validator and would keep the old ones until it is deleted itself,
    // so they are removed before new ones are made.
    for (QValidator*& formatter : m_formatters) {
        delete formatter;
        formatter = nullptr;
    }
    const auto integer = [this](Logic::Field field, int32_t min, int32_t max) {
        auto* formatter = new CFIntegerFormatter(m_fields[field]);
        formatter->setMinMumValue(min);
        formatter->setMaxMumValue(max);
        m_fields[field]->setValidator(formatter);
        m_formatters[field] = formatter;
    };
    integer(Logic::WidthField, limits.minWidth, limits.maxWidth);
    integer(Logic::HeightField, limits.minHeight, limits.maxHeight);
    integer(Logic::VideoBitrateField, limits.minBitrate, limits.maxBitrate);
    integer(Logic::AudioBitrateField, limits.minBitrate, limits.maxBitrate);
    auto* fps = new CFFloatFormatter(m_fields[Logic::FrameRateField]);
    fps->setMinMumFloatValue(limits.minFrameRate);
    fps->setMaxMumFloatValue(limits.maxFrameRate);
    m_fields[Logic::FrameRateField]->setValidator(fps);
    m_formatters[Logic::FrameRateField] = fps;
}

// Runs when any number box ends its edit and brings all shown boxes within their limits, then
// hands the texts to the logic. With a maximum width of 1920, a typed "5000" becomes "1920"; a
// typed "0" has no valid value and leaves the box empty.
void EncSettingWindowCtl::commitEditing()
{
    for (int i = 0; i < EncSettingWindowLogic::kFieldCount; ++i) {
        QLineEdit* edit = m_fields[i];
        // isHidden() reports the box's own flag and not whether its window is on screen, so a box
        // counts as shown even before the dialog appears.
        if (edit->isHidden()) {
            continue;
        }
        QString text;
        if (auto* integer = qobject_cast<CFIntegerFormatter*>(m_formatters[i])) {
            const auto value = integer->valueForString(edit->text());
            text = value ? QString::number(*value) : QString();
        } else if (auto* fps = qobject_cast<CFFloatFormatter*>(m_formatters[i])) {
            const auto value = fps->valueForString(edit->text());
            // Six significant digits hide the rounding of the float: 29.97 is held as about
            // 29.9699993 and still prints as "29.97".
            text = value ? QString::number(double(*value), 'g', 6) : QString();
        }
        if (text != edit->text()) {
            edit->setText(text);
        }
        // setText() does not emit textEdited, so the clamped text has to be passed on by hand.
        m_logic.setFieldText(EncSettingWindowLogic::Field(i), text);
    }
}

void EncSettingWindowCtl::setSegmentButton(MGHoverButton* button, bool on)
{
    // The first index is the segment's tag, the second whether it is selected. One slice serves
    // the normal, hover, pressed and disabled states, so the picture changes with the selection
    // alone.
    static const QString slices[3][2] = {{QStringLiteral("window-118_"), QStringLiteral("window-120_")},
                                         {QStringLiteral("window-183_"), QStringLiteral("window-278_")},
                                         {QStringLiteral("window-129_"), QStringLiteral("window-128_")}};
    button->setDrawMode(2);
    button->setImageName(QStringLiteral("window"));
    button->setTextColor(on ? ThemeColor::color_7F7F7F() : ThemeColor::color_B1B1B1());
    for (int tag = 0; tag < 3; ++tag) {
        if (m_segments[tag] == button) {
            const QString& slice = slices[tag][on ? 1 : 0];
            button->setNormalSliceName(slice);
            button->setHoverSliceName(slice);
            button->setDownSliceName(slice);
            button->setDisableSliceName(slice);
        }
    }
    button->update();
}

// Brings one pull-down in line with the logic: entries first, then the selection, because the
// selected title is looked up in the menu just filled.
void EncSettingWindowCtl::syncPullDown(const QString& key)
{
    MGPullDownButton* button = m_pullDowns.value(key);
    const auto& state = m_logic.pullDown(key);
    // The menu is rebuilt only when its entries differ from those last shown. A sync that merely
    // changes the selection or a box leaves the existing items alone.
    if (m_shownEntries.value(key) != state.entries) {
        auto menu = button->cmmenu() ? button->cmmenu() : std::make_shared<CMMenu>();
        menu->removeAllItems();
        for (const auto& entry : state.entries) {
            if (entry.separator) {
                menu->addItem(CMMenuItem::separatorItem());
                continue;
            }
            // The entry's key travels with the item, and pickItem() reads it back through
            // keyEquivalent() to tell the logic which list the pick belongs to.
            auto item = CMMenuItem::menuItemWithTitle(
                entry.title, [this](CMMenuItem* sender) { pickItem(sender); }, entry.key);
            item->setTarget(this);
            item->setTag(entry.tag);
            menu->addItem(item);
        }
        button->setCmmenu(menu);
        m_shownEntries.insert(key, state.entries);
    }
    if (state.selected.isEmpty()) {
        button->setSelectedItem(nullptr);
    } else if (button->titleOfSelectedItem() != state.selected) {
        button->selectItemWithTitle(state.selected);
    }
}

void EncSettingWindowCtl::pickItem(CMMenuItem* item)
{
    if (!item) {
        return;
    }
    // Key and title are copied before the logic is told: its changed callback can make
    // syncPullDown() empty this very menu, and the item may not survive that.
    const QString key = item->keyEquivalent();
    const QString title = item->title();
    m_logic.changedPopUpButtonSeletedItem(key, title);
}

// Copies the whole state of the logic into the controls, in that direction only. It can run at
// every keystroke, so the steps that would disturb an edit compare first and write only on a
// difference.
void EncSettingWindowCtl::syncFromLogic()
{
    using Logic = EncSettingWindowLogic;
    for (const QString& key : m_pullDowns.keys()) {
        syncPullDown(key);
    }
    // Writing the same text again would move the cursor to the end and clear the undo history
    // while the user is typing.
    if (m_edtTitle->text() != m_logic.title()) {
        m_edtTitle->setText(m_logic.title());
    }
    m_qualityBox->setVisible(m_logic.isQualityGroupShown());
    m_videoBox->setVisible(m_logic.isVideoGroupShown());
    m_audioBox->setTitle(m_logic.audioGroupTitle());
    m_enableAudioCheckBtn->setVisible(m_logic.isAudioCheckShown());
    m_enableAudioCheckBtn->setTitle(localized("Audio"));
    m_enableAudioCheckBtn->setState(m_logic.isAudioEnabled() ? 1 : 0);
    GroupControls::setGroupControlsEabled(m_audioBox, m_logic.isAudioEnabled());
    m_btnCreateCustom->setText(m_logic.storeButtonTitle());
    for (QWidget* widget : {static_cast<QWidget*>(m_lblProfile), static_cast<QWidget*>(m_lblLevel),
                            static_cast<QWidget*>(m_pullDowns.value(kEncListProfile)),
                            static_cast<QWidget*>(m_pullDowns.value(kEncListLevel))}) {
        widget->setVisible(m_logic.isProfileLevelShown());
    }
    for (int tag = 0; tag < 3; ++tag) {
        setSegmentButton(m_segments[tag], m_logic.selectedQuality() == tag);
    }
    // One resolution flag covers three widgets, the width box, the height box and the "*" between
    // them; the other flags cover a box and its unit.
    const bool resolution = m_logic.isBoxShown(Logic::ResolutionBox);
    m_fields[Logic::WidthField]->setVisible(resolution);
    m_fields[Logic::HeightField]->setVisible(resolution);
    m_resolutionLable->setVisible(resolution);
    m_fields[Logic::FrameRateField]->setVisible(m_logic.isBoxShown(Logic::FrameRateBox));
    m_frameRateLable->setVisible(m_logic.isBoxShown(Logic::FrameRateBox));
    m_fields[Logic::VideoBitrateField]->setVisible(m_logic.isBoxShown(Logic::VideoBitrateBox));
    m_videoBitrateLable->setVisible(m_logic.isBoxShown(Logic::VideoBitrateBox));
    m_fields[Logic::AudioBitrateField]->setVisible(m_logic.isBoxShown(Logic::AudioBitrateBox));
    m_audioBitrateLable->setVisible(m_logic.isBoxShown(Logic::AudioBitrateBox));
    for (int i = 0; i < Logic::kFieldCount; ++i) {
        if (m_fields[i]->text() != m_logic.fieldText(Logic::Field(i))) {
            m_fields[i]->setText(m_logic.fieldText(Logic::Field(i)));
        }
    }
    // A running width animation writes the whole geometry at each step, height included, so a
    // resize made now would be overwritten.
    if (m_window->height() != m_logic.contentHeight() &&
        !(m_animation && m_animation->state() == QAbstractAnimation::Running)) {
        m_window->resize(m_window->width(), m_logic.contentHeight());
    }
    // Groups and boxes can appear or go without a change of window size, in which case no resize
    // event would place them.
    layoutControls();
}

// Stacks the groups from the top, with y as the running edge; a hidden group adds nothing. With
// all groups shown they start at 0, 70, 150 and 293, and the button bar at 448. Without the
// quality group the video group moves up to 70 and everything below it by the same 80.
void EncSettingWindowCtl::layoutControls()
{
    const int width = m_window->width();
    int y = 0;
    m_titleBox->setGeometry(0, y, width, kTitleGroupHeight);
    m_edtTitle->setGeometry(20, 32, EncSettingWindowLogic::kNarrowWidth - 40, 24);
    y += kTitleGroupHeight;
    if (m_logic.isQualityGroupShown()) {
        m_qualityBox->setGeometry(0, y, width, kQualityGroupHeight);
        const int segmentWidth = 120;
        // Centred on the narrow width and not on the current one, so the segments stay where they
        // are when the window widens. The title box above is sized by the same rule.
        const int left = (EncSettingWindowLogic::kNarrowWidth - 3 * segmentWidth) / 2;
        for (int tag = 0; tag < 3; ++tag) {
            m_segments[tag]->setGeometry(left + tag * segmentWidth, 34, segmentWidth, 28);
        }
        y += kQualityGroupHeight;
    }
    const auto row = [](QLabel* label, QWidget* control, int index, int top) {
        label->setGeometry(20, top + index * kRowHeight, 100, 24);
        control->setGeometry(125, top + index * kRowHeight, 210, 24);
    };
    using Logic = EncSettingWindowLogic;
    if (m_logic.isVideoGroupShown()) {
        m_videoBox->setGeometry(0, y, width, kVideoGroupHeight);
        const int top = 28;
        const QString keys[] = {kEncListVideoEncoders, kEncListResolution, kEncListFrameRate, kEncListVideoBitrate};
        for (int i = 0; i < 4; ++i) {
            row(m_labels.value(keys[i]), m_pullDowns.value(keys[i]), i, top);
        }
        m_lblProfile->setGeometry(352, top, 56, 24);
        m_pullDowns.value(kEncListProfile)->setGeometry(410, top, 110, 24);
        m_lblLevel->setGeometry(352, top + kRowHeight, 56, 24);
        m_pullDowns.value(kEncListLevel)->setGeometry(410, top + kRowHeight, 110, 24);
        // The resolution boxes fill one run in the wide column: width from 552 to 590, "*" to 602,
        // height to 640. Their rows must match those of the pull-downs, here row 1 for resolution
        // and row 3 for bit rate.
        m_fields[Logic::WidthField]->setGeometry(kWideColumn, top + kRowHeight, 38, 24);
        m_resolutionLable->setGeometry(kWideColumn + 38, top + kRowHeight, 12, 24);
        m_fields[Logic::HeightField]->setGeometry(kWideColumn + 50, top + kRowHeight, 38, 24);
        m_fields[Logic::FrameRateField]->setGeometry(352, top + 2 * kRowHeight, 70, 24);
        m_frameRateLable->setGeometry(428, top + 2 * kRowHeight, 40, 24);
        m_fields[Logic::VideoBitrateField]->setGeometry(kWideColumn, top + 3 * kRowHeight, 56, 24);
        m_videoBitrateLable->setGeometry(kWideColumn + 60, top + 3 * kRowHeight, 32, 24);
        y += kVideoGroupHeight;
    }
    m_audioBox->setGeometry(0, y, width, kAudioGroupHeight);
    // Placed in window coordinates, hence the y, while the audio rows below are relative to their
    // group.
    m_enableAudioCheckBtn->setGeometry(42, y + 2, 90, 20);
    const int top = 30;
    const QString keys[] = {kEncListAudioEncoders, kEncListChannel, kEncListSampleRate, kEncListAudioBitrate};
    for (int i = 0; i < 4; ++i) {
        row(m_labels.value(keys[i]), m_pullDowns.value(keys[i]), i, top);
    }
    m_fields[Logic::AudioBitrateField]->setGeometry(kWideColumn, top + 3 * kRowHeight, 56, 24);
    m_audioBitrateLable->setGeometry(kWideColumn + 60, top + 3 * kRowHeight, 32, 24);
    y += kAudioGroupHeight;

    const int buttons = y + (kButtonBarHeight - 26) / 2;
    m_btnDefault->move(20, buttons);
    m_btnQuestion->setGeometry(m_btnDefault->geometry().right() + 12, buttons + 3, 20, 20);
    // The three closing buttons hang on the right edge with gaps of 10 and follow it during a
    // width change. At a width of 560, OK starts at 456, Cancel at 362 and the create button at
    // 268.
    m_btnOK->setGeometry(width - 20 - 84, buttons, 84, 26);
    m_btnCancel->setGeometry(width - 20 - 2 * 84 - 10, buttons, 84, 26);
    m_btnCreateCustom->setGeometry(width - 20 - 3 * 84 - 20, buttons, 84, 26);
}

// Moves the window to a new client geometry, at once or over 100 ms. Animation needs a visible
// window; otherwise the geometry is simply set.
void EncSettingWindowCtl::adjustWndFrame(const QRect& frame, bool animation)
{
    if (frame == m_window->geometry()) {
        return;
    }
    // An animation still under way would keep writing its old target over the new one.
    if (m_animation) {
        m_animation->stop();
    }
    if (!animation || !m_window->isVisible()) {
        m_window->setGeometry(frame);
        m_window->update();
        return;
    }
    // The animation deletes itself when it stops, so m_animation has to be a pointer that turns
    // null on deletion; the other methods test it before use.
    auto* move = new QPropertyAnimation(m_window.get(), "geometry", m_window.get());
    move->setDuration(100);
    move->setEasingCurve(QEasingCurve::InQuad);
    move->setStartValue(m_window->geometry());
    move->setEndValue(frame);
    m_animation = move;
    move->start(QAbstractAnimation::DeleteWhenStopped);
}

// Returns a mixed rectangle: the top-left of the outer frame with the size of the content. Callers
// therefore use move() and resize(), which take exactly these; setGeometry() would put the content
// at that point and the title bar above it.
QRect EncSettingWindowCtl::centredFrame(int width, bool fixedWidth) const
{
    // The function passed in measures the height of the window decoration: a frame of 526 around a
    // content of 498 gives 28.
    const int height = EncSettingWindowLogic::wndHeightFromContentHeight(m_logic.contentHeight(), [this] {
        m_window->winId(); // the frame is known once the native window exists
        return m_window->frameGeometry().height() - m_window->geometry().height();
    });
    const QWidget* main = ApplicationAppMainWindow::applicationMainWindow();
    QRect area;
    if (main && main != m_window.get()) {
        area = main->frameGeometry();
    } else if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // Without a main window the window is centred on the screen.
        area = screen->availableGeometry();
    }
    // With fixedWidth the left edge is computed as if the window were narrow. For a narrow width
    // of 540 and a main window 1000 wide at x = 100, it is 100 + (1000 - 540) / 2 = 330, whatever
    // width is returned.
    const int frameWidth = fixedWidth ? EncSettingWindowLogic::kNarrowWidth : width;
    return QRect(area.x() + (area.width() - frameWidth) / 2, area.y() + (area.height() - height) / 2, width,
                 m_logic.contentHeight());
}

void EncSettingWindowCtl::setFormatItem(const std::shared_ptr<FormatItem>& format, const tagEncodeParamEx& encodeParam)
{
    if (!format) {
        return;
    }
    // The logic comes first, because the limits, the window's width and its content height are all
    // read from it below. A null format has already returned and leaves the previous one in place.
    m_logic.setFormatItem(format, encodeParam);
    setupCustomInputTextFileds();
    const QRect frame = centredFrame(m_logic.windowWidth(), false);
    m_window->move(frame.topLeft());
    m_window->resize(frame.size());
    syncFromLogic();
}

int EncSettingWindowCtl::runModal()
{
    // Replaces the position chosen in setFormatItem(): the left edge is now that of a narrow
    // window, so a window that opens wide extends to the right and keeps its place when it
    // narrows. It also follows a main window that has moved since.
    const QRect frame = centredFrame(m_logic.windowWidth(), true);
    m_window->move(frame.topLeft());
    m_window->resize(frame.size());
    // exec() shows the window modally and brings it to the front.
    return m_window->exec();
}

QDialog* EncSettingWindowCtl::window() const
{
    return m_window.get();
}

QString EncSettingWindowCtl::title() const
{
    return m_edtTitle->text();
}

QRect EncSettingWindowCtl::frame() const
{
    return m_window->frameGeometry();
}

void EncSettingWindowCtl::clickBtnQuality(int tag)
{
    m_logic.clickBtnQuality(tag);
}

void EncSettingWindowCtl::clickBtnDefault()
{
    m_logic.clickBtnDefault();
}

void EncSettingWindowCtl::clickEnableAudioBtn()
{
    m_logic.clickEnableAudioBtn(m_enableAudioCheckBtn->state() == 1);
}

void EncSettingWindowCtl::clickBtnAdvanced()
{
    ProfileLevelWndCtl dialog;
    dialog.loadWindow();
    dialog.cbxProfile()->selectItemWithTag(m_logic.encodeParam().video.h264.profile);
    dialog.cbxLevel()->selectItemWithTag(m_logic.encodeParam().video.h264.level);
    dialog.runModal(m_window.get());
    // The picks are stored twice. The titles go through the logic like a pull-down choice, then
    // the tags are written straight into the record, so the tags have the last word on profile and
    // level.
    m_logic.changedPopUpButtonSeletedItem(kEncListProfile, dialog.cbxProfile()->titleOfSelectedItem());
    m_logic.changedPopUpButtonSeletedItem(kEncListLevel, dialog.cbxLevel()->titleOfSelectedItem());
    m_logic.encodeParam().video.h264.profile = int32_t(dialog.cbxProfile()->selectedTag());
    m_logic.encodeParam().video.h264.level = int32_t(dialog.cbxLevel()->selectedTag());
}

void EncSettingWindowCtl::clickBtnCancel()
{
    // Nothing is applied or rolled back here. m_logic keeps what was edited so far, and the caller
    // recognises a cancelled edit by the result alone.
    m_window->done(kEncSettingCancelResult);
}

void EncSettingWindowCtl::clickBtnOK()
{
    // The buttons take no focus, so a box may still be in its edit: the apply step clamps it, and
    // the boxes show what the record holds.
    m_logic.applyForClose();
    syncFromLogic();
    // Comes last, since it ends exec() and the caller then reads the record and the title.
    m_window->done(kEncSettingStopResult);
}

// Ends the edit as a new or re-saved custom format, provided the delegate agrees to the title. On
// a refusal the dialog stays open with the edit untouched, so the user can type another title.
void EncSettingWindowCtl::clickCustom()
{
    m_logic.setTitle(m_edtTitle->text());
    // Starts as a refusal: without a delegate, or with one that does not answer, nothing is
    // stored.
    bool shouldContinue = false;
    if (m_delegate) {
        m_delegate->willDoneIfContinue(&shouldContinue);
    }
    if (!shouldContinue) {
        return;
    }
    m_logic.applyForClose();
    syncFromLogic();
    // The result below is the same as for OK; this flag is what tells the caller to store a custom
    // format.
    m_logic.setHasCustomInput(true);
    m_window->done(kEncSettingStopResult);
}

// Runs the help over this window and returns when it closes. The call comes from the button or
// from the constructor's timer.
void EncSettingWindowCtl::clickQuestion()
{
    QuestionMaskWndCtl help;
    help.runModal(m_window.get());
}
