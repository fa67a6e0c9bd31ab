/*
 * Writes small slice sheets to the test home, registers them with a SlicesManager and checks what
 * comes back by lookup and by drawing. A sheet is an XML file naming a picture and the rectangles
 * in it; a slice is then found by its own name together with the sheet's. The drawing tests paint
 * through SliceAssistant, which is given the names alone, so the sheet must already be registered
 * with the shared default manager. That manager keeps its sheets from one test to the next, so a
 * test that expects an empty list depends on what ran before it.
 */
#include "Groundel/SliceAssistant.h"
#include "Groundel/SlicesManager.h"

#include "support/SliceSheetFixture.h"
#include "support/TestHome.h"

#include <QFile>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

QString folder()
{
    return TestHome::path() + QStringLiteral("/sheets");
}

// Caps are given as left, top, right, bottom. The fixture paints them red, so red pixels mark a
// cap and blue or green ones a centre: "button" is red in columns 0 to 3 and 16 to 19 and blue
// between.
QString writeSheet()
{
    return SliceSheetFixture::write(folder(), QStringLiteral("MainSlice"),
                                    {{QStringLiteral("button"), {20, 10}, Qt::blue, {4, 0, 4, 0}},
                                     {QStringLiteral("panel"), {12, 12}, Qt::green, {3, 3, 3, 3}}});
}

// QFile creates no folders, so the sheets folder must exist before this is called. The file is
// closed and flushed when the function returns, so the manager can read the text straight after.
void writeText(const QString& name, const QByteArray& text)
{
    QFile file(folder() + QLatin1Char('/') + name);
    file.open(QIODevice::WriteOnly);
    file.write(text);
}

TEST(SlicesManager, RegistersSheetsAndLooksUpSlices)
{
    SlicesManager& manager = SlicesManager::defaultManager();
    const QString path = writeSheet();
    ASSERT_TRUE(manager.addConfigFile(path));
    EXPECT_EQ(manager.configFiles(), QStringList{path});

    const QImage button = manager.sliceNamed(QStringLiteral("button"), QStringLiteral("MainSlice"));
    ASSERT_EQ(button.size(), QSize(20, 10));
    EXPECT_EQ(button.pixelColor(0, 5), QColor(Qt::red));
    EXPECT_EQ(button.pixelColor(10, 5), QColor(Qt::blue));
    SliceInfo info;
    ASSERT_TRUE(manager.sliceInfo(QStringLiteral("panel"), QStringLiteral("MainSlice"), &info));
    EXPECT_EQ(info.caps, QMarginsF(3, 3, 3, 3));

    // A missing slice is logged once; an empty name asks for none and logs nothing.
    static QStringList logged;
    // The list is static because a Qt message handler is a plain function pointer: the lambda can
    // capture nothing, yet may use a static.
    logged.clear();
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) { logged << text; });
    // Two messages are expected from these four lookups: one for "missing", none for its repeat,
    // one for "button" on the unregistered sheet "window", and none for the empty name.
    EXPECT_TRUE(manager.sliceNamed(QStringLiteral("missing"), QStringLiteral("MainSlice")).isNull());
    EXPECT_TRUE(manager.sliceNamed(QStringLiteral("missing"), QStringLiteral("MainSlice")).isNull());
    EXPECT_TRUE(manager.sliceNamed(QStringLiteral("button"), QStringLiteral("window")).isNull());
    EXPECT_TRUE(manager.sliceNamed(QString(), QStringLiteral("MainSlice")).isNull());
    // The old handler goes back before the checks, so that later messages are not collected here.
    qInstallMessageHandler(previous);
    EXPECT_EQ(logged.size(), 2) << logged.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(logged.filter(QStringLiteral("\"\"")).size(), 0);

    // Clearing the shared manager also lets the next test start from an empty list.
    manager.removeAllConfigFiles();
    EXPECT_TRUE(manager.configFiles().isEmpty());
    EXPECT_TRUE(manager.sliceNamed(QStringLiteral("button"), QStringLiteral("MainSlice")).isNull());
}

