/*
 * Checks text field cells by asking for their rectangles directly and by drawing them into
 * off-screen images whose pixels are then read. The expected geometry is taken mainly from the
 * cell's own title rectangle, platform rectangle or measured text, so exact font metrics stay out
 * of the checks. The themed cells find their backgrounds in a slice sheet, which a fixture
 * registers with the shared SlicesManager and drops again afterwards. The last cases put cells
 * behind real widgets, where a field editor opens over the cell, takes the keys and hands its text
 * back.
 */
#include "Foundation/CocoaControl/Cell/CellTextField.h"
#include "Foundation/CocoaControl/Cell/FieldEditor.h"
#include "Foundation/CocoaControl/Cell/MGSearchFieldCell.h"
#include "Foundation/CocoaControl/Cell/MGTextFieldCell.h"
#include "Foundation/CocoaControl/Cell/MGTokenTextFieldCell.h"
#include "Foundation/CocoaControl/Cell/MiddleTextAndInstallImageCell.h"
#include "Foundation/CocoaControl/Cell/MiddleTextFieldCellSpace.h"
#include "Foundation/CocoaControl/Cell/SearchField.h"
#include "Foundation/CocoaControl/Cell/TextFieldCellDelegate.h"
#include "Foundation/CocoaControl/Cell/VerticalCenteredTextFieldCell.h"
#include "Foundation/CocoaControl/Cell/VerticallyCenteredTextFieldCell.h"
#include "Groundel/SlicesManager.h"

#include "support/SliceSheetFixture.h"
#include "support/TestHome.h"

#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A pixel size keeps the measured text independent of the screen's logical DPI, which a point size
// would follow. Qt substitutes another family when this one is not installed, so callers compare
// with measured sizes and not with fixed widths.
QFont font(int pixelSize)
{
    QFont f(QStringLiteral("Noto Sans"));
    f.setPixelSize(pixelSize);
    return f;
}

// A single flat colour lets any one pixel tell which image was drawn.
QImage solid(const QSize& size, const QColor& color)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return image;
}

// Draws the cell with its frame at the origin, so a cell coordinate is also an image coordinate.
// The background colour remains wherever the cell paints nothing.
QImage render(TextFieldCell& cell, const QSize& size, const QColor& background = Qt::white)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A QImage made from a size starts with uninitialised pixels, so it has to be filled before
    // the cell draws on it.
    image.fill(background);
    QPainter painter(&image);
    cell.drawWithFrame(painter, QRectF(QPointF(), size));
    return image;
}

} // namespace

TEST(MiddleTextFieldCell, CentresTextThatFitsAndStartsWideTextAtTheLeft)
{
    MiddleTextFieldCell cell;
    cell.setFont(font(13));
    cell.setAlignment(TextAlignmentCenter);
    const QRectF frame(10, 20, 200, 40);
    // The title rectangle is the reference for all positions below, because the text is placed
    // inside it and not inside the raw frame.
    const QRectF title = cell.titleRectForBounds(frame);

    cell.setStringValue(QStringLiteral("Hi"));
    const QRectF narrow = cell.centeredTextRect(cell.attributedStringValue(), frame);
    EXPECT_NEAR(narrow.center().x(), title.center().x(), 1);
    EXPECT_NEAR(narrow.center().y(), title.center().y(), 1);

    // Sixty Ws at 13 pixels run far past the 200-point frame. Plain centring would give such a
    // text a negative offset and cut off its beginning, so x has to stop at the title's left edge
    // while the vertical centring still applies.
    cell.setStringValue(QString(60, QLatin1Char('W')));
    const QRectF wide = cell.centeredTextRect(cell.attributedStringValue(), frame);
    EXPECT_GT(wide.width(), title.width());
    EXPECT_EQ(wide.x(), title.x());
    EXPECT_NEAR(wide.center().y(), title.center().y(), 1);

    // A left-aligned text is not centred horizontally.
    cell.setAlignment(TextAlignmentLeft);
    cell.setStringValue(QStringLiteral("Hi"));
    EXPECT_EQ(cell.centeredTextRect(cell.attributedStringValue(), frame).x(), title.x());

    // The indented variant starts 20 points further right.
    MiddleTextFieldCellSpace space;
    EXPECT_EQ(space.titleRectForBounds(frame).x(), title.x() + 20);
    // The right edge stays where it was, so the indent costs 20 points of width and does not push
    // the text out of the frame.
    EXPECT_EQ(space.titleRectForBounds(frame).right(), title.right());
}

