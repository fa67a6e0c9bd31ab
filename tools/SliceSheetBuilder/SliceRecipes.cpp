/*
 * Draws small control pictures from JSON entries. paintSlice() makes a transparent image of the
 * entry's size, picks a drawing function by the "recipe" text and hands it the painter, the entry,
 * the context and the full rectangle. Those functions read their own options from the entry, with
 * defaults for absent ones, resolve colours through RecipeContext::color() and draw icons through
 * drawGlyph(). Problems are reported in one shared error string, which must be empty on entry,
 * because any text in it makes the result a null image.
 */
#include "SliceRecipes.h"

#include "Foundation/ThemeKit/Theme.h"
#include "Foundation/ThemeKit/ThemeColor.h"
#include "Foundation/ThemeKit/ThemeManager.h"

#include <QFontMetricsF>
#include <QJsonArray>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QtMath>

#include <algorithm>
#include <cmath>

QColor RecipeContext::color(const QJsonValue& value, const QColor& fallback) const
{
    if (!value.isString()) {
        return fallback;
    }
    QString text = value.toString();
    // -1 stands for "no suffix", because 0 is a real alpha.
    double alpha = -1;
    const qsizetype at = text.indexOf(QLatin1Char('@'));
    if (at > 0) {
        alpha = text.mid(at + 1).toDouble();
        text = text.left(at);
    }
    QColor out;
    if (text.startsWith(QLatin1Char('#'))) {
        out = QColor::fromString(text);
    } else {
        out = ThemeColor::colorForTheme(ThemeManager::darkTheme().get(), text);
    }
    // The suffix replaces the alpha the colour already had; the two are not multiplied.
    if (alpha >= 0) {
        out.setAlphaF(float(alpha));
    }
    return out.isValid() ? out : fallback;
}