TEST(SlicesManager, MalformedSheetsAreRefused)
{
    SlicesManager& manager = SlicesManager::defaultManager();
    writeSheet(); // provides MainSlice.png beside the broken sheets
    // Each row breaks one thing, from text that is not XML to a rectangle leaving the picture. The
    // rows that name MainSlice.png need that picture present, or they would be refused for the
    // wrong reason.
    const struct {
        const char* file;
        const char* text;
    } cases[] = {
        {"notxml.xml", "this is not xml"},
        {"wrongroot.xml", "<sheet image=\"MainSlice.png\"/>"},
        {"unclosed.xml", "<slicesheet image=\"MainSlice.png\"><slice name=\"a\" x=\"0\" y=\"0\" width=\"2\""},
        {"nomeasure.xml", "<slicesheet image=\"MainSlice.png\"><slice name=\"a\" x=\"0\"/></slicesheet>"},
        {"negative.xml", "<slicesheet image=\"MainSlice.png\"><slice name=\"a\" x=\"-1\" y=\"0\" width=\"2\" "
                         "height=\"2\"/></slicesheet>"},
        {"outside.xml", "<slicesheet image=\"MainSlice.png\"><slice name=\"a\" x=\"0\" y=\"0\" width=\"900\" "
                        "height=\"2\"/></slicesheet>"},
        {"nopicture.xml",
         "<slicesheet image=\"none.png\"><slice name=\"a\" x=\"0\" y=\"0\" width=\"2\" height=\"2\"/></slicesheet>"},
        {"empty.xml", ""},
    };
    for (const auto& c : cases) {
        writeText(QLatin1String(c.file), c.text);
        EXPECT_FALSE(manager.addConfigFile(folder() + QLatin1Char('/') + QLatin1String(c.file))) << c.file;
    }
    // Refused sheets must leave no trace: after every failed add, the list of registered files is
    // still empty.
    EXPECT_FALSE(manager.addConfigFile(folder() + QStringLiteral("/absent.xml")));
    EXPECT_TRUE(manager.configFiles().isEmpty());
}

// A sheet read ahead on the worker is the one later asked for; one forgotten or registered again
// while the worker reads it keeps the worker's read out.
TEST(SlicesManager, SheetsReadAheadGiveTheirSlicesUnlessReplacedMeanwhile)
{
    // A manager of its own keeps the timing of the worker's reads away from the shared one.
    SlicesManager manager;
    const QString first = writeSheet();
    // Same sheet name, different folder and look: an 8 by 8 yellow button against the 20 by 10
    // blue one, so a lookup shows which file answered.
    const QString second = SliceSheetFixture::write(folder() + QStringLiteral("/other"), QStringLiteral("MainSlice"),
                                                    {{QStringLiteral("button"), {8, 8}, Qt::yellow, {0, 0, 0, 0}}});
    const auto button = [&manager] {
        return manager.sliceNamed(QStringLiteral("button"), QStringLiteral("MainSlice"));
    };

    ASSERT_TRUE(manager.addConfigFileOnFirstUse(first));
    // "absent" was not registered; it must be passed over without keeping MainSlice from being
    // read.
    manager.readAhead({QStringLiteral("absent"), QStringLiteral("MainSlice")});
    EXPECT_EQ(button().size(), QSize(20, 10));
    manager.readAhead({QStringLiteral("MainSlice")}); // read already: nothing to do

    manager.removeAllConfigFiles();
    ASSERT_TRUE(manager.addConfigFileOnFirstUse(first));
    manager.readAhead({QStringLiteral("MainSlice")});
    // The second file takes over the name while the first may still be being read. The lookup must
    // give yellow at once, and again after the worker has finished.
    ASSERT_TRUE(manager.addConfigFileOnFirstUse(second));
    EXPECT_EQ(button().pixelColor(4, 4), QColor(Qt::yellow));
    manager.readAhead({}); // waits for the worker, whose read of the first file must not land
    EXPECT_EQ(button().pixelColor(4, 4), QColor(Qt::yellow));

    ASSERT_TRUE(manager.addConfigFileOnFirstUse(first));
    manager.readAhead({QStringLiteral("MainSlice")});
    // Here the sheet is forgotten during the read. Once the worker is done, its late result must
    // not bring the sheet back, so the lookup stays null.
    manager.removeAllConfigFiles();
    manager.readAhead({});
    EXPECT_TRUE(button().isNull());
}

class Canvas {
public:
    // A new QImage has undefined pixels; the white fill gives the checks a known background.
    explicit Canvas(QSize size) : image(size, QImage::Format_ARGB32) { image.fill(Qt::white); }
    QColor at(int x, int y) const { return image.pixelColor(x, y); }
    QImage image;
};