TEST(VerticalCenteredTextFieldCell, DrawingRectangleShrinksOnlyWhenTheTextIsShorter)
{
    VerticalCenteredTextFieldCell cell;
    cell.setFont(font(13));
    cell.setStringValue(QStringLiteral("Holiday"));
    // The height the text needs when 200 points of width are available. It is measured, so the
    // checks hold for whatever font is really used.
    const qreal textHeight = cell.cellSizeForBounds(QRectF(0, 0, 200, 60)).height();
    const QRectF tall = cell.drawingRectForBounds(QRectF(0, 0, 200, 60));
    EXPECT_EQ(tall.height(), textHeight);
    // The bounds are 60 high, so their middle is at 30 whatever the text height is.
    EXPECT_NEAR(tall.center().y(), 30, 0.01);

    // With 3 points less than the text needs there is nothing to centre. The qualified call
    // bypasses the override and gives the base class's rectangle, which the override has to return
    // unchanged.
    const QRectF platform = cell.TextFieldCell::drawingRectForBounds(QRectF(0, 0, 200, textHeight - 3));
    EXPECT_EQ(cell.drawingRectForBounds(QRectF(0, 0, 200, textHeight - 3)), platform);
    // The boundary case: a text exactly as high as the bounds does not count as shorter, so the
    // base rectangle is expected here too.
    const QRectF exact = cell.TextFieldCell::drawingRectForBounds(QRectF(0, 0, 200, textHeight));
    EXPECT_EQ(cell.drawingRectForBounds(QRectF(0, 0, 200, textHeight)), exact);
}

TEST(MiddleTextAndImageCell, ImagePlacesAndTextRectangles)
{
    MiddleTextAndImageCell cell;
    cell.setFont(font(13));
    const QRectF frame(0, 0, 300, 40);
    const QRectF title = cell.titleRectForBounds(frame);
    // Without an image: the vertically centred rectangle.
    cell.setStringValue(QStringLiteral("Clip"));
    const QRectF plain = cell.drawingRectForBounds(frame);

    cell.setImage(solid(QSize(24, 16), Qt::red));
    const QRectF withImage = cell.drawingRectForBounds(frame);
    // For an image 24 wide the text starts 24 + 10 = 34 points further right and loses 24 + 30 =
    // 54 points of width, which leaves its right edge 20 points further in than before.
    EXPECT_EQ(withImage.x(), plain.x() + 24 + 10);
    EXPECT_EQ(withImage.width(), plain.width() - 24 - 30);
    // While editing the platform's rectangle is answered as it is.
    cell.setEditingOrSelecting(true);
    // Editing turns off both the vertical centring and the room made for the image. The flag is
    // cleared right after, so the image checks below see a cell at rest.
    EXPECT_EQ(cell.drawingRectForBounds(frame), cell.TextFieldCell::drawingRectForBounds(frame));
    cell.setEditingOrSelecting(false);

    // The direct value picks the image's place: 1 near the left edge, 0 behind the text, 7 at the
    // title's origin. The third row measures the text while the table is being built, when the
    // cell still holds "Clip"; the loop replaces the string later, so the measuring cannot be
    // moved into it unchanged.
    const struct {
        int64_t direct;
        QString value;
        qreal x;
    } rows[] = {
        {1, QStringLiteral("Clip"), title.x() + 5},
        {0, QString(), title.x() + 5}, // after an empty text: 5 points in
        {0, QStringLiteral("Clip"),
         title.x() + 5 + cell.attributedStringValue().sizeForWidth(title.width(), title.height()).width()},
        {7, QStringLiteral("Clip"), title.x()},
    };
    for (const auto& row : rows) {
        cell.setDirect(row.direct);
        cell.setStringValue(row.value);
        const QRectF image = cell.imageRectForFrame(frame);
        EXPECT_EQ(image.x(), row.x) << row.direct << " " << qPrintable(row.value);
        // Except for 7, the image is centred vertically: in a title 40 high, an image of 16 would
        // start (40 - 16) / 2 = 12 points down.
        EXPECT_EQ(image.y(), row.direct == 7 ? title.y() : title.y() + (title.height() - 16) / 2) << row.direct;
        EXPECT_EQ(image.size(), QSizeF(24, 16));
    }
}