namespace {

// A missing or short "size" array reads as 0, which paintSlice() then rejects as a bad size.
QSize entrySize(const QJsonObject& entry)
{
    const QJsonArray size = entry.value(QLatin1String("size")).toArray();
    return QSize(size.at(0).toInt(), size.at(1).toInt());
}

// Centres one icon in the box. An unknown name sets the error and draws nothing. The painter is
// left with the icon font and the given pen, so a caller that draws text afterwards has to set its
// own.
void drawGlyph(QPainter& painter, const RecipeContext& context, const QString& icon, const QRectF& box,
               const QColor& colour, qreal pixelSize, QString* error)
{
    const auto code = context.iconCodes.constFind(icon);
    if (code == context.iconCodes.cend()) {
        *error = QStringLiteral("unknown icon \"%1\"").arg(icon);
        return;
    }
    QFont font = context.iconFont;
    font.setPixelSize(int(pixelSize));
    painter.setFont(font);
    painter.setPen(colour);
    // The code is passed as a whole UCS-4 code point, because icons above U+FFFF need two UTF-16
    // units and would not fit in one QChar.
    painter.drawText(box, Qt::AlignCenter, QString::fromUcs4(reinterpret_cast<const char32_t*>(&code.value()), 1));
}

// A fill of one colour, or a pair of colours as a gradient from the top to the bottom of `r`.
void fillPath(QPainter& painter, const QPainterPath& path, const QJsonValue& fill, const RecipeContext& c,
              const QRectF& r)
{
    // The gradient spans the given rectangle and not the path, so an inset or widened path keeps
    // the shading of the whole slice. A fill that is neither an array nor a string paints nothing.
    if (fill.isArray()) {
        QLinearGradient gradient(r.topLeft(), r.bottomLeft());
        gradient.setColorAt(0, c.color(fill.toArray().at(0)));
        gradient.setColorAt(1, c.color(fill.toArray().at(1)));
        painter.fillPath(path, gradient);
    } else if (fill.isString()) {
        painter.fillPath(path, c.color(fill));
    }
}

void face(QPainter& painter, const QJsonObject& e, const RecipeContext& c, const QRectF& r, QString* error)
{
    const qreal radius = e.value(QLatin1String("radius")).toDouble(4);
    const qreal borderWidth = e.value(QLatin1String("borderWidth")).toDouble(1);
    const QColor border = c.color(e.value(QLatin1String("border")));
    // A pen straddles its path, so the body is pulled in by half the border width to keep the
    // border inside the slice. With width 1 the path runs at 0.5 and the stroke covers exactly the
    // outermost pixel.
    const QRectF body =
        border.isValid() ? r.adjusted(borderWidth / 2, borderWidth / 2, -borderWidth / 2, -borderWidth / 2) : r;
    QPainterPath path;
    path.addRoundedRect(body, radius, radius);
    fillPath(painter, path, e.value(QLatin1String("fill")), c, r);
    if (border.isValid()) {
        // drawPath() also fills with the painter's brush. It is still the default empty one here,
        // so the fill laid above stays visible.
        painter.setPen(QPen(border, borderWidth));
        painter.drawPath(path);
    }
    // The icon is optional and by default takes 70% of the height.
    if (e.contains(QLatin1String("icon"))) {
        drawGlyph(painter, c, e.value(QLatin1String("icon")).toString(), r,
                  c.color(e.value(QLatin1String("iconColor")), Qt::white),
                  e.value(QLatin1String("iconSize")).toDouble(r.height() * 0.7), error);
    }
}

// A rounded tile lettered with a short name, the letters made as large as the tile allows.
void tile(QPainter& painter, const QJsonObject& e, const RecipeContext& c, const QRectF& r)
{
    const qreal radius = e.value(QLatin1String("radius")).toDouble(4);
    const QColor border = c.color(e.value(QLatin1String("border")));
    const QRectF body = border.isValid() ? r.adjusted(0.5, 0.5, -0.5, -0.5) : r;
    QPainterPath path;
    path.addRoundedRect(body, radius, radius);
    fillPath(painter, path, e.value(QLatin1String("fill")), c, r);
    if (border.isValid()) {
        painter.setPen(QPen(border, 1));
        painter.drawPath(path);
    }
    const QString text = e.value(QLatin1String("text")).toString();
    // Two points are kept free on each side; only the width of this room is used, to fit the text.
    const QRectF room = r.adjusted(2, 2, -2, -2);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    // Starts at 55% of the height and shrinks until the name fits: a tile 40 high tries 22, 21, 20
    // and so on. If nothing fits, the size stays at 5 and the text is drawn anyway. Below a height
    // of 10 the loop does not run at all and the font keeps its default size.
    for (int pixels = int(r.height() * 0.55); pixels >= 5; --pixels) {
        font.setPixelSize(pixels);
        if (QFontMetricsF(font).horizontalAdvance(text) <= room.width()) {
            break;
        }
    }
    painter.setFont(font);
    painter.setPen(c.color(e.value(QLatin1String("color")), Qt::white));
    painter.drawText(r, Qt::AlignCenter, text);
}

// Draws an optional backdrop, a circle or a rounded box, and the icon over it. The icon is as
// large as the shorter side unless "iconSize" says otherwise.
void glyph(QPainter& painter, const QJsonObject& e, const RecipeContext& c, const QRectF& r, QString* error)
{
    const QColor background = c.color(e.value(QLatin1String("background")));
    if (background.isValid()) {
        QPainterPath path;
        if (e.value(QLatin1String("circle")).toBool()) {
            path.addEllipse(r.adjusted(0.5, 0.5, -0.5, -0.5));
        } else {
            const qreal radius = e.value(QLatin1String("radius")).toDouble(3);
            path.addRoundedRect(r, radius, radius);
        }
        painter.fillPath(path, background);
    }
    drawGlyph(painter, c, e.value(QLatin1String("icon")).toString(), r,
              c.color(e.value(QLatin1String("color")), Qt::white),
              e.value(QLatin1String("iconSize")).toDouble(std::min(r.width(), r.height())), error);
}

// Check boxes and radio buttons: a 14-point box or circle, ticked or dotted when checked.
void check(QPainter& painter, const QJsonObject& e, const RecipeContext& c, const QRectF& r)
{
    const bool radio = e.value(QLatin1String("radio")).toBool();
    const bool checked = e.value(QLatin1String("checked")).toBool();
    const QString state = e.value(QLatin1String("state")).toString(QStringLiteral("normal"));
    QColor accent = c.color(QJsonValue(QStringLiteral("color_7B4DBC")));
    if (state == QLatin1String("pressed")) {
        accent = accent.darker(130);
    } else if (state == QLatin1String("hover")) {
        accent = accent.lighter(115);
    }
    // Hover tints the frame even when unchecked. Pressed alters just the accent, so it shows on a
    // checked or mixed control and not on an empty one.
    QColor frame = state == QLatin1String("hover") ? accent : QColor(177, 177, 177);
    QColor inside(47, 43, 44);
    if (state == QLatin1String("disabled")) {
        // The opacity holds for everything drawn afterwards. It need not be reset, since
        // paintSlice() makes a new painter for each slice.
        painter.setOpacity(0.45);
    }
    // One point is left free on each side for the 1.2 pen, which reaches 0.6 beyond the box. A 16
    // × 16 slice gives a box of 14 from 1 to 15.
    const qreal side = std::min(r.width(), r.height()) - 2;
    const QRectF box(r.center().x() - side / 2, r.center().y() - side / 2, side, side);
    painter.setPen(QPen(checked ? accent : frame, 1.2));
    // A checked box is filled with the accent, while a checked radio button stays dark inside so
    // that its dot stands out.
    painter.setBrush(checked && !radio ? accent : inside);
    // Radio buttons return from here, so "mixed" has an effect on boxes only.
    if (radio) {
        painter.drawEllipse(box);
        if (checked) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(accent);
            painter.drawEllipse(box.center(), side * 0.25, side * 0.25);
        }
        return;
    }
    painter.drawRoundedRect(box, 2.5, 2.5);
    // Repaints the box in the accent whether it is checked or not, adds a dash and returns before
    // the tick, so "mixed" wins over "checked".
    if (e.value(QLatin1String("mixed")).toBool()) {
        painter.setBrush(accent);
        painter.drawRoundedRect(box, 2.5, 2.5);
        painter.fillRect(QRectF(box.left() + side * 0.25, box.center().y() - side * 0.07, side * 0.5, side * 0.14),
                         QColor(20, 20, 22));
        return;
    }
    if (checked) {
        QPainterPath tick;
        // The tick's points are fractions of the side, so it grows with the box: at 14 they are
        // about (3.1, 7.3), (5.9, 10.1) and (10.9, 4.2) from the corner.
        tick.moveTo(box.left() + side * 0.22, box.top() + side * 0.52);
        tick.lineTo(box.left() + side * 0.42, box.top() + side * 0.72);
        tick.lineTo(box.left() + side * 0.78, box.top() + side * 0.30);
        painter.setPen(QPen(QColor(20, 20, 22), side * 0.14, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(tick);
    }
}

// Frame `index` of `count` of a ring of dots, the lit dot moving round.
void spinner(QPainter& painter, const QJsonObject& e, const RecipeContext& c, const QRectF& r)
{
    // At least 1, because the count is a divisor and a modulus below.
    const int count = std::max(1, e.value(QLatin1String("count")).toInt(12));
    const int index = e.value(QLatin1String("index")).toInt();
    const QColor colour = c.color(e.value(QLatin1String("color")), QColor(76, 223, 253));
    const qreal radius = std::min(r.width(), r.height()) / 2;
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < count; ++i) {
        // Subtracting a quarter turn puts dot 0 at the top. As y grows downwards, rising angles go
        // clockwise.
        const qreal angle = 2 * M_PI * i / count - M_PI / 2;
        const QPointF centre(r.center().x() + std::cos(angle) * radius * 0.72,
                             r.center().y() + std::sin(angle) * radius * 0.72);
        // Counts how many steps a dot lies behind the lit one; adding count keeps the remainder
        // from going negative. With 12 dots and index 2, dot 2 has age 0 and full alpha, dot 1 has
        // age 1 and about 0.92, and dot 3 has age 11, whose 0.08 is raised to the floor of 0.15.
        const int age = (index - i + count) % count;
        QColor dot = colour;
        dot.setAlphaF(float(std::max(0.15, 1.0 - age / double(count))));
        painter.setBrush(dot);
        painter.drawEllipse(centre, radius * 0.13, radius * 0.13);
    }
}

// A play-head: a small head at the top over a thin line down the whole height.
void playhead(QPainter& painter, const QJsonObject& e, const RecipeContext& c, const QRectF& r)
{
    const QColor colour = c.color(e.value(QLatin1String("color")), QColor(76, 244, 254));
    // The line starts 4 points down, under the head, which is drawn in the same colour and is
    // measured in parts of the width: at a width of 10 its sides end at 4.5 and its tip at 9.5.
    painter.fillRect(QRectF(r.center().x() - 1, r.top() + 4, 2, r.height() - 4), colour);
    QPainterPath head;
    head.moveTo(r.left(), r.top());
    head.lineTo(r.right(), r.top());
    head.lineTo(r.right(), r.top() + r.width() * 0.45);
    head.lineTo(r.center().x(), r.top() + r.width() * 0.95);
    head.lineTo(r.left(), r.top() + r.width() * 0.45);
    head.closeSubpath();
    painter.fillPath(head, colour);
}

// Frame `index` of `count` of diagonal stripes marching right, for waiting bars.
void stripes(QPainter& painter, const QJsonObject& e, const RecipeContext& c, const QRectF& r)
{
    const int count = std::max(1, e.value(QLatin1String("count")).toInt(12));
    const int index = e.value(QLatin1String("index")).toInt();
    // The default radius is half the height, which makes the bar a pill.
    const qreal radius = e.value(QLatin1String("radius")).toDouble(r.height() / 2);
    QPainterPath body;
    body.addRoundedRect(r, radius, radius);
    // The bands below are drawn past both ends, and this clip trims them to the rounded bar.
    painter.setClipPath(body);
    painter.fillRect(r, c.color(e.value(QLatin1String("fill")), QColor(55, 51, 52)));
    const QColor stripe = c.color(e.value(QLatin1String("color")), QColor(76, 223, 253));
    // Each band is as wide as the bar is high, with a gap of the same width. Over count frames the
    // shift covers one whole period, so the frame after the last would equal frame 0 and the loop
    // has no jump. At height 10, count 12 and index 3 the period is 20 and the shift 5.
    const qreal period = 2 * r.height();
    const qreal shift = period * index / count;
    painter.setPen(Qt::NoPen);
    painter.setBrush(stripe);
    // Starting two periods to the left keeps the left end covered at every shift, although the
    // bands slant.
    for (qreal x = -2 * period + shift; x < r.width() + period; x += period) {
        QPolygonF band;
        const qreal h = r.height();
        band << QPointF(x, r.bottom()) << QPointF(x + h, r.top()) << QPointF(x + 2 * h, r.top())
             << QPointF(x + h, r.bottom());
        painter.drawPolygon(band);
    }
}

// The face of a split button: a body with a divider and a down arrow in the right strip.
void splitface(QPainter& painter, const QJsonObject& e, const RecipeContext& c, const QRectF& r, QString* error)
{
    const qreal strip = e.value(QLatin1String("strip")).toDouble(30);
    // An inset body leaves the top and bottom rows clear, so the face can sit on another control's border.
    const qreal inset = e.value(QLatin1String("inset")).toDouble(0);
    const QColor body = c.color(e.value(QLatin1String("fill")));
    // Without a fill the slice holds just the divider and the arrow and is otherwise transparent.
    if (body.isValid()) {
        QPainterPath path;
        path.addRoundedRect(r.adjusted(0, inset, 0, -inset), 4, 4);
        painter.fillPath(path, body);
    }
    // The divider stands on the left edge of the strip and stops 6 points short of the top and
    // bottom. For a 100 × 30 slice with a strip of 30 it is at x = 70, from y = 6 to 24.
    painter.fillRect(QRectF(r.right() - strip, r.top() + 6, 1, r.height() - 12),
                     c.color(e.value(QLatin1String("divider")), QColor(47, 43, 44)));
    drawGlyph(painter, c, QStringLiteral("menu-down"), QRectF(r.right() - strip, r.top(), strip, r.height()),
              c.color(e.value(QLatin1String("arrow")), QColor(177, 177, 177)), 20, error);
}

// One segment of a segmented control: rounded on its outer side only ("left", "middle",
// "right"), a one-point divider on the left of the middle and right segments.
void segment(QPainter& painter, const QJsonObject& e, const RecipeContext& c, const QRectF& r)
{
    const qreal radius = e.value(QLatin1String("radius")).toDouble(4);
    const QString side = e.value(QLatin1String("side")).toString();
    // How far a square side is pushed out of the slice, so that its rounded corners fall outside
    // the clip; a radius of 4 gives 9 points. A "side" that is neither "left" nor "right" is
    // widened both ways, as a middle segment.
    const qreal reach = 2 * radius + 1;
    QRectF body = r.adjusted(0.5, 0.5, -0.5, -0.5);
    if (side != QLatin1String("left")) {
        body.setLeft(body.left() - reach);
    }
    if (side != QLatin1String("right")) {
        body.setRight(body.right() + reach);
    }
    // Keeps the clip and the border pen set below from outlasting this segment.
    painter.save();
    painter.setClipRect(r);
    QPainterPath path;
    path.addRoundedRect(body, radius, radius);
    fillPath(painter, path, e.value(QLatin1String("fill")), c, r);
    const QColor border = c.color(e.value(QLatin1String("border")));
    if (border.isValid()) {
        painter.setPen(QPen(border, 1));
        painter.drawPath(path);
        // The pushed-out left border is clipped away, so the divider is drawn by hand. The open
        // right side gets no line, which leaves a single one between two neighbours.
        if (side != QLatin1String("left")) {
            painter.fillRect(QRectF(r.left(), r.top(), 1, r.height()), border);
        }
    }
    painter.restore();
}

// The middle of a horizontal bezel: the fill with a one-point border along the top and bottom.
void edges(QPainter& painter, const QJsonObject& e, const RecipeContext& c, const QRectF& r)
{
    painter.fillRect(r, c.color(e.value(QLatin1String("fill")), Qt::transparent));
    const QColor border = c.color(e.value(QLatin1String("border")));
    if (border.isValid()) {
        painter.fillRect(QRectF(r.left(), r.top(), r.width(), 1), border);
        // For a QRectF, bottom() is top plus height, so the last pixel row begins at bottom() - 1.
        // No border is drawn at the left or right, so pieces can join without a seam.
        painter.fillRect(QRectF(r.left(), r.bottom() - 1, r.width(), 1), border);
    }
}

// The right end of a pop-up bezel: rounded on the right, open on the left, with a down arrow.
void popupcap(QPainter& painter, const QJsonObject& e, const RecipeContext& c, const QRectF& r, QString* error)
{
    const qreal radius = 4;
    QPainterPath path;
    // The path is left open at the left. Filling closes it implicitly, but stroking does not, so
    // the border has no line where the bezel continues.
    path.moveTo(r.left(), r.top() + 0.5);
    path.lineTo(r.right() - radius - 0.5, r.top() + 0.5);
    // A negative sweep runs clockwise, here from the top of the corner circle to its right side;
    // the second arc goes on from the right to the bottom.
    path.arcTo(QRectF(r.right() - 2 * radius - 0.5, r.top() + 0.5, 2 * radius, 2 * radius), 90, -90);
    path.lineTo(r.right() - 0.5, r.bottom() - radius - 0.5);
    path.arcTo(QRectF(r.right() - 2 * radius - 0.5, r.bottom() - 2 * radius - 0.5, 2 * radius, 2 * radius), 0, -90);
    path.lineTo(r.left(), r.bottom() - 0.5);
    painter.fillPath(path, c.color(e.value(QLatin1String("fill")), Qt::transparent));
    const QColor border = c.color(e.value(QLatin1String("border")));
    if (border.isValid()) {
        painter.setPen(QPen(border, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(path);
    }
    // Taking 4 points off the right of the box moves the centred arrow 2 points to the left, away
    // from the rounded end.
    drawGlyph(painter, c, QStringLiteral("menu-down"), r.adjusted(0, 0, -4, 0),
              c.color(e.value(QLatin1String("arrow")), QColor(177, 177, 177)), 18, error);
}

void knob(QPainter& painter, const QJsonObject& e, const RecipeContext& c, const QRectF& r)
{
    painter.setBrush(c.color(e.value(QLatin1String("fill")), Qt::white));
    const QColor border = c.color(e.value(QLatin1String("border")));
    // Without a border the pen must be turned off, because the painter's default pen would draw a
    // black outline.
    painter.setPen(border.isValid() ? QPen(border, 1) : Qt::NoPen);
    // One point less than the shorter side leaves half a point all round for the border. In a 15 ×
    // 15 slice the circle runs from 0.5 to 14.5.
    const qreal side = std::min(r.width(), r.height()) - 1;
    painter.drawEllipse(QRectF(r.center().x() - side / 2, r.center().y() - side / 2, side, side));
}

void line(QPainter& painter, const QJsonObject& e, const RecipeContext& c, const QRectF& r)
{
    const QColor colour = c.color(e.value(QLatin1String("color")), Qt::gray);
    const qreal width = e.value(QLatin1String("width")).toDouble(1);
    // The line is centred across the slice and runs its full length. A horizontal line of width 1
    // in a slice 5 high covers y = 2 to 3, one whole pixel row; in an even height it would lie
    // across two rows.
    if (e.value(QLatin1String("vertical")).toBool()) {
        painter.fillRect(QRectF(r.center().x() - width / 2, r.top(), width, r.height()), colour);
    } else {
        painter.fillRect(QRectF(r.left(), r.center().y() - width / 2, r.width(), width), colour);
    }
}

// One piece of a scroller knob cut in three along the scroller: the rounded start or end, or
// the plain middle. The knob is `inset` thinner than the piece on each side across.
void knobpart(QPainter& painter, const QJsonObject& e, const RecipeContext& c, const QRectF& r)
{
    const bool vertical = e.value(QLatin1String("vertical")).toBool();
    const QString part = e.value(QLatin1String("part")).toString();
    const qreal inset = e.value(QLatin1String("inset")).toDouble(3);
    QRectF body = vertical ? r.adjusted(inset, 0, -inset, 0) : r.adjusted(0, inset, 0, -inset);
    // Half the thickness that the inset leaves makes the end a half circle: a vertical piece 16
    // wide with inset 3 has a body of 10 and a radius of 5.
    const qreal radius = (vertical ? body.width() : body.height()) / 2;
    // The rounded ends are drawn over twice the length and cut by the piece.
    if (part == QLatin1String("start")) {
        // The outer end is pulled in by one point, and the inner end is moved out so that its
        // rounding falls beyond the image. For a vertical piece 8 long the body runs from 1 to 16,
        // and the part past 8 is cut off.
        body = vertical ? body.adjusted(0, 1, 0, body.height()) : body.adjusted(1, 0, body.width(), 0);
    } else if (part == QLatin1String("end")) {
        body = vertical ? body.adjusted(0, -body.height(), 0, -1) : body.adjusted(-body.width(), 0, -1, 0);
    }
    QPainterPath path;
    // A plain rectangle reaches both ends of the piece, so middles can be repeated without gaps. A
    // part name other than the three gets rounding at both ends.
    if (part == QLatin1String("middle")) {
        path.addRect(body);
    } else {
        path.addRoundedRect(body, radius, radius);
    }
    painter.fillPath(path, c.color(e.value(QLatin1String("fill")), Qt::gray));
}

// An on/off switch: a pill track, the round knob at its right end when on.
void toggle(QPainter& painter, const QJsonObject& e, const RecipeContext& c, const QRectF& r)
{
    const bool on = e.value(QLatin1String("on")).toBool();
    const QRectF track = r.adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath pill;
    pill.addRoundedRect(track, track.height() / 2, track.height() / 2);
    painter.fillPath(pill, c.color(e.value(QLatin1String("fill")), QColor(96, 96, 96)));
    // The knob keeps 2 points from the track all round. In a 40 × 20 slice the track is 19 high
    // and the knob 15 wide; it starts at x = 2.5 when off and at 22.5 when on.
    const qreal side = track.height() - 4;
    const qreal x = on ? track.right() - 2 - side : track.left() + 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(c.color(e.value(QLatin1String("knob")), Qt::white));
    painter.drawEllipse(QRectF(x, track.top() + 2, side, side));
}

// One VR video mode as a small diagram over its caption: the frame as one picture (2D) or two eye
// pictures side by side ("lr") or stacked ("tb"), each showing how far round the view reaches, a
// half circle for 180 degrees or a whole one for 360, from the viewer's dot.
void vrmode(QPainter& painter, const QJsonObject& e, const RecipeContext& c, const QRectF& r, QString* error)
{
    const QColor colour = c.color(e.value(QLatin1String("color")), QColor(177, 177, 177));
    const QColor background = c.color(e.value(QLatin1String("background")));
    if (background.isValid()) {
        QPainterPath body;
        body.addRoundedRect(r, 5, 5);
        painter.fillPath(body, background);
    }
    const QString layout = e.value(QLatin1String("layout")).toString();
    const bool whole = e.value(QLatin1String("degrees")).toInt() == 360;
    // Leaves 24 points below the picture; the caption drawn at the end uses 18 of them, from 22 to
    // 4 above the bottom.
    const QRectF area(r.left() + 8, r.top() + 6, r.width() - 16, r.height() - 30);
    QList<QPair<QRectF, QString>> panels;
    if (e.contains(QLatin1String("icon"))) {
        // A headset: its glyph over the label, no screen panels.
        drawGlyph(painter, c, e.value(QLatin1String("icon")).toString(), area, colour, area.height(), error);
    } else if (layout == QLatin1String("lr")) {
        // The two panels share the width that remains after a gap of 4, so an area 104 wide gives
        // two of 50.
        const qreal w = (area.width() - 4) / 2;
        panels = {{QRectF(area.left(), area.top(), w, area.height()), QStringLiteral("L")},
                  {QRectF(area.left() + w + 4, area.top(), w, area.height()), QStringLiteral("R")}};
    } else if (layout == QLatin1String("tb")) {
        const qreal h = (area.height() - 4) / 2;
        panels = {{QRectF(area.left(), area.top(), area.width(), h), QStringLiteral("L")},
                  {QRectF(area.left(), area.top() + h + 4, area.width(), h), QStringLiteral("R")}};
    } else {
        panels = {{area, QString()}};
    }
    QColor frame = colour;
    frame.setAlphaF(0.45f);
    QFont font(QStringLiteral("Noto Sans"));
    for (const auto& [panel, eye] : panels) {
        painter.setPen(QPen(frame, 1));
        // Needed in every pass, because the viewer's dot leaves the brush solid and the next panel
        // would be filled with it.
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(panel.adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
        // A half view needs only its radius in height, so the height counts twice. A 60 × 40 panel
        // gives a whole circle a radius of 40 / 2 - 4 = 16 and a half one 60 / 2 - 6 = 24. The
        // half view's dot is then lowered by 12, so the arc spans 8 to 32 and sits centred in the
        // panel.
        const qreal radius = std::min(panel.width(), panel.height() * (whole ? 1.0 : 2.0)) / 2 - (whole ? 4 : 6);
        // A half view opens upwards from the viewer, who then sits low in the panel.
        const QPointF viewer(panel.center().x(), whole ? panel.center().y() : panel.center().y() + radius / 2);
        const QRectF circle(viewer.x() - radius, viewer.y() - radius, 2 * radius, 2 * radius);
        painter.setPen(QPen(colour, 1.5, Qt::SolidLine, Qt::RoundCap));
        if (whole) {
            painter.drawEllipse(circle);
        } else {
            // Angles are in sixteenths of a degree, counterclockwise from the right, so this is
            // the upper half. The dashed line below closes it at the viewer's height.
            painter.drawArc(circle, 0, 180 * 16);
            QPen dashed(frame, 1, Qt::DashLine);
            painter.setPen(dashed);
            painter.drawLine(QPointF(circle.left(), viewer.y()), QPointF(circle.right(), viewer.y()));
        }
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        painter.drawEllipse(viewer, 2.5, 2.5);
        if (!eye.isEmpty()) {
            font.setPixelSize(9);
            font.setBold(true);
            painter.setFont(font);
            painter.setPen(colour);
            painter.drawText(panel.adjusted(4, 1, 0, 0), Qt::AlignLeft | Qt::AlignTop, eye);
        }
    }
    // The panels may have left this font at 9 and bold, so both are set again for the caption.
    font.setPixelSize(12);
    font.setBold(false);
    painter.setFont(font);
    painter.setPen(colour);
    painter.drawText(QRectF(r.left(), r.bottom() - 22, r.width(), 18), Qt::AlignCenter,
                     e.value(QLatin1String("label")).toString());
}

} // namespace

// One frame of the speed-feature animation: a gauge whose needle sweeps up with an ease-out, the
// feature's icon in the middle, speed streaks that grow with the needle and the gain ("x3") that
// fades in over the last third. "index" of "count" frames; "color" the accent, "track" the dial.
void speedup(QPainter& painter, const QJsonObject& e, const RecipeContext& c, const QRectF& r, QString* error)
{
    // The count is a divisor and is kept at 2 or more, and the index is held within 0 to count.
    // With 90 frames, index 89 gives t = 0.989; index 90 is accepted too and gives the finished
    // sweep.
    const int count = std::max(2, e.value(QLatin1String("count")).toInt(90));
    const int index = std::clamp(e.value(QLatin1String("index")).toInt(), 0, count);
    const qreal t = qreal(index) / count;
    // Fast at first and slow at the end: halfway through, at t = 0.5, the needle has already
    // covered 0.875 of its way.
    const qreal eased = 1 - std::pow(1 - t, 3);
    const QColor accent = c.color(e.value(QLatin1String("color")), QColor(249, 116, 95));
    const QColor track = c.color(e.value(QLatin1String("track")), QColor(90, 90, 96));

    // Limited by height and width alike, so that the dial leaves room for the streaks. A 200 × 100
    // slice gives min(42, 44) = 42 and a centre near (68, 55).
    const qreal radius = std::min(r.height() * 0.42, r.width() * 0.22);
    const QPointF centre(r.left() + r.width() * 0.34, r.center().y() + radius * 0.12);
    const QRectF dial(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    // The dial runs from 210 degrees (slow) clockwise to -30 degrees (fast).
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(track, radius * 0.16, Qt::SolidLine, Qt::RoundCap));
    painter.drawArc(dial, 210 * 16, -240 * 16);
    painter.setPen(QPen(accent, radius * 0.16, Qt::SolidLine, Qt::RoundCap));
    // Lies over the track arc from the same start. At t = 0.5 it covers 0.875 × 240 = 210 degrees.
    painter.drawArc(dial, 210 * 16, int(-240 * 16 * eased));
    painter.setPen(QPen(track.lighter(140), 1.5));
    // Nine marks 30 degrees apart run from 210 to -30, the two ends of the dial.
    for (int tick = 0; tick <= 8; ++tick) {
        const qreal angle = qDegreesToRadians(210.0 - 30.0 * tick);
        // The sine is negated because y grows downwards while the angles are counted
        // counterclockwise, as drawArc() counts them.
        const QPointF direction(std::cos(angle), -std::sin(angle));
        painter.drawLine(centre + direction * radius * 0.62, centre + direction * radius * 0.74);
    }
    // The same formula as the accent arc, so the needle points at the arc's end; at t = 0.5 that
    // is 0 degrees, straight to the right.
    const qreal needleAngle = qDegreesToRadians(210.0 - 240.0 * eased);
    const QPointF tip = centre + QPointF(std::cos(needleAngle), -std::sin(needleAngle)) * radius * 0.7;
    painter.setPen(QPen(Qt::white, 2.5, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(centre, tip);
    painter.setPen(Qt::NoPen);
    painter.setBrush(accent);
    painter.drawEllipse(centre, radius * 0.1, radius * 0.1);
    const QString icon = e.value(QLatin1String("icon")).toString();
    // An empty name is skipped here, since drawGlyph() would look it up as an icon name.
    if (!icon.isEmpty()) {
        const qreal size = radius * 0.62;
        drawGlyph(painter, c, icon, QRectF(centre.x() - size / 2, centre.y() + radius * 0.22, size, size),
                  Qt::white, size, error);
    }

    // Streaks to the right of the dial, longer as the needle rises.
    const qreal streakLeft = centre.x() + radius * 1.25;
    const qreal streakRoom = r.right() - streakLeft - 4;
    for (int line = 0; line < 4; ++line) {
        const qreal y = r.top() + r.height() * (0.2 + 0.12 * line);
        // Goes from 0 to 1 three times during the animation. The offset of 0.27 per line keeps the
        // four streaks out of step.
        const qreal phase = std::fmod(t * 3 + line * 0.27, 1.0);
        QColor streak = accent;
        streak.setAlphaF(float(0.25 + 0.55 * eased));
        painter.setPen(QPen(streak, 3, Qt::SolidLine, Qt::RoundCap));
        // The factors reach at most 0.7 and 1, so a streak never fills its room. As the phase
        // rises, the start moves from the right end of the room to its left edge.
        const qreal length = streakRoom * (0.2 + 0.5 * eased) * (0.6 + 0.4 * phase);
        const qreal start = streakLeft + (streakRoom - length) * (1 - phase);
        painter.drawLine(QPointF(start, y), QPointF(start + length, y));
    }
    const QString gain = e.value(QLatin1String("label")).toString();
    // The gain begins at two thirds and its alpha climbs to 1 at the end; at t = 5/6 it is 0.5.
    if (!gain.isEmpty() && t > 2.0 / 3) {
        QColor text = accent;
        text.setAlphaF(float(std::min(1.0, (t - 2.0 / 3) * 3)));
        QFont font = painter.font();
        font.setBold(true);
        font.setPixelSize(int(r.height() * 0.26));
        painter.setFont(font);
        painter.setPen(text);
        painter.drawText(QRectF(streakLeft, r.top() + r.height() * 0.62, streakRoom, r.height() * 0.34),
                         Qt::AlignLeft | Qt::AlignVCenter, gain);
    }
}

QImage paintSlice(const QJsonObject& entry, const RecipeContext& context, QString* error)
{
    const QSize size = entrySize(entry);
    if (size.width() <= 0 || size.height() <= 0) {
        *error = QStringLiteral("bad size");
        return {};
    }
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // The memory of a new QImage is not initialised, so it has to be cleared before shapes that
    // cover only part of it are drawn.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    const QRectF r(QPointF(0, 0), QSizeF(size));
    const QString recipe = entry.value(QLatin1String("recipe")).toString();
    // Names are compared exactly, including case. The functions that take the error string are
    // those that draw icons, as an icon name can be unknown.
    if (recipe == QLatin1String("face")) {
        face(painter, entry, context, r, error);
    } else if (recipe == QLatin1String("glyph")) {
        glyph(painter, entry, context, r, error);
    } else if (recipe == QLatin1String("tile")) {
        tile(painter, entry, context, r);
    } else if (recipe == QLatin1String("check")) {
        check(painter, entry, context, r);
    } else if (recipe == QLatin1String("spinner")) {
        spinner(painter, entry, context, r);
    } else if (recipe == QLatin1String("playhead")) {
        playhead(painter, entry, context, r);
    } else if (recipe == QLatin1String("stripes")) {
        stripes(painter, entry, context, r);
    } else if (recipe == QLatin1String("splitface")) {
        splitface(painter, entry, context, r, error);
    } else if (recipe == QLatin1String("segment")) {
        segment(painter, entry, context, r);
    } else if (recipe == QLatin1String("edges")) {
        edges(painter, entry, context, r);
    } else if (recipe == QLatin1String("popupcap")) {
        popupcap(painter, entry, context, r, error);
    } else if (recipe == QLatin1String("knob")) {
        knob(painter, entry, context, r);
    } else if (recipe == QLatin1String("line")) {
        line(painter, entry, context, r);
    } else if (recipe == QLatin1String("toggle")) {
        toggle(painter, entry, context, r);
    } else if (recipe == QLatin1String("knobpart")) {
        knobpart(painter, entry, context, r);
    } else if (recipe == QLatin1String("vrmode")) {
        vrmode(painter, entry, context, r, error);
    } else if (recipe == QLatin1String("speedup")) {
        speedup(painter, entry, context, r, error);
    } else if (recipe == QLatin1String("solid")) {
        // Simple enough to need no function of its own; without a fill the slice stays
        // transparent.
        painter.fillRect(r, context.color(entry.value(QLatin1String("fill")), Qt::transparent));
    } else {
        *error = QStringLiteral("unknown recipe \"%1\"").arg(recipe);
    }
    // A recipe can fail after drawing part of its shape, so the error text decides whether the
    // image is handed out.
    return error->isEmpty() ? image : QImage();
}
