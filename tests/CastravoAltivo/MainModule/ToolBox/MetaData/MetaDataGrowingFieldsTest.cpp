// The growing text and token fields and the cells with a background picture.

#include "MainModule/ToolBox/MetaData/CustomComboCell.h"
#include "MainModule/ToolBox/MetaData/TSTGrowth.h"
#include "MainModule/ToolBox/MetaData/TSTTextGrowth.h"
#include "MainModule/ToolBox/MetaData/TSTTokenGrowth.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

// Each row gives a measured height, a direction and the frame that must come back. Direction 1
// keeps the bottom edge at 100 + 40 = 140, so a height of 90 has to start at y 50. The last row
// measures 90 as well, which shows that the direction alone can stop the growth.
TEST(MetaDataGrowingFields, GrowthKeepsTheChosenEdge)
{
    const QRect frame(10, 100, 200, 40);
    const QSizeF created(200, 40);
    const struct {
        qreal measured;
        uint32_t direction;
        QRect expected;
    } cases[] = {
        {10, 0, QRect(10, 100, 200, 40)}, // never lower than created
        {90, 0, QRect(10, 100, 200, 90)}, // the top stays
        {90, 1, QRect(10, 50, 200, 90)},  // the bottom (the unflipped origin) stays
        {90, 2, frame},                   // any other direction leaves it
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TSTGrowth::adjustedFrame(frame, c.measured, created, c.direction), c.expected)
            << c.measured << " " << c.direction;
    }
}

TEST(MetaDataGrowingFields, FieldsGrowWithTheirTextAndKeepTheirTop)
{
    QWidget window;
    window.resize(400, 400);
    auto* field = new TSTTextGrowth(QRect(20, 50, 200, 24), &window);
    window.show();
    // The spy is attached before the first text, so the empty text also proves that no signal is
    // sent while the frame stays the same.
    QSignalSpy moves(field, &TSTTextGrowth::frameDidChange);

    field->setStringValue(QString());
    EXPECT_EQ(field->geometry(), QRect(20, 50, 200, 24));
    EXPECT_EQ(moves.count(), 0);

    field->setStringValue(QStringLiteral("one\ntwo\nthree"));
    EXPECT_EQ(field->y(), 50);
    // Three lines of the field's own font are only a lower bound, which keeps the check
    // independent of the platform's font and margins.
    EXPECT_GE(field->height(), 3 * field->fontMetrics().lineSpacing());
    ASSERT_EQ(moves.count(), 1);
    // The signal carries the old frame first and the new one second.
    EXPECT_EQ(moves.at(0).at(0).toRect(), QRect(20, 50, 200, 24));
    EXPECT_EQ(moves.at(0).at(1).toRect(), field->geometry());

    // Typed lines grow it while editing; emptied again it goes back to its created height.
    window.activateWindow();
    // Keyboard focus, and with it isEditing(), needs an active window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    field->setFocus();
    ASSERT_TRUE(field->isEditing());
    // Ctrl+End puts the caret behind "three", so the typed lines are added at the end instead of
    // splitting the text.
    QTest::keyClick(field, Qt::Key_End, Qt::ControlModifier);
    const int before = field->height();
    for (const char* line : {"four", "five"}) {
        QTest::keyClick(field, Qt::Key_Return);
        QTest::keyClicks(field, QString::fromLatin1(line));
    }
    EXPECT_GT(field->height(), before);
    EXPECT_EQ(field->y(), 50);
    field->setStringValue(QString());
    EXPECT_EQ(field->height(), 24);

    // The token field shows "|"-separated tokens and grows to hold their lines.
    auto* tokens = new TSTTokenGrowth(QRect(20, 200, 120, 26), &window);
    // Three names do not fit on one line of a field 120 wide, so it has to become taller than 26.
    tokens->setObjectValue({QStringLiteral("Alice Able"), QStringLiteral("Bob Baker"), QStringLiteral("Carol Cole")});
    EXPECT_EQ(tokens->stringValue(), QStringLiteral("Alice Able|Bob Baker|Carol Cole"));
    EXPECT_EQ(tokens->objectValue().size(), 3);
    EXPECT_EQ(tokens->y(), 200);
    EXPECT_GT(tokens->height(), 26);
    // Splitting at "|" gives a blank, " Dan " and an empty part; only the middle one survives,
    // trimmed, and the height falls back to the created 26.
    tokens->setStringValue(QStringLiteral(" | Dan |"));
    EXPECT_EQ(tokens->objectValue(), QStringList{QStringLiteral("Dan")});
    EXPECT_EQ(tokens->height(), 26);
}

TEST(MetaDataGrowingFields, CellsDrawTheirBackgroundPicture)
{
    // One solid colour gives the same expected pixel however the picture is scaled or tiled.
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(QColor(10, 200, 30));

    CustomComboCell combo;
    combo.resize(160, 24);
    const QImage plain = combo.grab().toImage();
    combo.setBackgroundImg(picture);
    const QImage pictured = combo.grab().toImage();
    EXPECT_EQ(pictured.pixelColor(2, 12), QColor(10, 200, 30));
    EXPECT_NE(plain.pixelColor(2, 12), QColor(10, 200, 30));

    TSTTokenGrowth tokens(QRect(0, 0, 160, 30));
    tokens.cell().setBackgroundImg(picture);
    tokens.setObjectValue({QStringLiteral("Ann")});
    const QImage drawn = tokens.grab().toImage();
    // The position is counted from the grabbed image's own size, so it stays in the corner at any
    // scale factor, away from the one short token.
    EXPECT_EQ(drawn.pixelColor(drawn.width() - 3, drawn.height() - 3), QColor(10, 200, 30));
}
