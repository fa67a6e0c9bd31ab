#pragma once

#include "BasicModule/FormatSelector/FSColorView.h"

#include <QPointer>
#include <QRect>

#include <cstdint>

class QPropertyAnimation;

// A coloured bar that slides along a track (the view's own colour) under the selected slot of a
// strip, or to any rectangle. Moves take 0.2 s with an ease-in curve when animated. GUI thread.
class FSTabIndicator : public FSColorView {
    Q_OBJECT
public:
    static constexpr uint64_t kNotFound = UINT64_MAX;
    static constexpr int kAnimationMs = 200;

    FSTabIndicator(const QRect& frame, uint64_t optionsAmount, uint64_t selectedOptionIndex, QWidget* parent = nullptr);

    uint64_t optionsAmount() const { return m_optionsAmount; }
    uint64_t optionIndex() const { return m_optionIndex; }
    ThemeColor indicatorColor() const { return m_indicatorColor; }
    void setIndicatorColor(const ThemeColor& color);

    // An index past the last slot takes the last; without slots nothing is shown.
    void moveToIndex(uint64_t index, bool animated);
    // The bar to `rect` (this view's coordinates); the null rectangle is ignored.
    void moveToPoint(const QRect& rect, bool animated);
    // The bar, null until it is first needed.
    FSColorView* indicatorView() const { return m_indicatorView; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    FSColorView* bar(const QRect& frame);
    void place(const QRect& frame, bool animated);
    QRect slotRect(uint64_t index) const;

    uint64_t m_optionsAmount;
    uint64_t m_optionIndex;
    ThemeColor m_indicatorColor;
    FSColorView* m_indicatorView = nullptr;
    QPointer<QPropertyAnimation> m_animation;
};
