#include "MainModule/Download/BatchURLWndCtrl.h"

#include "Foundation/CocoaAdditions/StringURL.h"
#include "Foundation/CocoaControl/Control/MGHoverButton.h"
#include "Foundation/CocoaControl/Window/ModalRunDialog.h"
#include "Foundation/Common/CommonFunUI.h"
#include "Foundation/ThemeKit/ThemeColor.h"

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

void setTextColour(QWidget* widget, const ThemeColor& colour)
{
    QPalette colours = widget->palette();
    colours.setColor(QPalette::WindowText, colour.color());
    colours.setColor(QPalette::Text, colour.color());
    widget->setPalette(colours);
}

} // namespace

BatchURLWndCtrl::BatchURLWndCtrl(QObject* parent) : QObject(parent)
{
    m_window = new ModalRunDialog(0);
    ModalRunDialog* window = m_window.data();
    window->setObjectName(QStringLiteral("BatchURLWnd"));
    window->setWindowTitle(QString());
    window->setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    window->setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    window->setFixedSize(kWidth, kHeight);
    QPalette colours = window->palette();
    colours.setColor(QPalette::Window, ThemeColor::windowBackgroundColor().color());
    window->setPalette(colours);
    window->setAutoFillBackground(true);

    m_lblCopyUrl = new QLabel(localized("Copy and paste URL:"), window);
    m_lblCopyUrl->setGeometry(kMargin, 14, kWidth - 2 * kMargin, 22);
    setTextColour(m_lblCopyUrl, ThemeColor::textFieldColor());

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
    QPalette textColours = m_txtBatchURL->palette();
    textColours.setColor(QPalette::Text, ThemeColor::commonTextColor().color());
    textColours.setColor(QPalette::Base, ThemeColor::toolBoxItemViewColor().color());
    m_txtBatchURL->setPalette(textColours);
    connect(m_txtBatchURL, &QPlainTextEdit::textChanged, this, &BatchURLWndCtrl::textDidChange);

    m_lblInvalidURL = new QLabel(invalidURLText(), window);
    m_lblInvalidURL->setGeometry(kMargin, 248, kWidth - 2 * kMargin - 140, 40);
    m_lblInvalidURL->setTextFormat(Qt::PlainText);
    m_lblInvalidURL->setWordWrap(true);
    setTextColour(m_lblInvalidURL, ThemeColor::orangeTextColor());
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
    if (!m_batchURLText.isEmpty()) {
        m_txtBatchURL->setPlainText(m_batchURLText);
    }
    m_lblInvalidURL->hide();
    m_txtBatchURL->setFocus();
    return int32_t(m_window->exec());
}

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
    if (!m_lblInvalidURL->isHidden()) {
        m_lblInvalidURL->hide();
    }
}