TEST(MiddleTextAndInstallImageCell, PieCoversWhatIsLeftAndVanishesAbove100)
{
    MiddleTextAndInstallImageCell cell;
    cell.setImage(solid(QSize(40, 40), Qt::white));
    cell.setInstallImage(solid(QSize(40, 40), QColor(0, 0, 255)));
    cell.setDirect(7); // at the title rectangle's origin
    const QSize size(200, 40);
    const QPoint centre = cell.imageRectForFrame(QRectF(QPointF(), size)).center().toPoint();
    // Clockwise from the top: at 75 % only the upper right quarter is still to do.
    const QPoint upperLeft = centre + QPoint(-8, -8);
    // Both samples are 8 points off the centre on each axis, about 11 points away from it and
    // clear of the straight edges between the quarters.
    const QPoint upperRight = centre + QPoint(8, -8);

    cell.setProgress(0);
    QImage image = render(cell, size);
    // A full disc of dark grey over the blue overlay.
    EXPECT_LT(qBlue(image.pixel(upperLeft)), 120);
    // The base image and the overlay both have a blue value of 255, so a value under 120 can only
    // come from the pie drawn over them.
    EXPECT_LT(qBlue(image.pixel(upperRight)), 120);

    cell.setProgress(75);
    image = render(cell, size);
    EXPECT_LT(qBlue(image.pixel(upperRight)), 120);
    // Pure blue shows that the overlay is drawn here and that the pie no longer covers it.
    EXPECT_EQ(image.pixel(upperLeft), qRgb(0, 0, 255));

    // At exactly 100 nothing is left for the pie, but the overlay itself is still drawn.
    cell.setProgress(100);
    image = render(cell, size);
    EXPECT_EQ(image.pixel(upperRight), qRgb(0, 0, 255));

    cell.setProgress(101); // neither the overlay nor the pie
    image = render(cell, size);
    EXPECT_EQ(image.pixel(upperRight), qRgb(255, 255, 255));
}

// Registers a sheet in which the themed slice is green and the custom one blue, so the middle
// pixel of a drawn cell names its background. The manager is shared by the whole process, so
// TearDown empties it to keep these slices out of other tests.
class MGTextFieldCellSheet : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString folder = TestHome::path() + QStringLiteral("/sheets");
        QDir().mkpath(folder);
        const QString path = SliceSheetFixture::write(
            folder, QStringLiteral("MainSlice"),
            {{QStringLiteral("Slice-picture-613_"), QSize(20, 20), QColor(0, 200, 0), QMarginsF(4, 4, 4, 4)},
             {QStringLiteral("custom"), QSize(20, 20), QColor(0, 0, 200), QMarginsF(4, 4, 4, 4)}});
        // A fatal failure in SetUp keeps the test body from running, so no pixel is compared
        // without its sheet.
        ASSERT_TRUE(SlicesManager::defaultManager().addConfigFile(path));
    }
    void TearDown() override { SlicesManager::defaultManager().removeAllConfigFiles(); }
};

TEST_F(MGTextFieldCellSheet, ThemedStyleAlwaysDrawsItsSliceAndStyleZeroDrawsWhatIsStored)
{
    MGTextFieldCell cell;
    EXPECT_EQ(cell.style(), 1u);
    EXPECT_EQ(cell.drawMode(), 2);
    EXPECT_FALSE(cell.drawsBackground());
    // Under style 1 the getter keeps answering the themed slice, yet the name given here is
    // stored: it shows up in blue below as soon as the style becomes 0, without being set again.
    cell.setNormalBGImageSliceName(QStringLiteral("custom"));
    cell.setImageName(QStringLiteral("MainSlice"));
    EXPECT_EQ(cell.normalBGImageSliceName(), QStringLiteral("Slice-picture-613_"));
    EXPECT_EQ(render(cell, QSize(100, 30)).pixel(50, 15), qRgb(0, 200, 0));
    EXPECT_EQ(cell.resolvedTextColor(), ThemeColor::commonTextColor().color());

    cell.setStyle(0);
    EXPECT_EQ(render(cell, QSize(100, 30)).pixel(50, 15), qRgb(0, 0, 200));
    cell.setNormalBGImageSliceName(QString());
    cell.setImageName(QString());
    // With both names empty nothing is painted, and the white that render() filled in remains.
    EXPECT_EQ(render(cell, QSize(100, 30)).pixel(50, 15), qRgb(255, 255, 255));
    EXPECT_EQ(cell.highlightColorWithFrame(QRectF()), QColor(Qt::red));

    // The token cell draws its inner cell's background; without one it draws none.
    MGTokenTextFieldCell tokens;
    EXPECT_EQ(render(tokens, QSize(100, 30)).pixel(50, 15), qRgb(0, 200, 0));
    // Passing false leaves out the inner cell, so the style set next has nowhere to go and style()
    // answers 0.
    MGTokenTextFieldCell bare(false);
    bare.setStyle(1);
    EXPECT_EQ(bare.style(), 0u);
    EXPECT_EQ(render(bare, QSize(100, 30)).pixel(50, 15), qRgb(255, 255, 255));
    // The string is split at the commas, each piece is trimmed and blank pieces are dropped: " "
    // disappears and " bb" becomes "bb", which leaves three tokens.
    tokens.setStringValue(QStringLiteral("a, , bb,c"));
    EXPECT_EQ(tokens.tokens(), (QStringList{QStringLiteral("a"), QStringLiteral("bb"), QStringLiteral("c")}));
    const QList<QRectF> rects = tokens.tokenRectsForFrame(QRectF(0, 0, 200, 30));
    // Stops the test here on a wrong count, because the next line indexes into the list.
    ASSERT_EQ(rects.size(), 3);
    EXPECT_LT(rects[0].right(), rects[1].left());
}

