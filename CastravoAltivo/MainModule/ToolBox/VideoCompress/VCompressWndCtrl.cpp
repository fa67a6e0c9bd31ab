/*
 * Runs a modal dialog in which a settings controller edits a parameter dictionary, and hands back
 * the result. The caller's order matters: setCompressParam(), then runModalWithMediaItem(), then
 * compressParam() once the run has returned 1. The dialog keeps no copy of the dictionary and only
 * passes it to and from the settings controller. OK ends the run with 1, while Escape, the close
 * box and clickBtnCancel() end it with 0.
 */
#include "MainModule/ToolBox/VideoCompress/VCompressWndCtrl.h"

#include "Foundation/CocoaAdditions/ApplicationAppMainWindow.h"
#include "Foundation/CocoaAdditions/WindowCommon.h"
#include "Foundation/CocoaControl/Control/MGHoverButton.h"
#include "Foundation/CocoaControl/View/BackgroundView.h"
#include "Foundation/ThemeKit/ThemeColor.h"
#include "MainModule/ToolBox/VideoCompress/VCompressSettingViewCtrl.h"
#include "MainModule/ToolBox/VideoCompress/VCompressWindowFrame.h"

#include <QCloseEvent>
#include <QCoreApplication>

namespace {
QString localized(const char* text)
{
    return QCoreApplication::translate("Localizable", text);
}
} // namespace

VCompressWndCtrl::VCompressWndCtrl(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_settingViewCtrl(new VCompressSettingViewCtrl(VCompressSettingViewCtrl::StyleOutputSizeDialog, this))
{
    setObjectName(QStringLiteral("VCompressWnd"));
    m_settingViewCtrl->setDelegate(this);
    constexpr int contentHeight = 150;
    const VCompressWindowFrame frame =
        buildVCompressWindowFrame(this, localized("Your preferred output size"), kWidth, contentHeight, kBottomHeight);
    m_contentBox = frame.contentBox;
    m_bottomBox = frame.bottomBox;

    m_btnReset = new MGHoverButton(m_bottomBox);
    // Both buttons are placed from the right edge: with kWidth 600, Reset starts at 600 - 24 - 90
    // - 12 - 90 = 384 and OK at 486, which leaves a gap of 12 and a margin of 24.
    m_btnReset->setGeometry(kWidth - 24 - 90 - 12 - 90, 15, 90, 26);
    m_btnReset->setText(localized("Reset"));
    m_btnReset->setButtonDisplayType(MGHoverButtonDisplayTypeSettings);
    m_btnOK = new MGHoverButton(m_bottomBox);
    m_btnOK->setGeometry(kWidth - 24 - 90, 15, 90, 26);
    m_btnOK->setText(localized("OK"));
    m_btnOK->setButtonDisplayType(MGHoverButtonDisplayTypeDialog);
    connect(m_btnReset, &QAbstractButton::clicked, this, &VCompressWndCtrl::clickBtnReset);
    connect(m_btnOK, &QAbstractButton::clicked, this, &VCompressWndCtrl::clickBtnOk);
}

VCompressWndCtrl::~VCompressWndCtrl()
{
    // The controller is a child of this dialog and is destroyed after this destructor body, so it
    // must not keep a delegate pointer to an object already partly gone.
    m_settingViewCtrl->setDelegate(nullptr);
}

void VCompressWndCtrl::setCompressParam(const QVariantMap& param)
{
    m_settingViewCtrl->setCompressParam(param);
}

QVariantMap VCompressWndCtrl::compressParam() const
{
    return m_settingViewCtrl->compressParam();
}

int VCompressWndCtrl::runModalWithMediaItem(const std::shared_ptr<IM_MediaItem>& item)
{
    prepareWithMediaItem(item);
    QWidget* main = ApplicationAppMainWindow::applicationMainWindow();
    // Without a main window an empty rectangle is passed.
    WindowCommon::moveWindowToCenter(this, main ? main->frameGeometry() : QRect());
    return exec();
}

void VCompressWndCtrl::prepareWithMediaItem(const std::shared_ptr<IM_MediaItem>& item)
{
    setMediaItem(item);
    // The dictionary came first, so the view builds its controls from it as it loads.
    m_settingViewCtrl->setMediaItem(item);
    QWidget* view = m_settingViewCtrl->view();
    // A later call finds the view already in place and leaves its position alone. setParent()
    // hides a widget, hence the show().
    if (view->parent() != m_contentBox) {
        view->setParent(m_contentBox);
        view->move(18, 0);
        view->resize(view->width(), m_contentBox->height());
        view->show();
    }
}

void VCompressWndCtrl::clickBtnReset()
{
    m_settingViewCtrl->resetAll();
}

void VCompressWndCtrl::clickBtnOk()
{
    // A size typed and not yet confirmed counts.
    m_settingViewCtrl->commitEditing();
    done(1);
}

void VCompressWndCtrl::clickBtnCancel()
{
    done(0);
}

void VCompressWndCtrl::reject()
{
    clickBtnCancel();
}

void VCompressWndCtrl::closeEvent(QCloseEvent* event)
{
    clickBtnCancel();
    event->accept();
}
