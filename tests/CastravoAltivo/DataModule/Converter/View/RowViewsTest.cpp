/*
 * Exercises four widgets of the converter list without a running application window: a frame
 * painted from three images, a title field with its length rule, the question that field puts to
 * its delegate, and the cell that paints behind a row. Painting is checked by rendering into a
 * QImage and reading single pixels. Input is checked by sending synthetic keys and clicks, so text
 * passes through the validator as typed text would.
 */
#include "DataModule/Converter/Controller/MediaItemViewCtr.h"
#include "DataModule/Converter/View/BackGroundFrameView.h"
#include "DataModule/Converter/View/HMEditTitle.h"
#include "DataModule/Converter/View/HMEditTitleDelegate.h"
#include "DataModule/Converter/View/MediaItemCell.h"
#include "DataModule/Converter/View/TitleFormatter.h"
#include "Foundation/ThemeKit/ThemeColor.h"
#include "Questrel/IM_MediaItem.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPainter>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

TEST(BackGroundFrameViewTest, MiddlePieces)
{
    // The two caps take 30 of the width and the middle tile is 10 wide. For 45 that leaves 15,
    // which gives one whole tile of 10 and a cut one of 5.
    struct Case {
        qreal width;
        QList<qreal> widths; // of the pieces drawn, in order
    } cases[] = {
        {30, {0}},             // exactly the two caps: one piece of no width
        {20, {}},              // narrower than the caps: no middle
        {50, {10, 10, 0}},     // an exact multiple: a zero piece follows the last whole one
        {45, {10, 5}},         // the last piece is cut
    };
    for (const Case& c : cases) {
        const auto pieces = BackGroundFrameView::middlePieces(QRectF(0, 0, c.width, 8), 10, 10, 20);
        QList<qreal> widths;
        for (const auto& piece : pieces) {
            widths.append(piece.sourceWidth);
            // Source and target widths agree because a tile is cropped to fit, not scaled.
            EXPECT_EQ(piece.target.width(), piece.sourceWidth);
        }
        EXPECT_EQ(widths, c.widths) << c.width;
    }
    // A middle image of no width gives no pieces although 80 is left between the caps, since steps
    // of zero would never reach the right cap.
    EXPECT_TRUE(BackGroundFrameView::middlePieces(QRectF(0, 0, 100, 8), 10, 0, 10).isEmpty());
}

TEST(BackGroundFrameViewTest, DrawsCapsAndTiles)
{
    const auto solid = [](QColor colour, int width) {
        QImage image(width, 8, QImage::Format_ARGB32);
        image.fill(colour);
        return image;
    };
    BackGroundFrameView view;
    view.resize(45, 8);
    QImage bare(view.size(), QImage::Format_ARGB32);
    bare.fill(Qt::white);
    // Empty render flags keep Qt from painting the widget's own background, so the white fill
    // survives wherever the view draws nothing.
    view.render(&bare, QPoint(), QRegion(), QWidget::RenderFlags());
    EXPECT_EQ(bare.pixelColor(20, 4), QColor(Qt::white)); // no images: nothing drawn

    view.setLeftImage(solid(Qt::red, 10));
    view.setMiddleImage(solid(Qt::green, 10));
    view.setRightImage(solid(Qt::blue, 10));
    QImage drawn(view.size(), QImage::Format_ARGB32);
    drawn.fill(Qt::white);
    view.render(&drawn, QPoint(), QRegion(), QWidget::RenderFlags());
    EXPECT_EQ(drawn.pixelColor(5, 4), QColor(Qt::red));
    // The tiles run from 10 to 35, so x = 32 lies in the last one, cut to 5 wide, and x = 40 lies
    // in the right cap.
    EXPECT_EQ(drawn.pixelColor(32, 4), QColor(Qt::green));
    EXPECT_EQ(drawn.pixelColor(40, 4), QColor(Qt::blue));
}

