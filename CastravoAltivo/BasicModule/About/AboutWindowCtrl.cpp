/*
 * Builds a small window once, with its widgets at fixed coordinates, and then only shows and
 * recolours it. The constructor creates the widgets, fills in texts and link targets, registers
 * for the theme notification and finally calls theme() itself. Later theme changes reach the same
 * theme() through that observer, which stays registered until the destructor removes it. Showing
 * the window changes neither texts nor colours.
 */
#include "BasicModule/About/AboutWindowCtrl.h"

#include "BasicModule/DockProcessSetter/DockProcessSetter.h"
#include "Foundation/CocoaAdditions/WindowCommon.h"
#include "Foundation/CocoaControl/View/QVUrlLabel.h"
#include "Foundation/CocoaControl/Window/CustomTitleBarWindow.h"
#include "Foundation/Common/CommonConstants.h"
#include "Foundation/Common/CommonFunUI.h"
#include "Foundation/Common/InfoPlist.h"
#include "Foundation/ThemeKit/ThemeColor.h"
#include "Foundation/ThemeKit/ThemeKitConstants.h"
#include "Platform/NotificationCenter.h"

#include <QApplication>
#include <QLabel>
#include <QPalette>

namespace {

// The window's strings table; a key it lacks shows itself.
QString text(const char* key)
{
    return InfoPlist::localizedStringForKey(QString::fromLatin1(key), QStringLiteral("AboutWindowCtrl"));
}

// No layout manages these labels: the frame is final, so text wraps inside it and whatever exceeds
// its height is cut off. The size is in pixels, not points.
QLabel* label(QWidget* parent, int size, const QRect& frame, bool bold = false)
{
    auto* field = new QLabel(parent);
    QFont font = QApplication::font();
    font.setPixelSize(size);
    font.setBold(bold);
    field->setFont(font);
    field->setGeometry(frame);
    field->setWordWrap(true);
    field->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return field;
}

// Works on a copy of the widget's palette and writes it back, so the other colour roles keep their
// values.
void paint(QWidget* widget, QPalette::ColorRole role, const ThemeColor& color)
{
    QPalette palette = widget->palette();
    palette.setColor(role, color.color());
    widget->setPalette(palette);
}

} // namespace

AboutWindowCtrl::AboutWindowCtrl(QObject* parent) : QObject(parent), m_window(new CustomTitleBarWindow)
{
    m_window->setWindowTitle(text("About"));
    // The frames below are absolute and chosen for this size. The widest ones end at x = 488 (28 +
    // 460 and 148 + 340), leaving 32 pixels on the right, so a new size needs new frames.
    m_window->resize(520, 330);
    WindowCommon::zoomButtonHidden(m_window, true);
    WindowCommon::miniButtonHidden(m_window, true);
    auto* content = new QWidget;
    // A child widget doesn't fill its own background by default; without this the Window colour
    // set in theme() would not be painted.
    content->setAutoFillBackground(true);
    m_icon = new QLabel(content);
    m_icon->setGeometry(28, 24, 96, 96);
    // An icon that is not square reaches 96 pixels on its longer side only.
    m_icon->setPixmap(QPixmap::fromImage(
        DockProcessSetter::applicationIcon().scaled(96, 96, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    m_brand = label(content, 15, QRect(148, 24, 340, 20));
    m_name = label(content, 28, QRect(148, 44, 340, 38), true);
    m_version = label(content, 12, QRect(148, 86, 340, 18));
    m_company = label(content, 12, QRect(28, 140, 460, 54));
    m_learnMore = label(content, 12, QRect(28, 196, 460, 18));
    m_homePage = new QVUrlLabel(content);
    m_homePage->setGeometry(28, 222, 200, 18);
    m_productPage = new QVUrlLabel(content);
    m_productPage->setGeometry(240, 222, 240, 18);
    m_copyright = label(content, 12, QRect(28, 262, 460, 18));
    // The links don't come from label(), so they get the matching 12 pixel font here.
    for (QVUrlLabel* link : {m_homePage, m_productPage}) {
        QFont font = QApplication::font();
        font.setPixelSize(12);
        link->setFont(font);
    }
    m_window->setContentView(content);

    m_brand->setText(kBrandName);
    m_name->setText(CommonFunUI::bundleForKey(kInfoPlistBundleName).toString());
    m_version->setText(
        QStringLiteral("%1 %2").arg(text("Version:"), CommonFunUI::bundleForKey(kInfoPlistBundleVersion).toString()));
    m_company->setText(text("CFBundleCompanyIntroduction"));
    m_learnMore->setText(text("learnmore"));
    m_homePage->setStringValue(text("Homepage"));
    m_homePage->setUrl(CommonFunUI::bundleForKey(kInfoPlistHomePageURL).toString());
    m_productPage->setStringValue(text("ProductOverview"));
    m_productPage->setUrl(CommonFunUI::bundleForKey(kInfoPlistProductPageURL).toString());
    m_copyright->setText(CommonFunUI::bundleForKey(kInfoPlistCopyright).toString());

    // The callback holds a plain `this`, so the registration must not outlive the object; the
    // destructor ends it.
    NotificationCenter::defaultCenter().addObserver(this, kAppThemeDidChange, [this](const Notification&) { theme(); });
    // The observer hears of later changes only, so the first colours need this call. It must
    // follow the creation of the labels and links, which theme() uses without null checks.
    theme();
}

AboutWindowCtrl::~AboutWindowCtrl()
{
    NotificationCenter::defaultCenter().removeObserver(this);
    // The window was made without a parent and is deleted here. If it has already been destroyed,
    // the QPointer is null and the delete does nothing.
    delete m_window;
}

void AboutWindowCtrl::showWindow()
{
    // show() has no effect on a window that is already visible, so raising and activating are
    // separate steps that bring it back to the front.
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

void AboutWindowCtrl::theme()
{
    if (QWidget* content = m_window ? m_window->contentView() : nullptr) {
        paint(content, QPalette::Window, ThemeColor::windowBackgroundColor());
    }
    for (QLabel* field : {m_brand, m_name, m_version, m_company, m_learnMore, m_copyright}) {
        paint(field, QPalette::WindowText, ThemeColor::commonTextColor());
    }
    for (QVUrlLabel* link : {m_homePage, m_productPage}) {
        link->setNormalForegroundColor(ThemeColor::orangeTextColor());
        link->resetAttributedString();
    }
    if (m_window) {
        m_window->update();
    }
}
