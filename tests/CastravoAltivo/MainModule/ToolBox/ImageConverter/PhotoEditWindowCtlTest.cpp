/*
 * Tests the crop and rotate editor, first through its static size and number rules and then
 * through the real windows. In the second test the converter window opens the editor through a
 * replaceable run function. The test's own function types sizes, rotates and presses OK or Cancel
 * in place of a user. The edits end up in the picture item, where crop, orientation, output size
 * and thumbnail are checked. A second opening starts from those saved edits and is cancelled,
 * which must leave the item as it was.
 */
#include "MainModule/ToolBox/ImageConverter/PhotoEditWindowCtl.h"
#include "Foundation/CocoaControl/Control/MGHoverButton.h"
#include "ImageConverterTestSupport.h"
#include "MainModule/ToolBox/ImageConverter/FSNumberFormatter.h"
#include "MainModule/ToolBox/ImageConverter/ICCollectionView.h"
#include "MainModule/ToolBox/ImageConverter/ICCollectionViewItem.h"
#include "MainModule/ToolBox/ImageConverter/ICThumbnailView.h"
#include "MainModule/ToolBox/ImageConverter/IM_ImageItemCtrl.h"
#include "MainModule/ToolBox/ImageConverter/ImageConverterManager.h"
#include "MainModule/ToolBox/ImageConverter/ImageConverterWndCtrl.h"
#include "MainModule/ToolBox/ImageConverter/ImageEffectView.h"

#include <QEnterEvent>
#include <QLineEdit>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Selecting everything first makes the typed text replace the old number instead of adding to it,
// and Return commits the field.
void type(QLineEdit* field, const QString& text)
{
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Return);
}

} // namespace

TEST(PhotoEditWindowCtlTest, TypedCropSizesStayInsideThePicture)
{
    struct Case {
        QRectF current;
        int width;
        int height;
        QRectF expected;
    };
    const QSizeF min(16, 16);
    const QSizeF max(400, 300);
    const QList<Case> cases = {
        {{300, 200, 50, 50}, 200, 80, {200, 200, 200, 80}}, // past the right edge: the origin moves back
        {{300, 200, 50, 50}, 50, 200, {300, 100, 50, 200}}, // past the top edge
        {{10, 10, 50, 50}, 5000, 120, {0, 10, 400, 120}},   // the width lowered to the picture's
        {{10, 10, 50, 50}, 3, 3, {10, 10, 16, 16}},         // raised to the minimum
        {{10, 10, 50, 50}, 100, 300, {10, 0, 100, 300}},
    };
    for (const Case& c : cases) {
        // The size is first brought between min and max, then the origin moves just far enough to
        // fit. In the first case 300 + 200 = 500 exceeds 400, so x becomes 200, while 200 + 80 =
        // 280 fits under 300 and y stays.
        EXPECT_EQ(PhotoEditWindowCtl::typedCropRect(c.current, c.width, c.height, min, max, nullptr, nullptr),
                  c.expected)
            << c.width << "x" << c.height;
    }
    // One digit after the point is the limit, and unfinished input such as an empty field or a
    // trailing point has to pass, since it occurs while typing.
    for (const char* ok : {"12", "-3", "12.5", "12.", "1e3", ""}) {
        EXPECT_TRUE(FSNumberFormatter::stringIsNumber(QString::fromLatin1(ok))) << ok;
    }
    for (const char* refused : {"12.34", "12a", "1.2.3"}) {
        EXPECT_FALSE(FSNumberFormatter::stringIsNumber(QString::fromLatin1(refused))) << refused;
    }
}

