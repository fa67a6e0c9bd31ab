/*
 * Builds a fixed-size modal dialog around one link field and runs it until a link is accepted or
 * the window closes. The constructor lays out the widgets with the tip hidden, and showModal()
 * blocks in the dialog's loop. clickDownload() either ends that loop with 1 or shows the tip and
 * leaves it running. The caller reads getURL() after the run, while this object still lives,
 * because the field goes with the window.
 */
#include "MainModule/Download/PasteURLWndCtrl.h"

#include "Foundation/CocoaAdditions/StringURL.h"
#include "Foundation/CocoaControl/Control/MGHoverButton.h"
#include "Foundation/CocoaControl/Window/ModalRunDialog.h"
#include "Foundation/Common/CommonFunUI.h"
#include "Foundation/ThemeKit/ThemeColor.h"
#include "Foundation/ThemeKit/WidgetThemeColors.h"
#include "MainModule/Download/BatchURLWndCtrl.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>

namespace {

QString localized(const char* text)
{
    return QCoreApplication::translate("Localizable", text);
}

constexpr int kWidth = 520;
constexpr int kHeight = 170;
constexpr int kMargin = 20;

} // namespace

PasteURLWndCtrl::PasteURLWndCtrl(QObject* parent) : QObject(parent)
{
    m_window = new ModalRunDialog(0);
    ModalRunDialog* window = m_window.data();
    window->setUpSmallWindow(QStringLiteral("PasteURLWnd"), localized("Paste URL"), QSize(kWidth, kHeight));

    m_lblCopyURL = new QLabel(localized("Copy and paste URL:"), window);
    m_lblCopyURL->setGeometry(kMargin, 14, kWidth - 2 * kMargin, 22);
    WidgetThemeColors::setTextColor(m_lblCopyURL, ThemeColor::commonTextColor());

    m_txtURL = new QLineEdit(window);
    m_txtURL->setGeometry(kMargin, 42, kWidth - 2 * kMargin, 28);
    m_txtURL->setPlaceholderText(QString());

    m_txtTip = new QWidget(window);
    // The width leaves 130 for the button: 520 - 40 - 130 = 350, so the tip ends at x 370 and the
    // button begins at 380.
    m_txtTip->setGeometry(kMargin, 76, kWidth - 2 * kMargin - 130, 40);
    m_lblInvalidURL = new QLabel(BatchURLWndCtrl::invalidURLText(), m_txtTip);
    m_lblInvalidURL->setTextFormat(Qt::PlainText);
    m_lblInvalidURL->setWordWrap(true);
    m_lblInvalidURL->setGeometry(0, 0, m_txtTip->width(), m_txtTip->height());
    WidgetThemeColors::setTextColor(m_lblInvalidURL, ThemeColor::orangeTextColor());
    m_txtTip->hide();

    m_btnDownload = new MGHoverButton(window);
    m_btnDownload->setButtonDisplayType(MGHoverButtonDisplayTypePage);
    m_btnDownload->setText(localized("Download"));
    m_btnDownload->setGeometry(kWidth - kMargin - 120, kHeight - kMargin - 32, 120, 32);
    connect(m_btnDownload, &QAbstractButton::clicked, this, &PasteURLWndCtrl::clickDownload);
}

PasteURLWndCtrl::~PasteURLWndCtrl()
{
    // The QPointer is null if the window has already been destroyed, and deleting null does
    // nothing.
    delete m_window.data();
}

int32_t PasteURLWndCtrl::showModal()
{
    CommonFunUI::centerWindow(m_window, QApplication::activeWindow());
    m_txtURL->setFocus();
    // With the old text selected, a paste replaces it instead of adding to it.
    m_txtURL->selectAll();
    return int32_t(m_window->exec());
}

QString PasteURLWndCtrl::getURL() const
{
    return m_txtURL->text();
}

void PasteURLWndCtrl::clickDownload()
{
    // Tests the untrimmed text, the same string getURL() returns, so the caller receives exactly
    // what was accepted.
    if (StringURL::looksLikeDownloadLink(m_txtURL->text())) {
        m_window->hide();
        m_window->done(1);
        return;
    }
    m_txtTip->show();
}