TEST(SliceAssistant, CapsKeepTheirSizeWhenTheDestinationGrows)
{
    ASSERT_TRUE(SlicesManager::defaultManager().addConfigFile(writeSheet()));
    Canvas three({100, 10});
    {
        // The inner block ends the painter before the pixels are read.
        QPainter painter(&three.image);
        SliceAssistant::draw3PartImage(painter, QRectF(0, 0, 100, 10), QStringLiteral("button"),
                                       QStringLiteral("MainSlice"), QPainter::CompositionMode_SourceOver, 1.0, true);
    }
    // Caps stay 4 wide at both ends; the centre stretches over the rest.
    EXPECT_EQ(three.at(3, 5), QColor(Qt::red));
    EXPECT_EQ(three.at(4, 5), QColor(Qt::blue));
    EXPECT_EQ(three.at(50, 5), QColor(Qt::blue));
    EXPECT_EQ(three.at(95, 5), QColor(Qt::blue));
    EXPECT_EQ(three.at(96, 5), QColor(Qt::red));

    // The target covers columns 10 to 49 and rows 5 to 34. With caps of 3, the left one is columns
    // 10 to 12, the right 47 to 49, the top rows 5 to 7 and the bottom 32 to 34, so (46, 31) is
    // the last centre pixel.
    Canvas nine({60, 40});
    {
        QPainter painter(&nine.image);
        SliceAssistant::draw9PartImage(painter, QRectF(10, 5, 40, 30), QStringLiteral("panel"),
                                       QStringLiteral("MainSlice"), QPainter::CompositionMode_SourceOver, 1.0, true);
    }
    EXPECT_EQ(nine.at(9, 20), QColor(Qt::white));  // outside
    EXPECT_EQ(nine.at(12, 20), QColor(Qt::red));   // left edge, 3 wide
    EXPECT_EQ(nine.at(13, 20), QColor(Qt::green)); // centre
    EXPECT_EQ(nine.at(30, 7), QColor(Qt::red));    // top edge, 3 high
    EXPECT_EQ(nine.at(30, 8), QColor(Qt::green));
    EXPECT_EQ(nine.at(46, 31), QColor(Qt::green));
    EXPECT_EQ(nine.at(47, 31), QColor(Qt::red)); // right edge, 3 wide
    EXPECT_EQ(nine.at(48, 32), QColor(Qt::red)); // bottom right corner

    // Half alpha over white; an unknown slice draws nothing.
    Canvas faded({20, 10});
    {
        QPainter painter(&faded.image);
        SliceAssistant::draw3PartImage(painter, QRectF(0, 0, 20, 10), QStringLiteral("button"),
                                       QStringLiteral("MainSlice"), QPainter::CompositionMode_SourceOver, 0.5, true);
        // Drawn second and at full strength, so anything it painted would spoil the faded colour
        // checked below.
        SliceAssistant::draw3PartImage(painter, QRectF(0, 0, 20, 10), QStringLiteral("nothing"),
                                       QStringLiteral("MainSlice"), QPainter::CompositionMode_SourceOver, 1.0, true);
    }
    // Blue has no red, so half of white's 255 remains, about 127; the blue channel is 255 in both
    // colours and does not change.
    EXPECT_NEAR(faded.at(10, 5).red(), 127, 2);
    EXPECT_EQ(faded.at(10, 5).blue(), 255);
}

TEST(SliceAssistant, NarrowDestinationShrinksCaps)
{
    // If the test above ran in the same process, this sheet is registered already, and adding it
    // again must still succeed.
    ASSERT_TRUE(SlicesManager::defaultManager().addConfigFile(writeSheet()));
    Canvas narrow({6, 10});
    {
        QPainter painter(&narrow.image);
        SliceAssistant::draw3PartImage(painter, QRectF(0, 0, 6, 10), QStringLiteral("button"),
                                       QStringLiteral("MainSlice"), QPainter::CompositionMode_SourceOver, 1.0, true);
    }
    // 4 + 4 caps in 6 points: each cap gets 3, no centre.
    for (int x = 0; x < 6; ++x) {
        EXPECT_EQ(narrow.at(x, 5), QColor(Qt::red)) << x;
    }
}

} // namespace
