/*
 * Checks that the decoded pixels stored for a PNG are used only while they match that PNG, and
 * that the picture itself is used otherwise. The tests write a stored form, often damage it or
 * change the picture, and then load the slice sheet through the shared `SlicesManager`. Colour
 * tells where the pixels came from: green from the stored form, blue or yellow from the PNG. The
 * last test fills a small file system to see that a failed write leaves the earlier form as it
 * was.
 */
#include "Groundel/DecodedPicture.h"
#include "Groundel/SlicesManager.h"

#include "support/FullFileSystem.h"
#include "support/SliceSheetFixture.h"
#include "support/TestHome.h"

#include <QDir>
#include <QFile>

#include <functional>

#include <gtest/gtest.h>

namespace {

class DecodedPictureTest : public ::testing::Test {
protected:
    // The tests share the same paths, so each one starts with a newly written blue sheet and
    // without a stored form from the test before.
    void SetUp() override
    {
        m_sheet = SliceSheetFixture::write(TestHome::path() + QStringLiteral("/decoded"), QStringLiteral("window"),
                                           {{QStringLiteral("tab"), {16, 8}, Qt::blue, {2, 0, 2, 0}}});
        m_picture = TestHome::path() + QStringLiteral("/decoded/window.png");
        QFile::remove(DecodedPicture::pathFor(m_picture));
    }
    // The manager outlives each test, so the sheets loaded here are taken out again.
    void TearDown() override { SlicesManager::defaultManager().removeAllConfigFiles(); }

    // The PNG's pixels with the slice's centre painted green: a sheet drawn from the stored form
    // shows green, one decoded from the PNG blue.
    QImage marked() const
    {
        // Only column 8 of the 16 is painted. That is enough, because `centre` samples the pixel
        // at (8, 4).
        QImage image(m_picture);
        for (int y = 0; y < 8; ++y) {
            image.setPixelColor(8, y, Qt::green);
        }
        return image;
    }

    // Removes the loaded sheets before adding this one, so that the pixels are read anew on each
    // call. An invalid colour means that the manager refused the sheet.
    QColor centre() const
    {
        SlicesManager& manager = SlicesManager::defaultManager();
        manager.removeAllConfigFiles();
        if (!manager.addConfigFile(m_sheet)) {
            return {};
        }
        return manager.sliceNamed(QStringLiteral("tab"), QStringLiteral("window")).pixelColor(8, 4);
    }

    void rewriteForm(const std::function<void(QByteArray&)>& change) const
    {
        QFile file(DecodedPicture::pathFor(m_picture));
        // A failed `ASSERT` leaves only this helper, not the calling test, and needs a function
        // that returns void.
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QByteArray data = file.readAll();
        file.close();
        change(data);
        // Truncating matters for the rows that shorten the data; otherwise the old tail would stay
        // in the file.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(data);
    }

    QString m_sheet;
    QString m_picture;
};

} // namespace

TEST_F(DecodedPictureTest, TheStoredFormIsReadAsItWasDecoded)
{
    const QImage decoded(m_picture);
    ASSERT_TRUE(DecodedPicture::write(m_picture, decoded));
    const QImage read = DecodedPicture::read(m_picture);
    EXPECT_EQ(read.format(), decoded.format());
    EXPECT_EQ(read, decoded);

    // The green pixels differ from the PNG, yet the form is accepted: it is tied to the picture
    // file and not compared with the file's pixels.
    ASSERT_TRUE(DecodedPicture::write(m_picture, marked()));
    EXPECT_EQ(centre(), QColor(Qt::green)); // the sheet took the stored pixels
}

