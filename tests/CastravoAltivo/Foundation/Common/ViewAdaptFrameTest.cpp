#include "Foundation/Common/ViewAdaptFrame.h"

#include <QWidget>

#include <gtest/gtest.h>

namespace {

class Sized : public QWidget {
public:
    explicit Sized(QSize hint) : m_hint(hint) {}
    QSize sizeHint() const override { return m_hint; }

private:
    QSize m_hint;
};

TEST(ViewAdaptFrame, FitsKeepingTheChosenEdge)
{
    QWidget parent;
    Sized view(QSize(60, 20));
    view.setParent(&parent);

    const struct {
        int alignment;
        double padding;
        bool noLess;
        QRect result;
    } rows[] = {
        {0, 10, true, QRect(100, 50, 80, 30)},  // room enough: the frame stays
        {0, 30, true, QRect(100, 50, 120, 30)}, // padding above half the room: content + 2 x padding
        {1, 30, true, QRect(60, 50, 120, 30)},  // right edge kept
        {2, 30, true, QRect(80, 50, 120, 30)},  // centre kept
        {1, 0, false, QRect(120, 50, 60, 20)},  // the content's size
    };
    for (const auto& row : rows) {
        view.setGeometry(100, 50, 80, 30);
        ViewAdaptFrame::frameToFitWithAlign(&view, row.alignment, row.padding, row.noLess);
        EXPECT_EQ(view.geometry(), row.result) << row.alignment << " " << row.padding;
    }

    view.setGeometry(100, 50, 80, 30);
    ViewAdaptFrame::moveHorizontally(&view, -15);
    EXPECT_EQ(view.pos(), QPoint(85, 50));
    ViewAdaptFrame::setMaxX(&view, 200);
    EXPECT_EQ(view.geometry(), QRect(120, 50, 80, 30));
    ViewAdaptFrame::moveToX(&view, 7);
    EXPECT_EQ(view.pos(), QPoint(7, 50));
}

} // namespace
