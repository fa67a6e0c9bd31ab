/*
 * Builds the converter's page and shows on it where a conversion stands. The constructor creates
 * the widgets, themes them and selects a first mode and headset, in that order because the later
 * steps work on the widgets. Status changes go through setStatu(), which keeps the tip, the
 * button, the bar and the cover over the settings in step. Engine callbacks arrive through
 * TaskBridge, and the destructor cancels a task that is still going.
 */
#include "MainModule/ToolBox/VRConverter/VRConvertionViewCtrl.h"

#include "DataModule/Converter/Controller/VRSetting/VRIMageRadioButton.h"
#include "Foundation/CocoaControl/Control/MGHoverButton.h"
#include "Foundation/CocoaControl/Control/ThinProgressView.h"
#include "Foundation/CocoaControl/View/ZRKBox.h"
#include "Foundation/ThemeKit/ThemeColor.h"
#include "Foundation/UIManager/UIManager.h"
#include "Foundation/UIManager/UIStyle.h"
#include "Groundel/SlicesManager.h"
#include "MainModule/ToolBox/MaskView.h"
#include "MainModule/ToolBox/ResponseView.h"
#include "MainModule/ToolBox/ZRKBox+Theme.h"
#include "Velmora/IM_ConvertTask.h"
#include "Velmora/IM_ConvertTaskDelegate.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPropertyAnimation>

namespace {

QString localized(const char* text)
{
    return QCoreApplication::translate("Localizable", text);
}

struct Picture {
    const char* image;
    const char* selected;
};

// By mode: 2D 180, 2D 360, 3D left-right 180 and 360, 3D top-bottom 180 and 360.
const Picture kModePictures[6] = {{"2D180", "2D180Alt"},
                                  {"2D360", "2D360Alt"},
                                  {"3D180LeftRight", "3D180LeftRightAlt"},
                                  {"3D360LeftRight", "3D360LeftRightAlt"},
                                  {"3D180TopBottom", "3D180TopBottomAlt"},
                                  {"3D360TopBottom", "3D360TopBottomAlt"}};
// By headset number, which is also the output format's identifier.
const Picture kHeadsetPictures[3] = {
    {"HtcVive", "HtcViveAlt"}, {"OculusRift", "OculusRiftAlt"}, {"GearVR", "GearVRAlt"}};

constexpr int kPictureWidth = 120;
constexpr int kPictureHeight = 84;
constexpr int kMargin = 20;
constexpr int kInner = VRConvertionViewCtrl::kWidth - 2 * kMargin;

QLabel* textLabel(QWidget* parent, const QRect& frame)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setGeometry(frame);
    return label;
}

// The input field is made read-only, so a path gets there through clickLoad(); the output field
// can be typed into, and clickConvert() reads whatever it holds by then.
QLineEdit* pathField(QWidget* parent, const QRect& frame, bool readOnly)
{
    auto* field = new QLineEdit(parent);
    field->setGeometry(frame);
    field->setReadOnly(readOnly);
    return field;
}

MGHoverButton* chooseButton(QWidget* parent, const QRect& frame)
{
    auto* button = new MGHoverButton(parent);
    button->setGeometry(frame);
    button->setText(QStringLiteral("..."));
    return button;
}

void paintText(QWidget* widget, const QColor& color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    widget->setPalette(palette);
}

} // namespace

