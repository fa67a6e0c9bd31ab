#pragma once

#include <QMap>
#include <QRect>
#include <QString>
#include <QWidget>

class FloatTipView;

// The floating tip panel: frameless, translucent, above other windows, deleted when closed.
// Nothing in the application shows one. GUI thread.
class FloatTipWindow : public QWidget {
    Q_OBJECT
public:
    // Null for a null view; otherwise a panel over `rect` with the view as its content.
    static FloatTipWindow* create(FloatTipView* view, const QRect& windowRect);

    // Shows `message` right of `control`, vertically centred on it, fading in over 0.4 s; null
    // when the message or the control is missing.
    static FloatTipWindow* showMessage(const QString& message, QWidget* control,
                                       const QMap<QString, QString>& linkInfo);

    FloatTipView* tipView() const { return m_view; }

private:
    explicit FloatTipWindow(FloatTipView* view);

    FloatTipView* m_view;
};
