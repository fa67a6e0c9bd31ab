#pragma once

#include <QFont>
#include <QImage>
#include <QList>
#include <QMutex>
#include <QRectF>
#include <QStringList>

class QPainter;

// Draws a token field: a background picture stretched over the frame when one is set (else the
// plain field background), then the tokens as rounded lozenges, wrapped into lines.
// The background picture may be set from any thread; drawing is on the GUI thread.
class CustomTokenFieldCell {
public:
    static constexpr qreal kTokenHeight = 18.0;
    static constexpr qreal kGap = 4.0;

    QImage backgroundImg() const;
    void setBackgroundImg(const QImage& image);

    // Where each token goes inside `frame`.
    static QList<QRectF> tokenRects(const QStringList& tokens, const QFont& font, const QRectF& frame);
    // The height the tokens need at the frame's width.
    static qreal heightForTokens(const QStringList& tokens, const QFont& font, qreal width);

    void drawWithFrame(QPainter& painter, const QRectF& frame, const QStringList& tokens, const QFont& font,
                       const QColor& fieldColor, const QColor& textColor) const;
    void drawInteriorWithFrame(QPainter& painter, const QRectF& frame, const QStringList& tokens, const QFont& font,
                               const QColor& textColor) const;

private:
    mutable QMutex m_lock;
    QImage m_backgroundImg;
};
