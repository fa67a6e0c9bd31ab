/*
 * Builds a progress sheet the first time it is needed and ends it on request or when the user
 * cancels. window() creates the dialog, takes its label, indicator and button, and finishes in
 * windowDidLoad(), which starts the indicator. Cancel tells the delegate and then goes through
 * endSheet(). The part pointers are raw and go with the window, so m_window, a QPointer that turns
 * null when the dialog is destroyed, is tested before they are used.
 */
#include "MainModule/LoadCamDevice/CameraWindowController.h"

#include "Foundation/CocoaAdditions/WindowCommon.h"
#include "Foundation/CocoaControl/Control/MGHoverButton.h"
#include "Foundation/CocoaControl/Control/MGProgressIndicator.h"
#include "Foundation/CocoaControl/Window/ProgressSheet.h"

#include <QCoreApplication>
#include <QDialog>
#include <QLabel>

namespace {

QString localized(const char* text)
{
    return QCoreApplication::translate("CameraWindowController", text);
}

} // namespace

CameraWindowController::CameraWindowController() = default;

CameraWindowController::~CameraWindowController()
{
    // The window may have gone with the parent it was a sheet of, taking its parts along.
    if (m_window) {
        m_progress->stopAnimation();
    }
    // Deleting a null pointer does nothing, so a window already gone needs no test here.
    delete m_window;
}

void CameraWindowController::setHiddenCancel()
{
    // Stored in either case, so that windowDidLoad() can apply it to a window built later.
    m_isHiddenCancle = true;
    if (m_window) {
        // Built already: change it now.
        m_cancel->hide();
        m_window->setFixedSize(m_window->width(), kHeightWithoutCancel);
    }
}

QDialog* CameraWindowController::window()
{
    if (!m_window) {
        const ProgressSheet sheet =
            makeProgressSheet(QSize(kWidth, kHeight), QStringLiteral("CameraLoaderWnd"), localized("Cancel"));
        m_window = sheet.window;
        m_message = progressSheetLabel(m_window, 22, 20);
        m_progress = sheet.progress;
        m_cancel = sheet.cancel;
        connect(m_cancel, &QAbstractButton::clicked, this, &CameraWindowController::cancelLoadCamraVideo);
        windowDidLoad();
    }
    return m_window;
}

void CameraWindowController::windowDidLoad()
{
    m_message->setText(localized("Load Camcorder Files..."));
    m_cancel->setHidden(m_isHiddenCancle);
    m_progress->startAnimation();
    if (m_isHiddenCancle) {
        // Origin and width stay; the button row goes.
        m_window->setFixedSize(m_window->width(), kHeightWithoutCancel);
    }
}

void CameraWindowController::runModalWindow(QWidget* parent)
{
    WindowCommon::beginSheet(window(), parent);
}

bool CameraWindowController::isVisible() const
{
    return m_window && m_window->isVisible();
}

bool CameraWindowController::isSheet() const
{
    // A window shown without a parent counts as visible but not as a sheet.
    return isVisible() && m_window->parentWidget() != nullptr;
}

void CameraWindowController::endSheet()
{
    if (m_window) {
        m_progress->stopAnimation();
        m_window->done(QDialog::Rejected);
        m_window->close();
    }
}

void CameraWindowController::cancelLoadCamraVideo()
{
    // The delegate, which may be null, hears of the cancel before the sheet is ended.
    if (m_delegate) {
        m_delegate->notifyCancelLoadCameraVideo();
    }
    endSheet();
}