TEST(VerticallyCenteredTextFieldCell, EditingFrameSitsOnTheFontLine)
{
    VerticallyCenteredTextFieldCell cell;
    cell.setFont(font(13));
    EXPECT_EQ(cell.insertionPointColor(), QColor(Qt::black));
    // An empty text has no height, so floor((41 - 0) / 2) = 20 points go from the top and from the
    // bottom, and 41 - 40 = 1 point is left.
    EXPECT_EQ(cell.adjustedFrameToVerticallyCenterText(QRectF(0, 0, 100, 41)), QRectF(0, 20, 100, 1));
    cell.setStringValue(QStringLiteral("Text"));
    const qreal h = cell.attributedStringValue().sizeForWidth(100, 41).height();
    const QRectF frame = cell.adjustedFrameToVerticallyCenterText(QRectF(0, 0, 100, 41));
    // Rounding down keeps the frame from getting smaller than the text. A text 18 high would give
    // floor(23 / 2) = 11 and a frame of 41 - 22 = 19.
    const int offset = int(std::floor((41 - h) / 2));
    EXPECT_NEAR(frame.height(), 41 - 2 * offset, 0.01);
    EXPECT_LE(frame.y(), offset);
    // The top edge is not pinned to the plain offset: it may lie above it, but by less than 3
    // points.
    EXPECT_GT(frame.y(), offset - 3);

    cell.setInsertionPointColor(Qt::green);
    FieldEditor editor;
    cell.setUpFieldEditorAttributes(editor);
    EXPECT_EQ(editor.insertionPointColor(), QColor(Qt::green));
    MGTextFieldCell themed;
    // The same editor is used again on purpose of the check: the themed cell has to replace the
    // green left by the first cell.
    themed.setUpFieldEditorAttributes(editor);
    EXPECT_EQ(editor.insertionPointColor(), ThemeColor::commonTextColor().color());
}

TEST(MGSearchFieldCell, ThemedSetUpAndTextRectangle)
{
    // No sheet is registered for this case, since only names, colours and rectangles are read and
    // nothing is drawn.
    MGSearchFieldCell cell;
    EXPECT_EQ(cell.imageName(), QStringLiteral("MainSlice"));
    EXPECT_EQ(cell.drawMode(), 1);
    EXPECT_EQ(cell.placeholderString(), QStringLiteral("Search"));
    EXPECT_EQ(cell.resolvedTextColor(), ThemeColor::commonTextColor().color());
    const QRectF bounds(0, 0, 200, 24);
    const QRectF text = cell.searchTextRectForBounds(bounds);
    EXPECT_EQ(text.x(), MGSearchFieldCell::kButtonAreaWidth + 5);
    // The text starts 5 points after the left button area and loses 8 beyond the two areas, so it
    // ends 3 points before the right one.
    EXPECT_EQ(text.width(), 200 - 2 * MGSearchFieldCell::kButtonAreaWidth - 8);
    EXPECT_FALSE(text.intersects(cell.searchButtonRectForBounds(bounds)));
    EXPECT_FALSE(text.intersects(cell.cancelButtonRectForBounds(bounds)));
}

