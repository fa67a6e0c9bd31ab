// The download page's switches: turbo mode through its explanation window, and the one-click
// download-then-convert mode with its format from the shared format selector.
#include "BasicModule/FormatSelector/FormatItem+FormatSelector.h"
#include "BasicModule/FormatSelector/FormatSelector.h"
#include "BasicModule/Preferences/PreferencesConstants.h"
#include "Basterra/IM_Logger.h"
#include "Foundation/CocoaControl/Control/MGHoverButton.h"
#include "Foundation/Common/GolobFun.h"
#include "Foundation/ThemeKit/ThemeColor.h"
#include "Foundation/ThemeKit/WidgetThemeColors.h"
#include "Foundation/UIManager/UIManager.h"
#include "MainModule/Download/DownloadViewCtrl.h"
#include "MainModule/Download/Downloading/DownloadingConstants.h"
#include "MainModule/Download/Downloading/DownloadingViewCtr.h"
#include "MainModule/Download/OneModeConvertSetting.h"
#include "MainModule/Download/TurboAminWindowCtrl.h"
#include "MainModule/ToolBox/NSWindowEx.h"
#include "Platform/MainQueue.h"
#include "Platform/UserDefaults.h"
#include "Velmora/EncFormatMgr.h"
#include "Velmora/FormatItem.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QWidget>

namespace {

QString localized(const char* text)
{
    return QCoreApplication::translate("Localizable", text);
}

// The one slice goes into the normal, hover, down and disabled states alike, so pointing at or
// pressing the button does not change its look. Only another call with a different slice does.
void styleAllStates(MGHoverButton* button, const QString& slice)
{
    button->setDrawMode(0);
    button->setImageName(QStringLiteral("MainSlice"));
    button->setNormalSliceName(slice);
    button->setHoverSliceName(slice);
    button->setDownSliceName(slice);
    button->setDisableSliceName(slice);
    button->update();
}

// A key that was never written counts as off, the same as a stored false.
bool oneClickIsOn()
{
    const UserDefaults& defaults = UserDefaults::standard();
    return defaults.objectForKey(kDownAndConvertOneModeKey).isValid() && defaults.boolForKey(kDownAndConvertOneModeKey);
}

} // namespace

// ---- turbo

void DownloadViewCtrl::clickSpeedUp()
{
    UserDefaults& defaults = UserDefaults::standard();
    // The stored setting decides the direction, not the button: the button is checkable, so the
    // click has already flipped its checked state.
    const bool wasOn = defaults.boolForKey(kUDKeyAutoDownloadSpeedup);
    if (!wasOn) {
        TurboAminWindowCtrl turbo;
        turbo.setAminType(0);
        turbo.setDisplayForDownload();
        // Only switching on asks first, and only the result 1 goes ahead. Switching off skips the
        // window.
        if (turbo.showTurboWindow(windowFrame()) != 1) {
            // Nothing was stored, so this takes back the checked state that the click gave the
            // button.
            reSetTurboBtn();
            return;
        }
    }
    // The write has to come before reSetTurboBtn, which reads the setting back from the defaults.
    defaults.setBool(!wasOn, kUDKeyAutoDownloadSpeedup);
    defaults.synchronize();
    m_downloading->setTurboModeState(!wasOn);
    reSetTurboBtn();
    m_downloading->refreshDownloadingItem();
}

void DownloadViewCtrl::reSetTurboBtn()
{
    const bool on = UserDefaults::standard().boolForKey(kUDKeyAutoDownloadSpeedup);
    styleAllStates(m_turboTaskBtn, on ? QStringLiteral("Slice-picture-342_") : QStringLiteral("Slice-picture-340_"));
    m_turboTaskBtn->setToolTip(localized("Turbo Mode: 3X faster downloading speed"));
    m_turboTaskBtn->setChecked(on);
    const QString icon = on ? QStringLiteral("Slice-picture-197_") : QStringLiteral("Slice-picture-193_");
    m_btnLightning->setDrawMode(0);
    m_btnLightning->setImageName(QStringLiteral("MainSlice"));
    m_btnLightning->setNormalSliceName(icon);
    m_btnLightning->setHoverSliceName(icon);
    m_btnLightning->setDownSliceName(icon);
    m_btnLightning->update();
}

// ---- one-click

void DownloadViewCtrl::oneClickConverter()
{
    if (oneClickIsOn()) {
        closeOneClick();
    } else {
        openOneClick();
    }
    // If no format has been picked by now, the stored mode is still off and this returns the
    // switch to off. formatSelectorDidSelectItem turns it on later.
    resetOneConverterBtn();
}

