#pragma once

#include "Foundation/ThemeKit/ThemeColor.h"

#include <QLabel>
#include <QPointer>

#include <functional>

// An underlined link label. A single click on its text sends the click action to its target (when
// set) and opens its URL (web and mail links only); with a mouse-over colour the text changes
// colour and the pointer becomes a hand while it is over the text. Clicks elsewhere, double
// clicks and clicks while disabled get the label's normal handling. GUI thread.
class QVUrlLabel : public QLabel {
    Q_OBJECT
public:
    using Action = std::function<void(QObject* sender)>;

    // As the interface files set it up: clicks on, normal colour orangeTextColor (applied at the
    // next reset), no mouse-over colour.
    explicit QVUrlLabel(QWidget* parent = nullptr);

    QString url() const { return m_url; }
    void setUrl(const QString& url) { m_url = url; }
    bool enableClick() const { return m_enableClick; }
    void setEnableClick(bool enable) { m_enableClick = enable; }
    ThemeColor normalForegroundColor() const { return m_normalForegroundColor; }
    // Also makes it the text colour at once.
    void setNormalForegroundColor(const ThemeColor& color);
    ThemeColor moveOverForegroundColor() const { return m_moveOverForegroundColor; }
    void setMoveOverForegroundColor(const ThemeColor& color) { m_moveOverForegroundColor = color; }
    // The clickable text area, in the label's coordinates.
    QRectF textFrame() const { return m_textFrame; }
    // The colour the text is drawn in now; null draws in the platform's black.
    ThemeColor textColor() const { return m_textColor; }
    bool isUnderlined() const { return m_underlined; }

    // The target is not owned; the action runs only while it lives.
    void setClickURLAction(QObject* target, Action action);
    // A null text is stored as "".
    void setStringValue(const QString& value);

    // Normal colour and underline; the text frame follows the alignment (left: w + 10 at most the
    // width; right: flush with the right edge; otherwise the bounds).
    void resetAttributedString();
    // Mouse-over colour and underline; the text frame as for the normal look.
    void resetMoveOverAttributedString();
    // Underline only; the text frame is the whole text area.
    void resetAttributedStringEx();
    // Plain text: normal colour, no underline, the text frame as for the normal look.
    void resetPlainString();
    // The hover area becomes the current text frame.
    void resetTrackingArea();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QRectF alignedTextFrame() const;
    qreal textWidth() const;
    void setMouseInside(bool inside);
    void updateCursor(bool inside);

    QString m_url;
    bool m_enableClick = true;
    ThemeColor m_normalForegroundColor;
    ThemeColor m_moveOverForegroundColor;
    ThemeColor m_textColor;
    bool m_underlined = false;
    QRectF m_textFrame;
    QRectF m_trackingArea;
    bool m_mouseInside = false;
    QPointer<QObject> m_clickTarget;
    bool m_hasClickTarget = false;
    Action m_clickAction;
};
