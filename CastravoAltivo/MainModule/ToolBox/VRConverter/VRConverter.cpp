/*
 * Hosts the VR converter in a modal window built on demand. show() gets the window from
 * ensureWindow(), which puts a new page into it, and blocks in runModal() until it closes. A close
 * passes windowShouldClose() first, then windowWillClose(), which stops the page's task and clears
 * m_window.
 */
#include "MainModule/ToolBox/VRConverter/VRConverter.h"

#include "BasicModule/MessageBox/MGMessageBox.h"
#include "Foundation/CocoaAdditions/ApplicationAppMainWindow.h"
#include "Foundation/CocoaAdditions/WindowCommon.h"
#include "Foundation/ThemeKit/ThemeColor.h"
#include "MainModule/ToolBox/NSWindowEx.h"
#include "MainModule/ToolBox/VRConverter/VRConvertionViewCtrl.h"

#include <QCoreApplication>

namespace {

QString localized(const char* text)
{
    return QCoreApplication::translate("Localizable", text);
}

} // namespace

VRConverter::VRConverter(QObject* parent) : QObject(parent) {}

VRConverter::~VRConverter()
{
    // The window has no parent, so it is deleted here; m_window is null once it has closed, and
    // deleting null does nothing.
    delete m_window;
}

VRConvertionViewCtrl* VRConverter::viewCtrl() const
{
    return m_window ? qobject_cast<VRConvertionViewCtrl*>(m_window->viewController()) : nullptr;
}

NSWindowEx* VRConverter::ensureWindow()
{
    if (m_window) {
        return m_window;
    }
    auto* window = new NSWindowEx(true);
    m_window = window;
    window->setObjectName(QStringLiteral("VRConverterWindow"));
    window->setWindowTitle(localized("VR Converter"));
    window->setAttribute(Qt::WA_DeleteOnClose);
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, ThemeColor::backgroundColor().color());
    window->setPalette(palette);
    auto* ctrl = new VRConvertionViewCtrl;
    // The window takes over both the page and its view, so deleting the window ends them too.
    window->setViewController(ctrl, ctrl->view());
    window->setWindowShouldClose([this] { return windowShouldClose(); });
    connect(window, &NSWindowEx::windowWillClose, this, &VRConverter::windowWillClose);
    WindowCommon::zoomButtonHidden(window, true);
    WindowCommon::miniButtonHidden(window, true);
    QWidget* main = ApplicationAppMainWindow::applicationMainWindow();
    WindowCommon::moveWindowToCenter(window, main ? main->frameGeometry() : QRect());
    return window;
}

void VRConverter::show()
{
    ensureWindow()->runModal();
}

bool VRConverter::windowShouldClose()
{
    VRConvertionViewCtrl* ctrl = viewCtrl();
    if (!ctrl || ctrl->statu() != 3) {
        return true;
    }
    // The conversion rests while the question is open. resume() runs for either answer, and stop()
    // then cancels a task that is no longer paused.
    ctrl->pause();
    const int answer = MGMessageBox::questionTitleDefaultButton(
        localized("Are you sure you want to cancel converting?"), QString(), localized("Cancel"), localized("No"),
        QImage(), m_window->frameGeometry());
    ctrl->resume();
    // Only answer 1, Cancel, lets the window go; any other keeps it open.
    if (answer == 1) {
        ctrl->stop();
        return true;
    }
    return false;
}

void VRConverter::windowWillClose()
{
    if (VRConvertionViewCtrl* ctrl = viewCtrl()) {
        ctrl->stop();
    }
    // The window deletes itself once closed; the next show builds a new one.
    m_window = nullptr;
}

NSWindowEx* VRConverter::window() const
{
    return m_window;
}
