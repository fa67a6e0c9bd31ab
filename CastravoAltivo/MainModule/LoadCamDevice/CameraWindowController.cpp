#include "MainModule/LoadCamDevice/CameraWindowController.h"

#include "Foundation/CocoaControl/Control/MGHoverButton.h"
#include "Foundation/CocoaControl/Control/MGProgressIndicator.h"
#include "Foundation/CocoaControl/View/BackgroundView.h"
#include "Foundation/ThemeKit/ThemeColor.h"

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
    delete m_window;
}

void CameraWindowController::setHiddenCancel()
{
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
        m_window = new QDialog(nullptr, Qt::Sheet | Qt::FramelessWindowHint);
        m_window->setObjectName(QStringLiteral("CameraLoaderWnd"));
        m_window->setWindowModality(Qt::WindowModal);
        m_window->setFixedSize(kWidth, kHeight);
        auto* background = new BackgroundView(m_window);
        background->setGeometry(0, 0, kWidth, kHeight);
        background->setBackgroundColor(ThemeColor::tableViewcommon_Color());
        m_message = new QLabel(m_window);
        m_message->setGeometry(20, 22, kWidth - 40, 20);
        QPalette palette = m_message->palette();
        palette.setColor(QPalette::WindowText, ThemeColor::commonTextColor().color());
        m_message->setPalette(palette);
        m_progress = new MGProgressIndicator(m_window);
        m_progress->setGeometry(20, 60, kWidth - 40, 10);
        m_cancel = new MGHoverButton(m_window);
        m_cancel->setGeometry(kWidth - 20 - 90, kHeight - 14 - 26, 90, 26);
        connect(m_cancel, &QAbstractButton::clicked, this, &CameraWindowController::cancelLoadCamraVideo);
        windowDidLoad();
    }
    return m_window;
}

void CameraWindowController::windowDidLoad()
{
    m_message->setText(localized("Load Camcorder Files..."));
    m_cancel->setText(localized("Cancel"));
    m_cancel->setButtonDisplayType(MGHoverButtonDisplayTypeDialog);
    m_cancel->setHidden(m_isHiddenCancle);
    m_progress->startAnimation();
    if (m_isHiddenCancle) {
        // Origin and width stay; the button row goes.
        m_window->setFixedSize(m_window->width(), kHeightWithoutCancel);
    }
}

void CameraWindowController::runModalWindow(QWidget* parent)
{
    QDialog* sheet = window();
    if (parent && sheet->parentWidget() != parent) {
        sheet->setParent(parent, sheet->windowFlags());
    }
    sheet->setWindowModality(Qt::WindowModal);
    sheet->open();
    sheet->raise();
    sheet->activateWindow();
}

bool CameraWindowController::isVisible() const
{
    return m_window && m_window->isVisible();
}

bool CameraWindowController::isSheet() const
{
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
    if (m_delegate) {
        m_delegate->notifyCancelLoadCameraVideo();
    }
    endSheet();
}