TEST(SearchField, TypingClearingAndSearching)
{
    SearchField field;
    field.resize(200, 24);
    field.show();
    QSignalSpy changed(&field, &SearchField::searchTextChanged);
    QSignalSpy requested(&field, &SearchField::searchRequested);
    QTest::keyClicks(field.editor(), QStringLiteral("cat"));
    EXPECT_EQ(field.stringValue(), QStringLiteral("cat"));
    // One signal for each typed character, not one for the whole string.
    EXPECT_EQ(changed.count(), 3);
    QTest::keyClick(field.editor(), Qt::Key_Return);
    ASSERT_EQ(requested.count(), 1);
    // Taking the entry out sets the count back to 0, so the single request counted at the end
    // comes from the cancel click: clearing the text searches too.
    EXPECT_EQ(requested.takeFirst().first().toString(), QStringLiteral("cat"));
    // The cancel button belongs to the cell, so the place to click is worked out from the cell's
    // rectangle for the field's bounds.
    const QPoint cancel = field.cell()->cancelButtonRectForBounds(QRectF(field.rect())).center().toPoint();
    QTest::mouseClick(&field, Qt::LeftButton, {}, cancel);
    EXPECT_TRUE(field.stringValue().isEmpty());
    EXPECT_EQ(requested.count(), 1);
}

TEST(CellTextField, EditingOpensTheFieldEditorAtTheEditingFrame)
{
    CellTextField field(std::make_unique<MGTextFieldCell>());
    field.resize(200, 30);
    field.setStringValue(QStringLiteral("old"));
    field.show();
    QTest::mouseClick(&field, Qt::LeftButton);
    EXPECT_EQ(field.currentEditor(), nullptr); // not editable
    field.cell()->setEditable(true);
    QTest::mouseClick(&field, Qt::LeftButton);
    FieldEditor* editor = field.currentEditor();
    ASSERT_NE(editor, nullptr);
    // The editing frame may have fractions; toAlignedRect() grows it outwards to whole points, so
    // no part of the frame is lost.
    EXPECT_EQ(editor->geometry(), field.cell()->editingFrameForBounds(QRectF(field.rect())).toAlignedRect());
    EXPECT_EQ(editor->text(), QStringLiteral("old"));
    QSignalSpy ended(&field, &CellTextField::textDidEndEditing);
    // Selecting the old text makes the first key replace it. Otherwise "old" would remain in the
    // result.
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("new"));
    QTest::keyClick(editor, Qt::Key_Return);
    ASSERT_EQ(ended.count(), 1);
    EXPECT_EQ(field.stringValue(), QStringLiteral("new"));
    // Return has ended the editing, so the local editor pointer is not to be used from here on.
    EXPECT_EQ(field.currentEditor(), nullptr);
    EXPECT_FALSE(field.cell()->isEditingOrSelecting());
}

TEST(TextFieldCellDelegate, DrawsItemsWithTheCellAndEditsInItsFrame)
{
    QStandardItemModel model(2, 1);
    model.setData(model.index(0, 0), QStringLiteral("first"));
    model.setData(model.index(1, 0), QStringLiteral("second"));
    auto prototype = std::make_unique<MiddleTextAndImageCell>();
    TextFieldCellDelegate delegate(std::move(prototype));
    // The static cast relies on every cell made by the delegate having the prototype's type, which
    // the dynamic_cast below checks for one of them.
    delegate.setConfigure([](TextFieldCell& cell, const QModelIndex& index) {
        static_cast<MiddleTextAndImageCell&>(cell).setImage(solid(QSize(10, 10), index.row() ? Qt::blue : Qt::red));
    });
    const std::unique_ptr<TextFieldCell> cell = delegate.cellForIndex(model.index(1, 0));
    EXPECT_EQ(cell->stringValue(), QStringLiteral("second"));
    EXPECT_NE(dynamic_cast<MiddleTextAndImageCell*>(cell.get()), nullptr);

    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 200, 30);
    QImage viaDelegate(200, 30, QImage::Format_ARGB32_Premultiplied);
    viaDelegate.fill(Qt::white);
    {
        // The inner scope ends the painter before the image is compared.
        QPainter painter(&viaDelegate);
        delegate.paint(&painter, option, model.index(1, 0));
    }
    // With a default option the delegate has to add nothing of its own, so its picture equals the
    // one the cell draws directly.
    EXPECT_EQ(viaDelegate, render(*cell, QSize(200, 30)));

    QTableView view;
    view.setModel(&model);
    // A view does not take ownership of its delegate or model. Both are declared before the view
    // here and therefore outlive it.
    view.setItemDelegate(&delegate);
    view.resize(300, 200);
    view.show();
    view.edit(model.index(0, 0));
    auto* editor = view.findChild<FieldEditor*>();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), QStringLiteral("first"));
    editor->setText(QStringLiteral("renamed"));
    // Called directly, in place of the commit that the view would trigger when editing ends.
    delegate.setModelData(editor, &model, model.index(0, 0));
    EXPECT_EQ(model.data(model.index(0, 0)).toString(), QStringLiteral("renamed"));
}
