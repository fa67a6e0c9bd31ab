/*
 * Builds and runs a small modal window in which the user pastes links, one per line. The
 * constructor lays out the controls, showModal puts in the preset text and blocks until the window
 * ends, and clickDownload ends it with 1 once a line looks like a link. Otherwise the window stays
 * open with a warning, which the next edit hides. m_batchURLText carries the text both ways.
 */
#include "MainModule/Download/BatchURLWndCtrl.h"

#include "Foundation/CocoaAdditions/StringURL.h"
#include "Foundation/CocoaControl/Control/MGHoverButton.h"
#include "Foundation/CocoaControl/Window/ModalRunDialog.h"
#include "Foundation/Common/CommonFunUI.h"
#include "Foundation/ThemeKit/ThemeColor.h"
#include "Foundation/ThemeKit/WidgetThemeColors.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScrollBar>

namespace {

QString localized(const char* text)
{
    return QCoreApplication::translate("Localizable", text);
}

constexpr int kWidth = 560;
constexpr int kHeight = 340;
constexpr int kMargin = 20;

} // namespace

BatchURLWndCtrl::BatchURLWndCtrl(QObject* parent) : QObject(parent)
{
    m_window = new ModalRunDialog(0);
    ModalRunDialog* window = m_window.data();
    window->setUpSmallWindow(QStringLiteral("BatchURLWnd"), QString(), QSize(kWidth, kHeight));

    m_lblCopyUrl = new QLabel(localized("Copy and paste URL:"), window);
    m_lblCopyUrl->setGeometry(kMargin, 14, kWidth - 2 * kMargin, 22);
    WidgetThemeColors::setTextColor(m_lblCopyUrl, ThemeColor::textFieldColor());

    // One link a line: long links scroll sideways instead of wrapping.
    m_txtBatchURL = new QPlainTextEdit(window);
    m_txtBatchURL->setObjectName(QStringLiteral("txtBatchURL"));
    m_txtBatchURL->setGeometry(kMargin, 42, kWidth - 2 * kMargin, 200);
    m_txtBatchURL->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_txtBatchURL->setWordWrapMode(QTextOption::NoWrap);
    m_txtBatchURL->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    QFont font = m_txtBatchURL->font();
    font.setPixelSize(15);
    m_txtBatchURL->setFont(font);
    WidgetThemeColors::setTextColor(m_txtBatchURL, ThemeColor::commonTextColor());
    WidgetThemeColors::setBackgroundColor(m_txtBatchURL, ThemeColor::toolBoxItemViewColor());
    // textDidChange uses m_lblInvalidURL, which is created just below, so the text must not be
    // changed before that label exists.
    connect(m_txtBatchURL, &QPlainTextEdit::textChanged, this, &BatchURLWndCtrl::textDidChange);

    m_lblInvalidURL = new QLabel(invalidURLText(), window);
    // The width is 560 - 40 - 140 = 380, so the sign ends at x = 400, ten short of the button at
    // 560 - 20 - 130 = 410.
    m_lblInvalidURL->setGeometry(kMargin, 248, kWidth - 2 * kMargin - 140, 40);
    m_lblInvalidURL->setTextFormat(Qt::PlainText);
    m_lblInvalidURL->setWordWrap(true);
    WidgetThemeColors::setTextColor(m_lblInvalidURL, ThemeColor::orangeTextColor());
    m_lblInvalidURL->hide();

    m_btnDownload = new MGHoverButton(window);
    m_btnDownload->setButtonDisplayType(MGHoverButtonDisplayTypePage);
    m_btnDownload->setIconImageName(QStringLiteral("MainSlice"));
    m_btnDownload->setIconSliceName(QStringLiteral("mainform-417"));
    m_btnDownload->setHoverIconSliceName(QStringLiteral("mainform-417"));
    m_btnDownload->setDownIconSliceName(QStringLiteral("mainform-417"));
    m_btnDownload->setIconPadding(6);
    m_btnDownload->setText(localized("Download"));
    m_btnDownload->setGeometry(kWidth - kMargin - 130, kHeight - kMargin - 32, 130, 32);
    connect(m_btnDownload, &QAbstractButton::clicked, this, &BatchURLWndCtrl::clickDownload);
}

BatchURLWndCtrl::~BatchURLWndCtrl()
{
    // The controls are children of the window and go with it. If the window is already gone, the
    // QPointer is null and the delete does nothing.
    delete m_window.data();
}

QString BatchURLWndCtrl::invalidURLText()
{
    return localized("Invalid URL, you need to copy the URL like:") +
           QStringLiteral(" https://www.example.com/videos/watch?id=12345");
}

int32_t BatchURLWndCtrl::showModal()
{
    CommonFunUI::centerWindow(m_window, QApplication::activeWindow());
    // An empty preset leaves the area as it is. Setting text also fires textDidChange, but the
    // sign is hidden explicitly below for the case where nothing is set.
    if (!m_batchURLText.isEmpty()) {
        m_txtBatchURL->setPlainText(m_batchURLText);
    }
    m_lblInvalidURL->hide();
    m_txtBatchURL->setFocus();
    return int32_t(m_window->exec());
}

// One good line is enough: "hello" followed by a link is accepted, and both lines are handed back.
// m_batchURLText is written only on success, so a refused click keeps the earlier text.
void BatchURLWndCtrl::clickDownload()
{
    const QString text = m_txtBatchURL->toPlainText();
    static const QRegularExpression lineBreak(QStringLiteral("[\\r\\n\\x{2028}\\x{2029}]"));
    for (const QString& line : text.split(lineBreak)) {
        if (StringURL::looksLikeDownloadLink(StringURL::UTF8URL(line))) {
            m_batchURLText = text;
            m_window->hide();
            m_window->done(1);
            return;
        }
    }
    m_lblInvalidURL->show();
}

void BatchURLWndCtrl::textDidChange()
{
    // isHidden() reports the label's own hidden flag, so the test also works while the window is
    // not yet on screen.
    if (!m_lblInvalidURL->isHidden()) {
        m_lblInvalidURL->hide();
    }
}
