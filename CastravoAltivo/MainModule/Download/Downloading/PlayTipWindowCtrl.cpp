/*
 * Builds a small fixed-size window with a text, a check box and the buttons Cancel and Play. Each
 * button first ends the dialog with its code, 0 or 1, and hides it, and only then tells the
 * delegate if one is set.
 */
#include "MainModule/Download/Downloading/PlayTipWindowCtrl.h"

#include "Foundation/CocoaControl/Control/MGCheckButton.h"
#include "Foundation/CocoaControl/Control/MGHoverButton.h"
#include "Foundation/CocoaControl/Window/ModalRunDialog.h"

#include <QCoreApplication>
#include <QLabel>

// The text label and the check box get no caption here; the owner sets them through the accessors.
PlayTipWindowCtrl::PlayTipWindowCtrl(QObject* parent) : QObject(parent)
{
    m_window = new ModalRunDialog(0);
    m_window->setObjectName(QStringLiteral("PlayTipWindowCtrl"));
    m_window->setFixedSize(400, 140);
    m_lblTip = new QLabel(m_window);
    m_lblTip->setTextFormat(Qt::PlainText);
    m_lblTip->setGeometry(20, 20, 360, 40);
    m_checkBtn = new MGCheckButton(m_window);
    m_checkBtn->setGeometry(20, 70, 200, 20);
    auto* cancel = new MGHoverButton(m_window);
    auto* play = new MGHoverButton(m_window);
    cancel->setButtonDisplayType(MGHoverButtonDisplayTypeDialog);
    play->setButtonDisplayType(MGHoverButtonDisplayTypeDialog);
    cancel->setGeometry(190, 100, 90, 26);
    play->setGeometry(290, 100, 90, 26);
    cancel->setText(QCoreApplication::translate("Localizable", "Cancel"));
    play->setText(QCoreApplication::translate("Localizable", "Play"));
    m_cancelBtn = cancel;
    m_playBtn = play;
    connect(m_cancelBtn, &QAbstractButton::clicked, this, &PlayTipWindowCtrl::cancelOpration);
    connect(m_playBtn, &QAbstractButton::clicked, this, &PlayTipWindowCtrl::playOpration);
}

// The window has no Qt parent to free it, so it is deleted here along with its child widgets.
PlayTipWindowCtrl::~PlayTipWindowCtrl()
{
    delete m_window.data();
}

// The delegate is called last, when the modal run has already been told to end; the window it
// receives still exists.
void PlayTipWindowCtrl::cancelOpration()
{
    m_window->done(0);
    m_window->hide();
    if (m_delegate) {
        m_delegate->cancelWillEndPlay(m_window);
    }
}

void PlayTipWindowCtrl::playOpration()
{
    m_window->done(1);
    m_window->hide();
    if (m_delegate) {
        m_delegate->resumeWillPlay(m_window);
    }
}