// The engine holds its delegates weakly; this small object is the one it holds, and it forwards to
// the controller while the controller lives.
class VRConvertionViewCtrl::TaskBridge : public IM_ConvertTaskDelegate {
public:
    explicit TaskBridge(VRConvertionViewCtrl* ctrl) : m_ctrl(ctrl) {}
    void mediaConvertStartTask(IM_ConvertTask& task) override
    {
        if (m_ctrl) {
            m_ctrl->mediaConvertStartTask(task);
        }
    }
    void mediaConvertProgressTask(IM_ConvertTask& task) override
    {
        if (m_ctrl) {
            m_ctrl->mediaConvertProgressTask(task);
        }
    }
    void mediaConvertEndTask(IM_ConvertTask& task) override
    {
        if (m_ctrl) {
            m_ctrl->mediaConvertEndTask(task);
        }
    }
    void mediaConvertCanceledTask(IM_ConvertTask& task) override
    {
        if (m_ctrl) {
            m_ctrl->mediaConvertCanceledTask(task);
        }
    }

private:
    // Becomes null when the controller's QObject part is destroyed, and callbacks then go nowhere.
    // During ~VRConvertionViewCtrl() it is still set, so that destructor takes the bridge off the
    // task before cancelling.
    QPointer<VRConvertionViewCtrl> m_ctrl;
};

VRConvertionViewCtrl::~VRConvertionViewCtrl()
{
    // A conversion never outlives its page.
    if (const std::shared_ptr<IM_ConvertTask> task = m_task) {
        // releaseTask() clears m_task, so the local reference is what keeps the task alive for the
        // cancel; one that has already stopped is not cancelled again.
        releaseTask();
        if (!task->isStop()) {
            task->syncCancel();
        }
    }
    delete m_view;
}

// Lays the page out in fixed pixels: the settings fill the upper kSettingsHeight inside
// m_responseView, and the bottom bar takes kBottomHeight below. Whatever is placed in
// m_responseView stops taking the mouse during a conversion.
void VRConvertionViewCtrl::buildView()
{
    m_view = new QWidget;
    m_view->setObjectName(QStringLiteral("VRConvertionViewCtrl"));
    m_view->resize(kWidth, kSettingsHeight + kBottomHeight);
    m_view->setAutoFillBackground(true);

    m_responseView = new ResponseView(m_view);
    m_responseView->setGeometry(0, 0, kWidth, kSettingsHeight);

    m_boxInput = new ZRKBox(m_responseView);
    m_boxInput->setGeometry(kMargin, 16, kInner, 40);
    m_lblChooseFile = textLabel(m_boxInput, QRect(0, 8, 90, 24));
    m_edtInputFilePath = pathField(m_boxInput, QRect(96, 8, kInner - 96 - 64, 24), true);
    m_btnChooseFile = chooseButton(m_boxInput, QRect(kInner - 56, 8, 56, 24));
    connect(m_btnChooseFile, &QAbstractButton::clicked, this, &VRConvertionViewCtrl::clickLoad);

    // Three pictures a row: the 180-degree modes above, the 360-degree ones below.
    m_boxMode = new ZRKBox(m_responseView);
    m_boxMode->setGeometry(kMargin, 66, kInner, 24 + 2 * kPictureHeight + 10);
    // What three pictures leave of the width is split into four equal parts: were kInner 560, the
    // gap would be (560 - 360) / 4 = 50 and the columns would start at 50, 220 and 390.
    const int columnGap = (kInner - 3 * kPictureWidth) / 4;
    for (int32_t mode = 0; mode < 6; ++mode) {
        auto* button = new VRIMageRadioButton(m_boxMode);
        button->setObjectName(QStringLiteral("mode%1").arg(mode));
        // setMode() finds the button to check by this tag, so it has to equal the mode number.
        button->setProperty("tag", mode);
        // Even modes go to the upper row and odd ones to the lower: mode 3 lands in column 1, row
        // 1, at y 24 + 94 = 118, and its 84 pixels end at 202, the box's height.
        const int column = mode / 2;
        const int row = mode % 2;
        button->setGeometry(columnGap + column * (kPictureWidth + columnGap), 24 + row * (kPictureHeight + 10),
                            kPictureWidth, kPictureHeight);
        connect(button, &QAbstractButton::clicked, this, [this, mode] { clickMode(mode); });
        m_modeButtons[size_t(mode)] = button;
    }

    m_boxFormat = new ZRKBox(m_responseView);
    // bottom() is the last pixel row inside a rectangle: the mode box starts at 66 and is 202
    // high, which gives 267, so this box starts at 279 with 11 clear rows between.
    m_boxFormat->setGeometry(kMargin, m_boxMode->geometry().bottom() + 12, kInner, 24 + kPictureHeight);
    for (uint32_t headset = 0; headset < 3; ++headset) {
        auto* button = new VRIMageRadioButton(m_boxFormat);
        button->setObjectName(QStringLiteral("headset%1").arg(headset));
        button->setProperty("tag", headset);
        button->setGeometry(columnGap + int(headset) * (kPictureWidth + columnGap), 24, kPictureWidth, kPictureHeight);
        connect(button, &QAbstractButton::clicked, this, [this, headset] { clickFormat(headset); });
        m_headsetButtons[headset] = button;
    }

    // The format box starts at 279 and is 108 high, so its bottom() is 386 and the save row runs
    // from 402 to 426; kSettingsHeight has to reach that far.
    const int saveY = m_boxFormat->geometry().bottom() + 16;
    m_lblSaveTo = textLabel(m_responseView, QRect(kMargin, saveY, 90, 24));
    m_edtOutputFilePath = pathField(m_responseView, QRect(kMargin + 96, saveY, kInner - 96 - 64, 24), false);
    m_btnSaveFile = chooseButton(m_responseView, QRect(kWidth - kMargin - 56, saveY, 56, 24));
    connect(m_btnSaveFile, &QAbstractButton::clicked, this, &VRConvertionViewCtrl::clickSave);

    // The bottom bar lies outside the settings: its button stays usable under the cover.
    m_boxOthers = new ZRKBox(m_view);
    m_boxOthers->setGeometry(0, kSettingsHeight, kWidth, kBottomHeight);
    m_lblTip = textLabel(m_boxOthers, QRect(kMargin, 14, kInner - 140, 20));
    m_progressIndicator = new ThinProgressView(m_boxOthers);
    m_progressIndicator->setGeometry(kMargin, 42, kInner - 140, 4);
    m_btnConvert = new MGHoverButton(m_boxOthers);
    m_btnConvert->setGeometry(kWidth - kMargin - 110, 20, 110, 30);
    connect(m_btnConvert, &QAbstractButton::clicked, this, &VRConvertionViewCtrl::clickConvert);
}

