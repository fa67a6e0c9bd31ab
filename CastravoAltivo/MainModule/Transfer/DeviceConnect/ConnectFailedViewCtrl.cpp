/*
 * Builds and recolours the page shown after a failed connection. Each switch deletes the old
 * variant's widgets and builds new ones from a small table of picture, text and button, then
 * theme() fills in the colours and the picture. The outer view and container stay the same, so a
 * host can keep the view while variants change. A button click goes to the delegate, if one is
 * set, and a theme change repeats the colouring step on the widgets then shown.
 */
#include "MainModule/Transfer/DeviceConnect/ConnectFailedViewCtrl.h"

#include "Foundation/CocoaControl/Control/MGHoverButton.h"
#include "Foundation/CocoaControl/View/QVUrlLabel.h"
#include "Foundation/Common/CommonFunUI.h"
#include "Foundation/GlobalDefine/GlobalFunction.h"
#include "Foundation/ThemeKit/ThemeKitConstants.h"
#include "MainModule/Transfer/DeviceConnect/ConnectFailedDelegate.h"
#include "MainModule/Transfer/DeviceConnect/ConnectPageStyle.h"
#include "Platform/NotificationCenter.h"

#include <QLabel>
#include <QWidget>

#include <algorithm>

using namespace ConnectPageStyle;

namespace {

struct VariantLook {
    const char* picture;
    const char* text;
    const char* button; // null: none
};

// The texts are keys for tr(), not final wording. Generic has no case of its own and takes the
// default entry, whose text becomes the large title.
VariantLook lookFor(int type)
{
    switch (type) {
    case ConnectFailedViewCtrl::AndroidAuthorization:
        return {"AndroidDebug",
                "Computer must be authorized before connecting to device. It has not been authorized yet.",
                "Reconnect"};
    case ConnectFailedViewCtrl::Asleep:
        return {"AndroidSleep", "Your device is asleep. Re-plug your device and try again.", nullptr};
    case ConnectFailedViewCtrl::IOSPasscode:
        return {"iOSPasscode", "Enter your passcode on your iOS device.", "Next"};
    case ConnectFailedViewCtrl::IOSTrust:
        return {"iOSTrust", "Choose TRUST on your iDevice if there is a popup.", "Next"};
    default:
        return {"DeviceStartup", "Connection to your device failed!", "Retry"};
    }
}

QString bundleName()
{
    return CommonFunUI::bundleForKey(QStringLiteral("CFBundleName")).toString();
}

} // namespace

ConnectFailedViewCtrl::ConnectFailedViewCtrl(QObject* parent) : QObject(parent)
{
    m_view = new QWidget;
    m_view->setObjectName(QStringLiteral("ConnectFailedView"));
    m_view->resize(kWidth, kHeight);
    m_container = new QWidget(m_view);
    m_container->setGeometry(0, 0, kWidth, kHeight);
    swithViewWithType(Generic);
    NotificationCenter::defaultCenter().addObserver(this, kAppThemeDidChange, [this](const Notification&) {
        // invokeMethod() runs theme() at once on this object's thread and queues it there if the
        // notification arrives on another one, so widgets are not touched from outside.
        QMetaObject::invokeMethod(this, [this] { theme(); });
    });
}

ConnectFailedViewCtrl::~ConnectFailedViewCtrl()
{
    // The observer's lambda holds a plain this, so it is removed first. A host may already have
    // deleted the view with its own widgets; the QPointer is then null and the delete does
    // nothing.
    NotificationCenter::defaultCenter().removeObserver(this);
    delete m_view.data();
}

void ConnectFailedViewCtrl::swithViewWithType(int type)
{
    if (type < AndroidAuthorization || type > IOSTrust) {
        type = Generic;
    }
    // m_picture, m_tip and m_button point into the old variant and dangle after this delete until
    // makeVariant() has set all three again. theme() must come after that, as it reads m_picture.
    delete m_variantView;
    m_variant = type;
    m_variantView = makeVariant(type);
    m_container->resize(m_variantView->size());
    m_variantView->show();
    theme();
}