void DownloadViewCtrl::openOneClick()
{
    FormatSelector& selector = FormatSelector::sharedFormatSelector();
    // Tells the destructor that the shared selector may still point at this page.
    m_askedFormatSelector = true;
    selector.setDelegate(this);
    const std::optional<OneModeConvertSetting::Value> stored = OneModeConvertSetting::load();
    // Opens on the format chosen last time, which closeOneClick leaves stored; 0 when there is
    // none.
    selector.setFormatID(stored ? stored->formatID : 0);
    // Where the Convert page pops the selector for all items: 574 from the right, 156 from the top.
    QWidget* window = m_view ? m_view->window() : nullptr;
    // QRect::right() is one less than the true edge, hence the + 1 below. A frame at x 100, y 50
    // and 1000 wide has right() 1099, which puts the selector at 526, 206.
    const QRect frame = window ? window->frameGeometry() : QRect();
    selector.popupAtLocation(QPoint(frame.right() + 1 - 574, frame.top() + 156), window);
}

void DownloadViewCtrl::formatSelectorDidSelectItem(int32_t formatID)
{
    // A missing manager and an unknown ID end alike: the item is null, the ID is logged and the
    // mode stays as it was.
    EncFormatMgr* formats = EncFormatMgr::sharedManagerIfMade();
    const std::shared_ptr<FormatItem> item = formats ? formats->formatItemForID(formatID) : nullptr;
    if (!item) {
        IM_Logger::share().logInfo("one-click: format %d is not in the catalogue", int(formatID));
        return;
    }
    m_oneConverterBtn->setChecked(true);
    tagEncodeParamEx param{};
    item->getDefaultSettings(&param);
    const QString title = FormatItemFormatSelector::displayName(*item);
    // The format is stored before the mode is switched on, so code that finds the mode newly on
    // also finds its format.
    OneModeConvertSetting::store(formatID, title, param);
    GolobFun::setInfoValue(true, OneModeConvertSetting::kInfoKey);
    UserDefaults& defaults = UserDefaults::standard();
    defaults.setBool(true, kDownAndConvertOneModeKey);
    defaults.synchronize();
    m_lblConverted->setText(localized("Download then Convert to %1").arg(title));
    WidgetThemeColors::setTextColor(m_lblConverted, ThemeColor::commonTextColor());
    // The header is laid out from the right edge, so a longer or shorter label moves the turbo
    // controls too.
    layoutView();
    // The selector tells its delegate before it goes: the look is set once it has.
    QPointer<DownloadViewCtrl> self(this);
    MainQueue::async([self] {
        if (self) {
            self->resetOneConverterBtn();
        }
    });
}

// Changes the label, the info value and the stored mode, but not the switch itself: the caller
// follows up with resetOneConverterBtn.
void DownloadViewCtrl::closeOneClick()
{
    m_lblConverted->setText(localized("Download then Convert"));
    WidgetThemeColors::setTextColor(m_lblConverted, ThemeColor::color_7F7F7F());
    GolobFun::setInfoValue(false, OneModeConvertSetting::kInfoKey);
    UserDefaults& defaults = UserDefaults::standard();
    defaults.setBool(false, kDownAndConvertOneModeKey);
    defaults.synchronize();
    layoutView();
}

void DownloadViewCtrl::resetOneConverterBtn()
{
    const bool on = oneClickIsOn();
    m_oneConverterBtn->setChecked(on);
    // The switch slice keeps its own size, centred in the 75 x 23 control, so its knob stays round.
    const QString slice = on ? QStringLiteral("Slice-picture-342_") : QStringLiteral("Slice-picture-340_");
    styleAllStates(m_oneConverterBtn, QString());
    m_oneConverterBtn->setIconImageName(QStringLiteral("MainSlice"));
    m_oneConverterBtn->setIconSliceName(slice);
    m_oneConverterBtn->setHoverIconSliceName(slice);
    m_oneConverterBtn->setDownIconSliceName(slice);
    m_oneConverterBtn->setDisabledIconSliceName(slice);
    const QImage image = UIManager::sliceNamedInMain(slice);
    // Half of the spare width goes before the icon: a slice 35 wide gets (75 - 35) / 2 = 20. The
    // device-independent size keeps a high-density image in the same units as the control.
    m_oneConverterBtn->setIconPadding(image.isNull() ? 0 : (kSwitchWidth - image.deviceIndependentSize().width()) / 2);
    WidgetThemeColors::setTextColor(m_lblConverted, on ? ThemeColor::commonTextColor() : ThemeColor::color_7F7F7F());
    m_lblConverted->update();
}
