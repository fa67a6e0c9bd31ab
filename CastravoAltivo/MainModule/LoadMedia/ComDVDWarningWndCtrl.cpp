/*
 * Lays out a fixed-size notice and runs it modally. OK, Escape and the close box all go through
 * pressOK, so runModal has the same result whichever way the user ends it. The state of the check
 * box is neither read nor stored here; it stays available through chkbDontShow() after the run.
 */
#include "MainModule/LoadMedia/ComDVDWarningWndCtrl.h"

#include "Foundation/CocoaControl/Control/MGCheckButton.h"
#include "Foundation/CocoaControl/Control/MGHoverButton.h"
#include "Foundation/CocoaControl/View/BackgroundView.h"
#include "Foundation/ThemeKit/ThemeColor.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>

namespace {
QString localized(const char* text)
{
    return QCoreApplication::translate("Localizable", text);
}
} // namespace

ComDVDWarningWndCtrl::ComDVDWarningWndCtrl(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("CommercialDVDNoticeWnd"));
    setFixedSize(kWidth, kHeight);
    // Created first, because later siblings are stacked above it; created last it would cover the
    // text and buttons.
    auto* background = new BackgroundView(this);
    background->setGeometry(rect());
    background->setBackgroundColor(ThemeColor::windowBackgroundColor());

    m_lblMsg = new QLabel(this);
    m_lblMsg->setGeometry(24, 22, kWidth - 48, 90);
    m_lblMsg->setWordWrap(true);
    m_lblMsg->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_lblMsg->setText(localized("The content obtained by you with this software shall only be used for personal "
                                "purposes instead of commercial purposes, nor shall it be shared with your family "
                                "members or friends or otherwise redistributed."));
    QPalette palette = m_lblMsg->palette();
    palette.setColor(QPalette::WindowText, ThemeColor::commonTextColor().color());
    m_lblMsg->setPalette(palette);
    QFont font = m_lblMsg->font();
    font.setPixelSize(13);
    m_lblMsg->setFont(font);

    m_chkbDontShow = new MGCheckButton(this);
    m_chkbDontShow->setCheckBoxStyle(MGCheckBoxStyleCheckBox);
    m_chkbDontShow->setTitle(localized("Don't show again"));
    m_chkbDontShow->setTextColor(ThemeColor::color_E1E1E1());
    m_chkbDontShow->setGeometry(24, kHeight - 46, 200, 22);

    m_btnOK = new MGHoverButton(this);
    m_btnOK->setButtonDisplayType(3);
    m_btnOK->setText(localized("OK"));
    // Box and button share a centre line: 144 + 11 and 142 + 13 both give 155.
    m_btnOK->setGeometry(kWidth - 24 - 90, kHeight - 48, 90, 26);
    connect(m_btnOK, &QAbstractButton::clicked, this, &ComDVDWarningWndCtrl::pressOK);
}

int ComDVDWarningWndCtrl::runModal(QWidget* parent)
{
    if (parent) {
        const QRect frame = parent->frameGeometry();
        // A parent frame 1000 wide at x 100 puts the notice, 460 wide, at 100 + 270 = 370.
        move(frame.x() + (frame.width() - width()) / 2, frame.y() + (frame.height() - height()) / 2);
    }
    return exec();
}

void ComDVDWarningWndCtrl::pressOK()
{
    // Hides the dialog and ends the exec() in runModal, which then returns 1.
    done(1);
}

// Replaces QDialog's own handling, so that the close box gives 1 like the button.
void ComDVDWarningWndCtrl::closeEvent(QCloseEvent* event)
{
    pressOK();
    event->accept();
}

// QDialog calls this for the Escape key; without the override the result would be 0.
void ComDVDWarningWndCtrl::reject()
{
    pressOK();
}