QWidget* ConnectFailedViewCtrl::makeVariant(int type)
{
    const VariantLook look = lookFor(type);
    auto* view = new QWidget(m_container);
    view->resize(kWidth, kHeight);
    m_picture = makePicture(view, QRect(40, 60, 240, 180));
    // theme() loads the picture by this name, so a theme change can load it again without knowing
    // the variant.
    m_picture->setProperty("pictureName", QString::fromLatin1(look.picture));
    int buttonY = 200;
    if (type == Generic) {
        m_tip = makeLabel(view, ConnectPageStyle::tr(look.text), 24, false, QRect(310, 30, 470, 40));
        // A translated title can need more height, so it is measured at width 470 and the rows
        // below start from its real bottom. At 40 high and y 30, bottom() is 69: the first row is
        // at 81, the links at 153 and 177, the last row at 201 and the button at 237.
        m_tip->resize(470, std::max(40, m_tip->heightForWidth(470)));
        const QString lines[] = {
            ConnectPageStyle::tr("1. Re-plug your device and try again."),
            ConnectPageStyle::tr("2. Try another USB cable or USB port."),
            ConnectPageStyle::tr("3. Restart %@.").replace(QLatin1String("%@"), bundleName()),
        };
        int y = m_tip->geometry().bottom() + 12;
        for (const QString& line : lines) {
            makeLabel(view, line, 12, false, QRect(310, y, 470, 20))->setObjectName(QStringLiteral("failureLine"));
            y += 24;
        }
        const auto link = [view, &y](const char* text, const char* key) {
            auto* label = new QVUrlLabel(view);
            QFont font = label->font();
            font.setPointSize(12);
            label->setFont(font);
            label->setGeometry(310, y, 470, 20);
            label->setStringValue(ConnectPageStyle::tr(text));
            label->setUrl(CommonFunUI::mainBundleInfoForKey(QString::fromLatin1(key)).toString());
            y += 24;
        };
        link("4. FAQs.", "CustomerServiceURL");
        link("5. Contact our Support Center.", "SupportURL");
        makeLabel(view, ConnectPageStyle::tr("6.You can feedback the log to us."), 12, false, QRect(310, y, 470, 20))
            ->setObjectName(QStringLiteral("failureLine"));
        buttonY = y + 36;
    } else {
        m_tip = makeLabel(view, ConnectPageStyle::tr(look.text), 16, false, QRect(310, 80, 450, 80));
    }
    m_button = nullptr;
    if (look.button) {
        m_button = new MGHoverButton(view);
        m_button->setButtonDisplayType(MGHoverButtonDisplayTypeDialog);
        m_button->setText(ConnectPageStyle::tr(look.button));
        m_button->setGeometry(310, buttonY, 120, 30);
        connect(m_button, &QAbstractButton::clicked, this, &ConnectFailedViewCtrl::clickReconnect);
    }
    return view;
}

void ConnectFailedViewCtrl::clickReconnect()
{
    if (m_delegate) {
        m_delegate->reconnectDevice();
    }
}

void ConnectFailedViewCtrl::clickSwitch()
{
    if (m_delegate) {
        m_delegate->switchDevice();
    }
}

void ConnectFailedViewCtrl::theme()
{
    if (!m_variantView) {
        return;
    }
    // Links are matched by the QLabel search as well and are skipped here, since they get their
    // own colour below.
    for (QLabel* label : m_variantView->findChildren<QLabel*>()) {
        if (!qobject_cast<QVUrlLabel*>(label)) {
            setTextColor(label, ThemeColor::commonTextColor());
        }
    }
    for (QVUrlLabel* link : m_variantView->findChildren<QVUrlLabel*>()) {
        link->setNormalForegroundColor(ThemeColor::orangeTextColor());
        link->resetAttributedString();
    }
    setPicture(m_picture, imageNamed(m_picture->property("pictureName").toString()));
}