TEST(PhotoEditWindowCtlTest, TheGridOpensTheEditorAndOkKeepsTheEdits)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/wide.png";
    ImageConverterTestSupport::topMarked(QSize(400, 300)).save(path);
    // Every call makes an item of its own, so the two cells show the same file without sharing
    // edits.
    auto make = [&] {
        auto item = std::make_shared<IM_ImageItem>(path);
        item->load();
        return IM_ImageItemCtrl::imageItemCtrl(item);
    };
    ImageConverterManager manager;
    ImageConverterWndCtrl wnd(nullptr, &manager);
    wnd.show();
    wnd.addImageItems({make(), make()});
    int opened = 0;
    int answer = 1;
    // Stands in for the modal run. What it returns is taken as the editor's answer, 1 meaning OK,
    // and the captures by reference let the test change that answer between openings.
    wnd.setPhotoEditorRun([&](PhotoEditWindowCtl& editor) {
        ++opened;
        editor.show();
        // The picture is loaded after the window is shown; the size label and the crop view are
        // checked only once it is there.
        EXPECT_TRUE(QTest::qWaitFor([&] { return editor.isLoaded(); }, 10000));
        EXPECT_EQ(editor.originalSizeLabel()->text(), QStringLiteral("400*300"));
        EXPECT_TRUE(editor.cropView()->isVisible());
        EXPECT_EQ(editor.cropView()->parentWidget(), static_cast<QWidget*>(editor.originalPreview()));
        // The full height puts y at 0; then a width past the right edge from x 300 moves the
        // origin back (mend) instead of leaving an empty band.
        editor.cropView()->setResultRect(QRectF(300, 200, 50, 50));
        type(editor.cropWidthField(), "100");
        type(editor.cropHeightField(), "80");
        // From x 300 a width of 200 would reach 500, 100 past the edge, so x moves back to 200.
        type(editor.cropWidthField(), "200");
        MGHoverButton* cancel = nullptr;
        // The two buttons are found by their tool tip and text. The right turn is clicked at both
        // openings, on top of whatever turn the item already has.
        for (MGHoverButton* b : editor.findChildren<MGHoverButton*>()) {
            if (b->toolTip() == QStringLiteral("Rotate Right")) {
                QTest::mouseClick(b, Qt::LeftButton);
            }
            if (b->text() == QStringLiteral("Cancel")) {
                cancel = b;
            }
        }
        // The crop is 200 by 80. One turn shows it as 80 by 200; the second opening starts with
        // that turn saved, and another one brings it back to 200 by 80.
        EXPECT_EQ(editor.outputPreview()->outputImage().size(), answer == 1 ? QSize(80, 200) : QSize(200, 80));
        QTest::mouseClick(answer == 1 ? editor.okButton() : cancel, Qt::LeftButton);
        return answer;
    });
    const auto first = wnd.imageItems().first();
    ICCollectionViewItem* cell = wnd.collectionView()->itemAtIndex(0);
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    // The hover is sent by hand, as no real pointer enters the cell, before its crop button is
    // clicked.
    QCoreApplication::sendEvent(cell, &enter);
    QTest::mouseClick(cell->cropButton(), Qt::LeftButton);
    ASSERT_EQ(opened, 1);
    // The crop is kept in the coordinates of the unturned picture, while the output size below is
    // that after the turn.
    EXPECT_EQ(first->cropRect(), QRectF(200, 0, 200, 80));
    EXPECT_EQ(first->imageOrientation(), 6u);
    EXPECT_EQ(first->convertOpts().value(kCGImagePropertyPixelWidth).toInt(), 80);
    EXPECT_EQ(first->convertOpts().value(kCGImagePropertyPixelHeight).toInt(), 200);
    EXPECT_EQ(first->thumbnail().size(), QSize(80, 200)) << "the edited thumbnail is only width-limited";

    // Any other answer restores what was saved before opening.
    answer = 0;
    QTest::mouseClick(cell->cropButton(), Qt::LeftButton);
    // Shows that the editor really ran again; otherwise the unchanged values below would prove
    // nothing.
    EXPECT_EQ(opened, 2);
    EXPECT_EQ(first->cropRect(), QRectF(200, 0, 200, 80));
    EXPECT_EQ(first->imageOrientation(), 6u);
}
