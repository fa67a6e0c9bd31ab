/*
 * Sizes, fills and paints the tip bubble. FloatTipViewWithMessage measures the message, writes it
 * with its links into a text browser and hands that to setMessageView, while paintEvent draws the
 * bubble and arrow around it. The measuring is an estimate from line widths, not a real layout, so
 * it holds only while it uses the same font, indent and gap as the text formats.
 */
#include "BasicModule/FormatSelector/EncodeSetting/FloatTipView.h"

#include "Foundation/CocoaAdditions/FontExtension.h"
#include "Foundation/Common/CommonFunUI.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>

#include <cmath>

namespace {

const QColor kOutline(248, 170, 27);

} // namespace

FloatTipView::FloatTipView(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
}

QTextCharFormat FloatTipView::defaultAttributes()
{
    QTextCharFormat format;
    format.setFont(FontExtension::systemFontOfSize(12));
    format.setForeground(QColor::fromRgbF(0.9f, 0.9f, 0.9f));
    return format;
}

QTextCharFormat FloatTipView::defaultLinkAttributes()
{
    QTextCharFormat format = defaultAttributes();
    format.setForeground(QColor(Qt::yellow));
    return format;
}

QTextBlockFormat FloatTipView::defaultParagraph()
{
    QTextBlockFormat block;
    block.setLineHeight(100, QTextBlockFormat::ProportionalHeight);
    block.setBottomMargin(6);
    block.setTextIndent(24);
    return block;
}

// The 6 and 24 match the bottom margin and indent in defaultParagraph and must change with them.
// At line height 15, widths 180 and 545 take 2 rows (204 / 190 = 1.07) and 4 rows (569 / 190 =
// 2.99, one extra): 30 + 6 + 60 = 96.
QSizeF FloatTipView::properSizeForLines(const QList<double>& lineWidths, double lineHeight, const QSizeF& wholeText)
{
    double total = 0;
    for (double width : lineWidths) {
        total += 6;
        int rows = 1;
        if (width > 0) {
            const double n = (width + 24) / 190;
            double whole = 0;
            const double fraction = std::modf(n, &whole);
            rows = int(std::ceil(n));
            // Wrapping at words can leave rows short, so a nearly full last row gets a spare; a
            // line of 1.9 rows still gets just 2.
            if (fraction > 0.85 && whole > 1) {
                ++rows;
            }
        }
        total += rows * lineHeight;
    }
    // The loop adds a gap after every line, so the last one comes off; an empty list ends at -6
    // and yields wholeText.
    total -= 6;
    return total > 0 ? QSizeF(200, total) : wholeText;
}

QSizeF FloatTipView::properSizeWithMessage(const QString& message)
{
    const QFontMetricsF metrics(defaultAttributes().font());
    QList<double> widths;
    for (const QString& line : message.split(QLatin1Char('\n'))) {
        widths.append(metrics.horizontalAdvance(line));
    }
    const QSizeF whole = metrics.size(0, message);
    return properSizeForLines(widths, metrics.size(Qt::TextSingleLine, QStringLiteral(" ")).height(), whole);
}

FloatTipView* FloatTipView::FloatTipViewWithMessage(const QString& message, const QMap<QString, QString>& linkInfo)
{
    if (message.isNull()) {
        return nullptr;
    }
    const QSizeF size = properSizeWithMessage(message);
    auto* text = new QTextBrowser;
    text->setGeometry(28, 23, int(std::ceil(size.width())), int(std::ceil(size.height() + 10)));
    text->setFrameShape(QFrame::NoFrame);
    text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    text->viewport()->setAutoFillBackground(false);
    text->setStyleSheet(QStringLiteral("QTextBrowser { background: transparent; selection-background-color: "
                                       "rgba(248, 170, 27, 204); }"));
    // Keeps the browser from loading a clicked link in place; anchorClicked is still emitted and
    // passes the address on.
    text->setOpenLinks(false);
    QObject::connect(text, &QTextBrowser::anchorClicked, text,
                     [](const QUrl& url) { CommonFunUI::openURL(url.toString()); });

    QTextCursor cursor(text->document());
    cursor.setBlockFormat(defaultParagraph());
    cursor.insertText(message, defaultAttributes());
    for (auto it = linkInfo.constBegin(); it != linkInfo.constEnd(); ++it) {
        const QUrl address(it.value(), QUrl::StrictMode);
        if (it.key().isEmpty() || !address.isValid() || address.isRelative()) {
            continue;
        }
        // insertText turns each newline into a block break that takes one position, so an index in
        // the message is also a document position.
        const qsizetype at = message.indexOf(it.key());
        if (at < 0) {
            continue;
        }
        QTextCursor link(text->document());
        link.setPosition(int(at));
        link.setPosition(int(at + it.key().size()), QTextCursor::KeepAnchor);
        QTextCharFormat format = defaultLinkAttributes();
        format.setAnchor(true);
        format.setAnchorHref(address.toString());
        link.setCharFormat(format);
    }
    text->setReadOnly(true);

    auto* view = new FloatTipView;
    // A text 200 wide starting at 28 leaves 18 to its right in the 246-wide view; the 10 more on
    // the left make room for the arrow.
    view->resize(int(std::ceil(size.width() + 46)), int(std::ceil(size.height() + 56)));
    view->setMessageView(text);
    return view;
}

void FloatTipView::setMessageView(QTextBrowser* view)
{
    // Setting the current browser again must stop here, or the delete below would destroy it.
    if (m_textView == view) {
        return;
    }
    delete m_textView;
    m_textView = view;
    if (view) {
        view->setParent(this);
        view->show();
    }
}

void FloatTipView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF body = QRectF(rect()).adjusted(3, 3, -3, -3);
    const double mid = body.y() + body.height() / 2;
    QPainterPath path;
    path.moveTo(body.x() + 10, mid - 10);
    path.lineTo(body.x(), mid);
    path.lineTo(body.x() + 10, mid + 10);
    path.addRoundedRect(QRectF(body.x() + 10, body.y(), body.width() - 10, body.height()), 5, 5);
    path.setFillRule(Qt::WindingFill);
    QPen pen(kOutline, 3);
    pen.setJoinStyle(Qt::RoundJoin);
    // Stroked first, so that the fill covers the inner half of the outline and the box edge across
    // the arrow's base.
    painter.strokePath(path, pen);
    painter.fillPath(path, QColor(15, 16, 20, int(0.9 * 255)));
}
