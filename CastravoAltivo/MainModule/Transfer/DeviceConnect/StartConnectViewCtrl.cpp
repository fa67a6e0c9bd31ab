/*
 * Lays out the start page once, from top to bottom, with a running y that carries the title's
 * variable height down to the rows below it. The row for cameras and disks is built with the
 * others but hidden until showUSBCameraSupport is called. Colours and pictures are set in theme,
 * which runs at construction and again on each theme change.
 */
#include "MainModule/Transfer/DeviceConnect/StartConnectViewCtrl.h"

#include "Foundation/Common/CommonFunUI.h"
#include "Foundation/GlobalDefine/GlobalFunction.h"
#include "Foundation/ThemeKit/ThemeKitConstants.h"
#include "Foundation/UIManager/UIManager.h"
#include "MainModule/Transfer/DeviceConnect/ConnectPageStyle.h"
#include "Platform/NotificationCenter.h"

#include <QLabel>
#include <QWidget>

#include <algorithm>

using namespace ConnectPageStyle;

StartConnectViewCtrl::StartConnectViewCtrl(QObject* parent) : QObject(parent)
{
    m_view = new QWidget;
    m_view->setObjectName(QStringLiteral("StartConnectView"));
    m_view->resize(kWidth, kHeight);
    m_picture = makePicture(m_view, QRect(40, 110, 240, 180));
    m_title = makeLabel(m_view, ConnectPageStyle::tr("Connect your device with USB cable"), 24, false,
                        QRect(310, 90, 470, kTitleHeight));
    // As tall as its text needs at this width (two lines in longer languages), and taller in Japanese.
    const int titleHeight = std::max(kTitleHeight, m_title->heightForWidth(m_title->width())) +
                            (CommonFunUI::localLanguage() == QLatin1String("ja") ? kJapaneseExtraHeight : 0);
    m_title->resize(m_title->width(), titleHeight);
    // A title of 40 puts the subtitle at 90 + 40 + 6 = 136. In Japanese the title is at least 60
    // high, so the subtitle starts at 156 or further down.
    int y = 90 + titleHeight + 6;
    m_subtitle = makeLabel(
        m_view, ConnectPageStyle::tr("After the device is connected, you can directly transfer files to the device."),
        14, false, QRect(310, y, 470, 44));
    y += 56;
    m_supported = makeLabel(m_view, ConnectPageStyle::tr("Supported Devices:"), 14, true, QRect(310, y, 470, 22));
    y += 30;
    // Makes one icon and text pair through the reference arguments, then moves y on by 32, so the
    // rows stand in the order of the calls. The text is 20 high and starts 2 lower, which centres
    // it on the 24 high icon.
    const auto line = [this, &y](QLabel*& icon, QLabel*& text, const char* words) {
        icon = makePicture(m_view, QRect(310, y, 24, 24));
        text = makeLabel(m_view, ConnectPageStyle::tr(words), 12, false, QRect(342, y + 2, 438, 20));
        y += 32;
    };
    line(m_iosIcon, m_iosLine, "iPhone, iPad, iPod Touch with iOS 5 or later.");
    line(m_androidIcon, m_androidLine, "Devices with Android 2.2 or later.");
    line(m_cameraIcon, m_cameraLine, "Camcorder,Flash disk,Removeable Hard Disk.");
    // This row is the last one, so hiding it leaves no gap between the others.
    m_cameraIcon->hide();
    m_cameraLine->hide();
    theme();
    // The handler captures a raw this; the destructor removes it before the labels it recolours
    // are deleted.
    NotificationCenter::defaultCenter().addObserver(this, kAppThemeDidChange, [this](const Notification&) {
        QMetaObject::invokeMethod(this, [this] { theme(); });
    });
}

StartConnectViewCtrl::~StartConnectViewCtrl()
{
    NotificationCenter::defaultCenter().removeObserver(this);
    delete m_view.data();
}

// This class has no call that hides the row again, so it stays for the life of the page.
void StartConnectViewCtrl::showUSBCameraSupport()
{
    m_cameraIcon->show();
    m_cameraLine->show();
}

void StartConnectViewCtrl::theme()
{
    // The camera line is coloured even while hidden, so it has the right colour when it is shown
    // later.
    for (QLabel* label : {m_title, m_supported, m_iosLine, m_androidLine, m_cameraLine}) {
        setTextColor(label, ThemeColor::commonTextColor());
    }
    setTextColor(m_subtitle, ThemeColor::connectText_Color());
    setPicture(m_picture, imageNamed(QStringLiteral("DeviceStartup")));
    setPicture(m_iosIcon, UIManager::sliceNamedInMain(QStringLiteral("Slice-picture-135_")));
    setPicture(m_androidIcon, UIManager::sliceNamedInMain(QStringLiteral("Slice-picture-137_")));
    setPicture(m_cameraIcon, UIManager::sliceNamedInMain(QStringLiteral("Slice-picture-143_")));
}
