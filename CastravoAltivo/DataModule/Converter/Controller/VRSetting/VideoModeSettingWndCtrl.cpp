/*
 * Wraps the chooser's view in a fixed-size modal dialog and relays mode and projection between the
 * caller and the view controller. Values set before loading wait in m_mode and m_projection;
 * loadWindow() hands them over, and from then on the controller's values are the ones read back.
 * runModal() returns once windowShouldClose() has ended the dialog.
 */
#include "DataModule/Converter/Controller/VRSetting/VideoModeSettingWndCtrl.h"

#include "BasicModule/FormatSelector/EncodeSetting/QuestionMaskWndCtl.h"
#include "DataModule/Converter/Controller/VRSetting/VideoModeSettingViewController.h"
#include "Foundation/CocoaAdditions/WindowCommon.h"
#include "Foundation/CocoaControl/Window/ModalRunDialog.h"
#include "Foundation/ThemeKit/ThemeColor.h"
#include "Foundation/ThemeKit/WidgetThemeColors.h"
#include "Platform/Geometry.h"

#include <QWidget>

VideoModeSettingWndCtrl::VideoModeSettingWndCtrl(int32_t style, QObject* parent) : QObject(parent), m_style(style) {}

VideoModeSettingWndCtrl::~VideoModeSettingWndCtrl()
{
    // The view goes with its controller, before the window that holds it.
    m_viewController.reset();
    m_window.reset();
}

void VideoModeSettingWndCtrl::setVideoMode(int32_t mode)
{
    m_mode = mode;
    if (m_viewController) {
        m_viewController->setMode(mode);
    }
}

void VideoModeSettingWndCtrl::setProjection(int32_t projection)
{
    m_projection = projection;
    if (m_viewController) {
        m_viewController->setProjection(projection);
    }
}

int32_t VideoModeSettingWndCtrl::videoMode() const
{
    // The user's picks reach only the controller, so m_mode may lag behind: after setVideoMode(1)
    // and a click on mode 4 it still holds 1, while this answers 4.
    return m_viewController ? m_viewController->mode() : m_mode;
}

int32_t VideoModeSettingWndCtrl::projection() const
{
    return m_viewController ? m_viewController->projection() : m_projection;
}

QDialog* VideoModeSettingWndCtrl::window()
{
    if (!m_window) {
        loadWindow();
    }
    return m_window.get();
}

void VideoModeSettingWndCtrl::loadWindow()
{
    m_window = std::make_unique<ModalRunDialog>(kModalAbort);
    m_window->setWindowTitle(QString());
    WindowCommon::zoomButtonHidden(m_window.get(), true);
    WindowCommon::miniButtonHidden(m_window.get(), true);
    WidgetThemeColors::setBackgroundColor(m_window.get(), ThemeColor::windowBackgroundColor());
    m_window->onCloseBox = [this] { windowShouldClose(); };
    // Escape is no close box here: closing confirms the choice.
    m_window->onEscape = [] {};

    m_viewController = std::make_unique<VideoModeSettingViewController>(m_style);
    m_viewController->setMode(m_mode);
    m_viewController->setProjection(m_projection);
    // Set after the values but before view(), so the delegate hears the starting mode once, when
    // the view loads, and not also from setMode(). A delegate given to this class later is not
    // passed on.
    m_viewController->setDelegate(m_delegate.data());

    QWidget* view = m_viewController->view();
    // 316 + 15 = 331 high, with the view placed at y 15.
    const QSize size(view->width(), view->height() + kExtraWindowHeight);
    m_window->setFixedSize(size);
    // At the window's origin in bottom-left terms, so the extra height lies above the view.
    view->setParent(m_window.get());
    view->setGeometry(Geometry::flipped(QRectF(QPointF(0, 0), QSizeF(view->size())), size.height()).toRect());
    view->show();
}

int VideoModeSettingWndCtrl::runModal(QWidget* parent)
{
    QDialog* dialog = window();
    QuestionMaskWndCtl::placeBelowParentTop(dialog, parent ? parent->window() : nullptr);
    return dialog->exec();
}

bool VideoModeSettingWndCtrl::windowShouldClose()
{
    if (m_window) {
        // exec() returns the code given to done(), here -1001, which differs from QDialog's
        // Accepted (1) and Rejected (0).
        m_window->done(kModalAbort);
        m_window->hide();
    }
    return true;
}
