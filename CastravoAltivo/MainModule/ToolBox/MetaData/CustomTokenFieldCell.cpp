/*
 * Lays tokens out in rows and draws them as pills over a picture or a plain fill. Measuring and
 * drawing share tokenRects, so the height reported for a width matches the rows later drawn with
 * the same tokens and font. The picture is the only state; tokens, font and colours come with each
 * call.
 */
#include "MainModule/ToolBox/MetaData/CustomTokenFieldCell.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

QImage CustomTokenFieldCell::backgroundImg() const
{
    QMutexLocker locked(&m_lock);
    return m_backgroundImg;
}

void CustomTokenFieldCell::setBackgroundImg(const QImage& image)
{
    QMutexLocker locked(&m_lock);
    m_backgroundImg = image;
}

QList<QRectF> CustomTokenFieldCell::tokenRects(const QStringList& tokens, const QFont& font, const QRectF& frame)
{
    const QFontMetricsF metrics(font);
    QList<QRectF> rects;
    qreal x = frame.left() + kGap;
    qreal y = frame.top() + kGap;
    for (const QString& token : tokens) {
        // Half a token height, 9, pads each end: a text 40 wide gives a token of 58. In a frame
        // 100 wide no token exceeds 92.
        const qreal width = std::min(metrics.horizontalAdvance(token) + 2 * kTokenHeight / 2, frame.width() - 2 * kGap);
        // The first token of a row never wraps, so a full-width one leaves no blank row above it.
        // In a frame 100 wide at 0, a second token of 58 would start at 66 and end at 124, past
        // 96, so it moves to x 4, y 26.
        if (x > frame.left() + kGap && x + width > frame.right() - kGap) {
            x = frame.left() + kGap;
            y += kTokenHeight + kGap;
        }
        rects.append(QRectF(x, y, width, kTokenHeight));
        x += width + kGap;
    }
    return rects;
}

qreal CustomTokenFieldCell::heightForTokens(const QStringList& tokens, const QFont& font, qreal width)
{
    const QList<QRectF> rects = tokenRects(tokens, font, QRectF(0, 0, width, 0));
    // One row needs 4 + 18 + 4 = 26 and two rows need 48.
    return rects.isEmpty() ? 0.0 : rects.constLast().bottom() + kGap;
}

void CustomTokenFieldCell::drawWithFrame(QPainter& painter, const QRectF& frame, const QStringList& tokens,
                                         const QFont& font, const QColor& fieldColor, const QColor& textColor) const
{
    const QImage background = backgroundImg();
    if (!background.isNull()) {
        painter.save();
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.setOpacity(1.0);
        painter.drawImage(frame, background);
        painter.restore();
    } else {
        painter.fillRect(frame, fieldColor);
    }
    drawInteriorWithFrame(painter, frame, tokens, font, textColor);
}

void CustomTokenFieldCell::drawInteriorWithFrame(QPainter& painter, const QRectF& frame, const QStringList& tokens,
                                                 const QFont& font, const QColor& textColor) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(font);
    const QList<QRectF> rects = tokenRects(tokens, font, frame);
    QColor fill = textColor;
    fill.setAlphaF(0.18);
    QColor edge = textColor;
    edge.setAlphaF(0.45);
    for (qsizetype i = 0; i < rects.size(); ++i) {
        // The half-pixel inset puts the one-pixel outline on pixel centres and keeps it inside the
        // token's rectangle.
        const QRectF token = rects.at(i).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath path;
        path.addRoundedRect(token, token.height() / 2, token.height() / 2);
        painter.fillPath(path, fill);
        painter.setPen(edge);
        painter.drawPath(path);
        painter.setPen(textColor);
        // Text shortened here belongs to tokens capped at the frame's width; the margin keeps it
        // off the rounded ends.
        const QString text =
            QFontMetricsF(font).elidedText(tokens.at(i), Qt::ElideRight, token.width() - kTokenHeight / 2);
        painter.drawText(token, Qt::AlignCenter, text);
    }
    painter.restore();
}
