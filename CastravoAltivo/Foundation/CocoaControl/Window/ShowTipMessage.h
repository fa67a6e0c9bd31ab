#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>

class CellTextField;
class ShowTipMessageDelegate;
class TipBubbleWindow;
class QWidget;

// The application's one tip bubble: a short centred text (or any view) in a bubble whose arrow
// points at a spot of a window. Each show moves the one bubble; it closes when it stops being the
// active window, on Escape, or on closeTipWindow, and the delegate hears of every close of a
// visible bubble. GUI thread.
class ShowTipMessage : public QObject {
    Q_OBJECT
public:
    // The one instance, made on first call; deleted when the application object is torn down.
    static ShowTipMessage& share();
    ~ShowTipMessage() override;

    // The bubble, made on first call; hidden in every case.
    TipBubbleWindow* getTipWindow();
    CellTextField* tipTextField() const { return m_tipTextField; }

    // The text in the bubble below `point` (in `window`'s coordinates).
    void showTipWithStringPoint(const QString& text, const QPoint& point, QWidget* window);
    // The text in the bubble anchored at the top centre of `control`.
    void showTipWithStringSendControl(const QString& text, QWidget* control);
    // `view` itself (size unchanged) in the bubble anchored at the top centre of `control`. The
    // bubble holds the view until it closes or another content replaces it; the view then goes
    // back to its own parent.
    void showTipWithView(QWidget* view, QWidget* control);

    void closeTipWindow();
    // Closes the bubble when `window` is it.
    void windowDidResignKey(QObject* window);

    ShowTipMessageDelegate* delegate() const { return m_delegate; }
    // Not owned and held weakly: a delegate being destroyed is forgotten.
    void setDelegate(ShowTipMessageDelegate* delegate) { m_delegate = delegate; }
    // Called by every delegate's destructor; does not make the tip when there is none.
    static void delegateDestroyed(ShowTipMessageDelegate* delegate);

private:
    explicit ShowTipMessage(QObject* parent);
    void showText(const QString& text, const QPoint& point, QWidget* window, const QSizeF& measureBounds);
    void present(const QPoint& point, QWidget* window);

    QPointer<TipBubbleWindow> m_tipWindow;
    QPointer<CellTextField> m_tipTextField;
    ShowTipMessageDelegate* m_delegate = nullptr;
};