VRConvertionViewCtrl::VRConvertionViewCtrl(QObject* parent)
    : QObject(parent), m_taskBridge(std::make_shared<TaskBridge>(this))
{
    buildView();
    m_responseView->setCanResponse(true);
    // This also disables Convert, which stays off until clickLoad() has put in a file.
    theme();
    // Tags are the indexes of the buttons (set as they were made).
    m_progressIndicator->setProgress(0);
    m_progressIndicator->hide();
    m_lblChooseFile->setText(localized("Choose file:"));
    m_boxMode->setTitle(localized("Video Mode:"));
    m_boxFormat->setTitle(localized("Convert to:"));
    m_lblSaveTo->setText(localized("Save to:"));
    m_btnConvert->setText(localized("Convert"));
    setMode(1);
    setFormat(0);
}

void VRConvertionViewCtrl::theme()
{
    QPalette palette = m_view->palette();
    palette.setColor(QPalette::Window, ThemeColor::backgroundColor().color());
    m_view->setPalette(palette);
    m_boxMode->setTitleColor(ThemeColor::color_B1B1B1());
    ZRKBoxTheme::applyLabelColor(m_boxInput);
    ZRKBoxTheme::applyLabelColor(m_boxFormat);
    m_boxFormat->setTitleColor(ThemeColor::color_B1B1B1());
    m_boxOthers->setDrawOption(ZRKBox::VerticalGradient);
    m_boxOthers->setGradient({{0.0, ThemeColor::backgroundColor()}, {1.0, ThemeColor::color_565253()}});
    for (MGHoverButton* button : {m_btnChooseFile, m_btnSaveFile}) {
        button->setDrawMode(0);
        UIManager::setupHoverButtonTheme(
            button, QStringLiteral("MainSlice"),
            UIStyle::styleWithSliceNames({QStringLiteral("Slice-picture-182_"), QStringLiteral("Slice-picture-184_"),
                                          QStringLiteral("Slice-picture-186_")}));
    }
    m_btnConvert->setButtonDisplayType(MGHoverButtonDisplayTypePage);
    m_btnConvert->setEnabled(false);
    const QString sheet = QStringLiteral("illustration");
    SlicesManager& slices = SlicesManager::defaultManager();
    // Pictures are matched to buttons by index alone, so the order of kModePictures must follow
    // the mode numbers and the table needs an entry for each button.
    for (size_t mode = 0; mode < m_modeButtons.size(); ++mode) {
        m_modeButtons[mode]->setImage(slices.sliceNamed(QLatin1String(kModePictures[mode].image), sheet));
        m_modeButtons[mode]->setAlternateImage(slices.sliceNamed(QLatin1String(kModePictures[mode].selected), sheet));
    }
    for (size_t headset = 0; headset < m_headsetButtons.size(); ++headset) {
        m_headsetButtons[headset]->setImage(slices.sliceNamed(QLatin1String(kHeadsetPictures[headset].image), sheet));
        m_headsetButtons[headset]->setAlternateImage(
            slices.sliceNamed(QLatin1String(kHeadsetPictures[headset].selected), sheet));
    }
    paintText(m_lblTip, ThemeColor::color_B1B1B1().color());
    paintText(m_lblSaveTo, ThemeColor::color_B1B1B1().color());
    for (QLineEdit* field : {m_edtInputFilePath, m_edtOutputFilePath}) {
        QPalette fieldPalette = field->palette();
        fieldPalette.setColor(QPalette::Text, ThemeColor::commonTextColor().color());
        fieldPalette.setColor(QPalette::Base, ThemeColor::textfieldBGColor().color());
        field->setPalette(fieldPalette);
    }
}

