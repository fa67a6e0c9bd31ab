#pragma once

#include <QPushButton>

// A link-like button: the pointing-hand cursor over its whole area, but a press counts only on
// its right-aligned content, the strip of the content's natural width plus 8 at the right edge.
// GUI thread.
class MGHandCurButton : public QPushButton {
    Q_OBJECT
public:
    explicit MGHandCurButton(QWidget* parent = nullptr);

    // The strip that takes presses, in the button's coordinates.
    QRect contentStrip() const;

protected:
    bool hitButton(const QPoint& pos) const override;
};
