#pragma once

#include <QPointer>
#include <QWidget>

// A frameless child window kept over a player's view, for controls that must stay above the
// picture (the crop overlay, control bars). One shared window; GUI thread.
class HighLevelSubWindow : public QWidget {
    Q_OBJECT
public:
    // The shared window, made on first use (without a parent; it follows the view it is put over).
    static HighLevelSubWindow* window();

    // Puts the window over `view` (its whole area) and keeps it there as the view moves.
    void placeOver(QWidget* view);
    QWidget* placedOver() const { return m_view; }
    // Re-places and redraws it, after what it shows moved.
    void reFresh();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    HighLevelSubWindow();
    QPointer<QWidget> m_view;
};