// Each button in the box is set to whether its tag equals `mode`, so choosing one clears the
// others and a number without a button matches none. clickConvert() reads the stored m_mode later.
void VRConvertionViewCtrl::setMode(int32_t mode)
{
    m_mode = mode;
    for (QAbstractButton* button : m_boxMode->findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly)) {
        // A button that is not checkable ignores setChecked(), so this comes first.
        button->setCheckable(true);
        button->setChecked(button->property("tag").toInt() == mode);
    }
}

// Works like setMode(), for the headset box. The number kept here is also what clickConvert()
// hands to formatItemForID(), so a headset's tag has to be a format identifier.
void VRConvertionViewCtrl::setFormat(uint32_t format)
{
    m_format = format;
    for (QAbstractButton* button : m_boxFormat->findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly)) {
        // A button without a tag would read as 0 and be checked together with headset 0.
        if (qobject_cast<MGHoverButton*>(button)) {
            continue;
        }
        button->setCheckable(true);
        button->setChecked(button->property("tag").toUInt() == format);
    }
}

VRIMageRadioButton* VRConvertionViewCtrl::modeButton(int32_t mode) const
{
    return mode >= 0 && mode < int32_t(m_modeButtons.size()) ? m_modeButtons[size_t(mode)] : nullptr;
}

VRIMageRadioButton* VRConvertionViewCtrl::headsetButton(uint32_t format) const
{
    return format < m_headsetButtons.size() ? m_headsetButtons[format] : nullptr;
}

void VRConvertionViewCtrl::setTip(const QString& text, bool centred, const QColor& color)
{
    m_lblTip->setText(text);
    m_lblTip->setAlignment(centred ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter);
    paintText(m_lblTip, color);
}