// A form that does not match its picture, or is damaged, is passed over for the PNG.
TEST_F(DecodedPictureTest, AStaleOrDamagedFormFallsBackToThePicture)
{
    const struct {
        const char* name;
        // Each change spoils one thing. The byte positions follow the layout of the form's header
        // and have to move with it. Even one extra byte at the end is refused, and flipping a bit
        // with `^` alters the digest whatever its value was.
        std::function<void(QByteArray&)> change;
    } rows[] = {
        {"truncated", [](QByteArray& data) { data.chop(1); }},
        {"longer", [](QByteArray& data) { data.append('\0'); }},
        {"bad magic", [](QByteArray& data) { data[0] = 'X'; }},
        {"huge width", [](QByteArray& data) { data[11] = char(0x7f); }},
        {"indexed format", [](QByteArray& data) { data[20] = char(QImage::Format_Indexed8); }},
        {"other digest", [](QByteArray& data) { data[24] = char(data[24] ^ 0x01); }},
        {"header only", [](QByteArray& data) { data.truncate(64); }},
        {"empty", [](QByteArray& data) { data.clear(); }},
    };
    for (const auto& row : rows) {
        // The previous row left a broken form behind, so each row starts from a valid one.
        ASSERT_TRUE(DecodedPicture::write(m_picture, marked()));
        rewriteForm(row.change);
        // Checked at both levels: the reader gives a null image, and the sheet still loads, with
        // the PNG's blue.
        EXPECT_TRUE(DecodedPicture::read(m_picture).isNull()) << row.name;
        EXPECT_EQ(centre(), QColor(Qt::blue)) << row.name;
    }

    // The picture changed after its form was made: the new picture shows.
    ASSERT_TRUE(DecodedPicture::write(m_picture, marked()));
    // Only the PNG is rewritten; the green form stays beside it and no longer matches.
    SliceSheetFixture::write(TestHome::path() + QStringLiteral("/decoded"), QStringLiteral("window"),
                             {{QStringLiteral("tab"), {16, 8}, Qt::yellow, {2, 0, 2, 0}}});
    EXPECT_EQ(centre(), QColor(Qt::yellow));

    // No form, or no picture beside a form.
    QFile::remove(DecodedPicture::pathFor(m_picture));
    EXPECT_EQ(centre(), QColor(Qt::yellow));
    ASSERT_TRUE(DecodedPicture::write(m_picture, marked()));
    // The form is still intact here, but without its picture there is nothing to match it against.
    QFile::remove(m_picture);
    EXPECT_TRUE(DecodedPicture::read(m_picture).isNull());
    EXPECT_FALSE(centre().isValid()); // the sheet is refused, as without a form
}

TEST_F(DecodedPictureTest, OnlyThirtyTwoBitPicturesAreStored)
{
    EXPECT_FALSE(DecodedPicture::write(m_picture, QImage()));
    // Pictures of 24 and 8 bits per pixel are refused, as is the null image above.
    EXPECT_FALSE(DecodedPicture::write(m_picture, QImage(m_picture).convertToFormat(QImage::Format_RGB888)));
    EXPECT_FALSE(DecodedPicture::write(m_picture, QImage(m_picture).convertToFormat(QImage::Format_Indexed8)));
    // The refused writes must not leave a file either. `SetUp` removed any earlier one, so a file
    // found here would come from them.
    EXPECT_FALSE(QFile::exists(DecodedPicture::pathFor(m_picture)));
    // The image is valid, but there is no picture at this path for the form to belong to.
    EXPECT_FALSE(DecodedPicture::write(TestHome::path() + QStringLiteral("/none.png"), QImage(m_picture)));
}

TEST(DecodedPicture, AFullDiskAnswersFailureAndKeepsTheOldForm)
{
    FullFileSystem disk;
    // Such a file system cannot be mounted everywhere, so the test is skipped, not failed, without
    // one.
    if (!disk.isMounted()) {
        GTEST_SKIP() << "no small file system to fill: " << qPrintable(disk.reason());
    }
    const QString picture = disk.path() + QStringLiteral("/sheet.png");
    QImage image(64, 64, QImage::Format_ARGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(picture));
    // This first form is written while there is still room; its bytes are the reference for the
    // comparison after the failed write.
    ASSERT_TRUE(DecodedPicture::write(picture, image));
    QFile stored(DecodedPicture::pathFor(picture));
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    const QByteArray before = stored.readAll();
    stored.close();

    ASSERT_TRUE(disk.fill());
    // The new pixels differ from the stored red ones, so even a partly replaced form would show in
    // the comparison.
    image.fill(Qt::blue);
    EXPECT_FALSE(DecodedPicture::write(picture, image));
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    EXPECT_EQ(stored.readAll(), before);
    // Hidden files are listed too, so that a leftover `.part` file is found even if its name
    // starts with a dot.
    for (const QString& name : QDir(disk.path()).entryList(QDir::Files | QDir::Hidden)) {
        EXPECT_FALSE(name.endsWith(QLatin1String(".part"))) << qPrintable(name);
    }
}