TEST(TitleFormatterTest, LengthLimit)
{
    HMEditTitle field;
    field.setValidator(new TitleFormatter(&field));
    field.setIsEditable(true);
    field.show();
    field.setText(QString(240, QLatin1Char('a')));
    field.setSelection(3, 4);
    QTest::keyClick(&field, Qt::Key_Right); // moves the cursor, drops the selection
    field.setSelection(3, 0);
    field.setCursorPosition(10);
    QTest::keyClicks(&field, QStringLiteral("b")); // the 241st character
    EXPECT_EQ(field.text(), QString(240, QLatin1Char('a')));
    // A refused key must leave the cursor alone as well as the text.
    EXPECT_EQ(field.cursorPosition(), 10);

    // A paste that would make 300 characters is refused whole.
    field.setText(QString(200, QLatin1Char('a')));
    // 200 + 100 passes the limit of 240, and the paste is not trimmed to the 40 characters that
    // would still fit.
    QApplication::clipboard()->setText(QString(100, QLatin1Char('c')));
    field.setCursorPosition(200);
    field.paste();
    EXPECT_EQ(field.text(), QString(200, QLatin1Char('a')));

    // A title the program made longer can still be shortened.
    field.setText(QString(300, QLatin1Char('a')));
    field.setCursorPosition(300);
    // The result of 299 is still over 240, so the rule cannot look at the new length alone: an
    // edit that shortens the text has to pass.
    QTest::keyClick(&field, Qt::Key_Backspace);
    EXPECT_EQ(field.text().size(), 299);
    EXPECT_TRUE(TitleFormatter::isPartialStringValid(QString(240, QLatin1Char('x')), {}));
    EXPECT_FALSE(TitleFormatter::isPartialStringValid(QString(241, QLatin1Char('x')), {}));
    // Characters are not filtered.
    EXPECT_TRUE(TitleFormatter::isPartialStringValid(QStringLiteral("a:b/c"), {}));
}

namespace {
// The field takes its delegate as a plain QObject and has to find out for itself whether this
// interface is there, hence the two bases.
class Asker : public QObject, public HMEditTitleShouldBeginEdit {
public:
    bool answer = true;
    int asked = 0;
    bool hmEditTitleShouldBeginEdit(HMEditTitle*) override
    {
        ++asked;
        return answer;
    }
};
} // namespace

TEST(HMEditTitleTest, ClickAsksTheDelegate)
{
    HMEditTitle field;
    field.show();
    QTest::mouseClick(&field, Qt::LeftButton);
    EXPECT_FALSE(field.isEditable()); // no delegate

    QObject plain;
    field.setDelegate(&plain);
    QTest::mouseClick(&field, Qt::LeftButton);
    EXPECT_FALSE(field.isEditable()); // a delegate without the question

    Asker asker;
    field.setDelegate(&asker);
    QTest::mouseClick(&field, Qt::LeftButton);
    EXPECT_TRUE(field.isEditable());
    EXPECT_FALSE(field.isReadOnly());
    EXPECT_EQ(field.palette().color(QPalette::Base), QColor(Qt::white));
    asker.answer = false;
    // The field is already editable here. A click still asks again, and a refusal takes the
    // editing away.
    QTest::mouseClick(&field, Qt::LeftButton);
    EXPECT_FALSE(field.isEditable());
    EXPECT_TRUE(field.isReadOnly());
    EXPECT_EQ(asker.asked, 2);
}

TEST(MediaItemCellTest, HighlightReachesTheRow)
{
    auto item = std::make_shared<IM_MediaItem>(QStringLiteral("/media/clip.mp4"));
    MediaItemViewCtr row(item);
    QStandardItemModel model(2, 1);
    QTableView table;
    MediaItemCell cell;
    table.setItemDelegate(&cell);
    table.setModel(&model);
    // Hands the row's view to the table's viewport, the widget that the cells are painted on.
    cell.setCustomViewCtr(&row, &table);
    EXPECT_EQ(row.view()->parentWidget(), table.viewport());

    QImage canvas(100, 40, QImage::Format_ARGB32);
    QPainter painter(&canvas);
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 100, 40);
    option.state = QStyle::State_Selected;
    // Painting has a side effect: the cell passes the selected state of the style option on to the
    // row, in both directions.
    cell.paint(&painter, option, model.index(0, 0));
    EXPECT_TRUE(row.isSelected());
    option.state = QStyle::State_None;
    cell.paint(&painter, option, model.index(0, 0));
    EXPECT_FALSE(row.isSelected());
    painter.end();
    EXPECT_EQ(canvas.pixelColor(50, 10).rgb(), ThemeColor::tableViewcommon_Color().color().rgb());
    // y = 39 is the last line of the 40 high cell, where the separator replaces the background
    // seen at y = 10.
    EXPECT_EQ(canvas.pixelColor(50, 39).rgb(), ThemeColor::splitterLineColor().color().rgb());

    // A cell without a row only paints.
    MediaItemCell bare;
    QImage other(10, 10, QImage::Format_ARGB32);
    QPainter otherPainter(&other);
    option.rect = QRect(0, 0, 10, 10);
    bare.paint(&otherPainter, option, model.index(1, 0));
}