// Stores the status and brings the page in line with it: 2 waits under the cover, 3 converts with
// the button as Cancel, and 5, 6 and 7 are cancelled, failed and succeeded. Another number, such
// as 4, is kept for clickConvert() but changes nothing on the page.
void VRConvertionViewCtrl::setStatu(uint32_t statu)
{
    m_statu = statu;
    switch (statu) {
    case 2:
        setTip(localized("Waiting for converting\u2026"), false, ThemeColor::color_B1B1B1().color());
        m_btnConvert->setEnabled(false);
        m_progressValue = 0;
        m_progressIndicator->setProgress(0);
        m_progressIndicator->show();
        showCover();
        break;
    case 3:
        // The bar and the cover are already up from status 2, so they are not touched here;
        // resume() can therefore set 3 again without losing the progress shown.
        setTip(localized("Converting to VR video:"), false, ThemeColor::color_B1B1B1().color());
        m_btnConvert->setEnabled(true);
        m_btnConvert->setText(localized("Cancel"));
        break;
    case 5:
    case 6:
    case 7:
        setTip(statu == 5   ? localized("Convert Canceled")
               : statu == 6 ? localized("Convert failed")
                            : localized("Convert successfully") + QStringLiteral("!"),
               true, statu == 7 ? ThemeColor::color_7B4DBC().color() : ThemeColor::controlTextHighlightColor().color());
        m_btnConvert->setEnabled(true);
        m_btnConvert->setText(localized("Convert"));
        // A success fills the bar before it goes.
        m_progressIndicator->setProgress(statu == 7 ? 1.0 : 0.0);
        m_progressIndicator->hide();
        m_progressIndicator->setProgress(0);
        m_progressValue = 0;
        removeCover();
        break;
    default:
        break;
    }
}

void VRConvertionViewCtrl::setProgress(int32_t percent)
{
    // Anything below 1 empties the bar and anything above 99 fills it; 42 gives 0.42. The tip
    // shows the number as it came.
    m_progressValue = percent < 1 ? 0.0 : percent > 99 ? 1.0 : percent / 100.0;
    m_progressIndicator->setProgress(m_progressValue);
    setTip(localized("Converting VR Video:") + QStringLiteral("%1%").arg(percent), false,
           ThemeColor::color_B1B1B1().color());
}

void VRConvertionViewCtrl::showCover()
{
    m_responseView->setCanResponse(false);
    // An earlier cover may still be there, since removeCover() only shrinks it and status 2 can be
    // set twice for one conversion, by convertWithMode() and by the start callback. Its animations
    // are its children and go with it.
    delete m_viewMask;
    m_viewMask = new MaskView(m_view);
    m_viewMask->setObjectName(QStringLiteral("viewMask"));
    // A zero-high strip along the top edge that grows down over the settings.
    m_viewMask->setGeometry(0, 0, m_view->width(), 0);
    m_viewMask->show();
    m_viewMask->raise();
    // Without a start value the animation begins at the current geometry, the strip with no
    // height. It ends at the settings' rectangle, so the bottom bar and its Cancel button stay
    // uncovered.
    auto* grow = new QPropertyAnimation(m_viewMask, "geometry", m_viewMask);
    grow->setDuration(kCoverAnimationMs);
    grow->setEasingCurve(QEasingCurve::InQuad);
    grow->setEndValue(m_responseView->geometry());
    grow->start(QAbstractAnimation::DeleteWhenStopped);
}

void VRConvertionViewCtrl::removeCover()
{
    // The settings take the mouse again at once, before the cover has finished shrinking and even
    // when there is no cover.
    m_responseView->setCanResponse(true);
    if (!m_viewMask) {
        return;
    }
    // It shrinks back to the top edge and stays there until the next cover replaces it.
    auto* shrink = new QPropertyAnimation(m_viewMask, "geometry", m_viewMask);
    shrink->setDuration(kCoverAnimationMs);
    shrink->setEasingCurve(QEasingCurve::InQuad);
    // No start value is given here either, so a cover still growing turns back from the size it
    // has reached.
    shrink->setEndValue(QRect(m_viewMask->x(), 0, m_viewMask->width(), 0));
    shrink->start(QAbstractAnimation::DeleteWhenStopped);
}

// A mask returned here does not mean the page is covered: after removeCover() it still exists,
// shrunk to no height.
MaskView* VRConvertionViewCtrl::viewMask() const
{
    return m_viewMask;
}
