/*
 * Runs the converter window as a user would, with clicks, key presses and dropped files, and
 * checks the list, the output names and the written files. The fixture gives each test its own
 * folders and batch manager and replaces the window's question and reveal steps with recorders.
 * Saved settings live outside the window, so they are reset before each test. Further tests cover
 * the quality dialog, its number filter and the attribute window on their own.
 */
#include "MainModule/ToolBox/ImageConverter/ImageConverterWndCtrl.h"
#include "Foundation/CocoaControl/Control/MGCheckButton.h"
#include "Foundation/CocoaControl/Control/MGHoverButton.h"
#include "Foundation/Common/CommonFunUI.h"
#include "ImageConverterTestSupport.h"
#include "MainModule/ToolBox/ImageConverter/ICCollectionView.h"
#include "MainModule/ToolBox/ImageConverter/ICCollectionViewItem.h"
#include "MainModule/ToolBox/ImageConverter/IM_ImageItemCtrl.h"
#include "MainModule/ToolBox/ImageConverter/ImageAttributeWndCtrl.h"
#include "MainModule/ToolBox/ImageConverter/ImageConverterConstants.h"
#include "MainModule/ToolBox/ImageConverter/ImageConverterManager.h"
#include "MainModule/ToolBox/ImageConverter/OnlyNumberFormatter.h"
#include "MainModule/ToolBox/ImageConverter/QualitySettingWndCtrl.h"
#include "Platform/UserDefaults.h"

#include <QComboBox>
#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QSignalSpy>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QUrl>

#include "support/FileDrop.h"

#include <gtest/gtest.h>

namespace {

// Holds what must outlive a window: the manager it points to and the lists its callbacks write
// into. Windows are locals of the test body, so they are gone before these members are destroyed.
class ImageConverterWndCtrlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The saved type is shared by the whole process; left in place, one test's choice would be
        // preselected in the next.
        UserDefaults::standard().removeObject(kICOutputFormat);
        CommonFunUI::setDir(m_out.path(), kICImagePathKey);
    }
    // A window over its own batch runner, answering Yes, revealing nothing.
    std::unique_ptr<ImageConverterWndCtrl> window()
    {
        auto wnd = std::make_unique<ImageConverterWndCtrl>(nullptr, &m_manager);
        wnd->setQuestion([this](QWidget*, const QString& text) {
            m_questions << text;
            return 1;
        });
        wnd->setReveal([this](const QString& path) { m_revealed << path; });
        wnd->show();
        return wnd;
    }
    static std::shared_ptr<IM_ImageItemCtrl> loaded(const QString& path)
    {
        auto item = std::make_shared<IM_ImageItem>(path);
        item->load();
        return IM_ImageItemCtrl::imageItemCtrl(item);
    }
    // Moves the selection with arrow keys, one row a press, so the box changes as it does under a
    // user's hands. A missing type ends only this helper, not the calling test, because ASSERT
    // returns from the function it stands in.
    static void chooseType(ImageConverterWndCtrl& wnd, const QString& type)
    {
        QComboBox* box = wnd.outputFormatsBox();
        const int target = box->findData(type);
        ASSERT_GE(target, 0) << type.toStdString();
        box->setFocus();
        while (box->currentIndex() != target) {
            QTest::keyClick(box, box->currentIndex() < target ? Qt::Key_Down : Qt::Key_Up);
        }
    }
    static void drop(DragView* view, const QStringList& paths) { dropFiles(view, paths); }
    bool convertAll(ImageConverterWndCtrl& wnd)
    {
        // The spy is connected before the click, so an end signal sent during the click is counted
        // as well. The result is false when no end arrives within two minutes.
        QSignalSpy ended(&wnd, &ImageConverterWndCtrl::convertDidEnd);
        QTest::mouseClick(wnd.convertAllButton(), Qt::LeftButton);
        return QTest::qWaitFor([&] { return ended.count() == 1; }, 120000);
    }

    QTemporaryDir m_in;
    QTemporaryDir m_out;
    ImageConverterManager m_manager;
    QStringList m_questions;
    QStringList m_revealed;
};

} // namespace

TEST_F(ImageConverterWndCtrlTest, TypeListKeepsTheFamiliesAndSelectsTheSavedType)
{
    {
        auto wnd = window();
        QComboBox* box = wnd->outputFormatsBox();
        QStringList types;
        for (int i = 0; i < box->count(); ++i) {
            types << box->itemData(i).toString();
        }
        // With nothing saved, the first row is selected.
        EXPECT_EQ(box->currentIndex(), 0);
        EXPECT_EQ(wnd->outputFormat(), types.value(0));
        EXPECT_FALSE(types.contains("com.apple.icns"));
        EXPECT_FALSE(types.contains("com.microsoft.ico"));
        EXPECT_FALSE(types.contains("org.webmproject.webp"));
        EXPECT_TRUE(types.contains("public.jpeg-2000"));
        // The seven are JPEG, PNG, GIF, JPEG 2000, TIFF, BMP and PDF, the same ones the drop test
        // converts to.
        EXPECT_EQ(types.size(), 7) << types.join(',').toStdString();
        chooseType(*wnd, "public.png");
        EXPECT_EQ(wnd->outputFormat(), QStringLiteral("public.png"));
        EXPECT_EQ(UserDefaults::standard().stringForKey(kICOutputFormat), QStringLiteral("public.png"));
    }
    auto again = window();
    EXPECT_EQ(again->selectedOutputFormat(), QStringLiteral("public.png"));
    EXPECT_EQ(again->outputPath(), m_out.path());
}

TEST_F(ImageConverterWndCtrlTest, NamingNeverTakesAnExistingOrListedName)
{
    struct Case {
        QStringList sources;  // in list order
        QStringList existing; // output files already there
        QStringList expected; // titles given, in list order
        // True when the output folder is the source folder, so that the source itself can occupy
        // the wanted name.
        bool ownFolder = false;
    };
    // Converting a.jpeg to JPEG in its own folder would hit the source, so "_converted" is added,
    // and then "(1)" if that is taken too. Of two pictures titled "a", the first renamed gives way
    // to the title the other still holds and becomes "a(1)"; the second then keeps "a". A number
    // at the end is replaced, so "b(3)" becomes "b(1)", and empty brackets are filled, but "(3)"
    // has nothing before it and is kept whole as "(3)(1)".
    const QList<Case> cases = {
        {{"a.jpeg"}, {}, {"a_converted"}, true}, {{"a.jpeg"}, {"a_converted.jpeg"}, {"a_converted(1)"}, true},
        {{"a.png", "a.bmp"}, {}, {"a(1)", "a"}}, {{"b(3).png"}, {"b(3).jpeg"}, {"b(1)"}},
        {{"(3).png"}, {"(3).jpeg"}, {"(3)(1)"}}, {{"c().png"}, {"c().jpeg"}, {"c(1)"}},
    };
    for (const Case& c : cases) {
        QTemporaryDir src;
        QTemporaryDir out;
        const QString folder = c.ownFolder ? src.path() : out.path();
        // Replaces the folder set by SetUp, so names left by an earlier row cannot affect this
        // one.
        CommonFunUI::setDir(folder, kICImagePathKey);
        auto wnd = window();
        chooseType(*wnd, "public.jpeg");
        QList<std::shared_ptr<IM_ImageItemCtrl>> items;
        for (const QString& name : c.sources) {
            ImageConverterTestSupport::topMarked(QSize(40, 30)).save(src.path() + "/" + name);
            items << loaded(src.path() + "/" + name);
        }
        for (const QString& name : c.existing) {
            // The temporary QFile creates an empty file and closes it at the end of the statement;
            // only the name matters here.
            QFile(folder + "/" + name).open(QIODevice::WriteOnly);
        }
        wnd->addImageItems(items);
        QStringList titles;
        for (const auto& item : items) {
            // Renaming goes in list order, and each result depends on the titles the other items
            // hold at that moment, so another order would give other names.
            wnd->autoRenameMediaItemView(item);
            titles << item->imageItem()->dstTitle();
            // The type public.jpeg writes the suffix "jpeg", not "jpg", which is why the existing
            // files in the table are spelled that way.
            EXPECT_EQ(item->imageItem()->dstFilePath(), folder + "/" + titles.last() + ".jpeg");
        }
        EXPECT_EQ(titles, c.expected) << c.sources.join(',').toStdString();
    }
}

TEST_F(ImageConverterWndCtrlTest, ListCommandsStatusesAndSelectAll)
{
    const QStringList paths = ImageConverterTestSupport::makeFixtures(m_in.path());
    auto wnd = window();
    EXPECT_FALSE(wnd->convertAllButton()->isEnabled());
    EXPECT_FALSE(wnd->selectAllButton()->isVisible());
    wnd->addImageItems({loaded(paths[1]), loaded(paths[2]), loaded(paths[3])});
    EXPECT_TRUE(wnd->convertAllButton()->isEnabled());
    EXPECT_TRUE(wnd->selectAllButton()->isVisible());
    // A copy of the list, so the items can still be reached and compared after the window has
    // dropped them.
    const auto items = wnd->imageItems();

    // Select All off, then one picture's own box.
    QTest::mouseClick(wnd->selectAllButton(), Qt::LeftButton);
    EXPECT_EQ(wnd->selectAllButton()->state(), 0);
    EXPECT_FALSE(wnd->convertAllButton()->isEnabled());
    for (const auto& item : items) {
        EXPECT_FALSE(item->isChecked());
    }
    ICCollectionViewItem* cell = wnd->collectionView()->itemAtIndex(1);
    QTest::mouseClick(cell->checkButton(), Qt::LeftButton);
    EXPECT_TRUE(items[1]->isChecked());
    EXPECT_TRUE(wnd->convertAllButton()->isEnabled());
    // One checked picture out of three is enough for Convert All but leaves Select All off.
    EXPECT_EQ(wnd->selectAllButton()->state(), 0);

    // A type or size change puts every status back to 0.
    items[0]->setStatus(ImageItemStatusConverted);
    items[1]->setStatus(ImageItemStatusFailed);
    chooseType(*wnd, "com.compuserve.gif");
    for (const auto& item : items) {
        EXPECT_EQ(item->status(), ImageItemStatusNone);
        EXPECT_EQ(item->outputFormat(), QStringLiteral("com.compuserve.gif"));
    }
    items[2]->setStatus(ImageItemStatusCancelled);
    // Stands in for the settings dialog: it copies the options it is given, changes three of them
    // and returns the result as if the user had accepted. The options it does not touch pass
    // through.
    wnd->setSettingsDialog([](QWidget*, const QVariantMap& opts, int, int) -> std::optional<QVariantMap> {
        QVariantMap out = opts;
        out[kKeepOriginalSize] = false;
        out[kCGImagePropertyPixelWidth] = 64;
        out[kCGImagePropertyPixelHeight] = 48;
        return out;
    });
    QTest::mouseClick(wnd->settingsButton(), Qt::LeftButton);
    for (const auto& item : wnd->imageItems()) {
        EXPECT_EQ(item->status(), ImageItemStatusNone);
        // "(64 x 48)" is nine characters long; the text before it names the source type and
        // differs between the pictures.
        EXPECT_EQ(item->outputInfo().right(9), QStringLiteral("(64 x 48)"));
    }

    // Clear converted takes converted, failed and cancelled pictures.
    items[0]->setStatus(ImageItemStatusConverted);
    items[1]->setStatus(ImageItemStatusFailed);
    // A picture with no status is not a finished one, so clearing must leave it as the only item.
    items[2]->setStatus(ImageItemStatusNone);
    wnd->clearConvertedTask();
    // The question is asked before anything is removed; the recorder from window() notes it and
    // answers Yes.
    EXPECT_EQ(m_questions.value(0), kICDeleteQuestion);
    ASSERT_EQ(wnd->imageItems().size(), 1);
    EXPECT_EQ(wnd->imageItems().first(), items[2]);

    // Hover delete on the last cell, then the start page is back.
    ICCollectionViewItem* last = wnd->collectionView()->itemAtIndex(0);
    // The delete button shows only while the pointer is over the cell, so the enter event is sent
    // by hand before the click.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(last, &enter);
    ASSERT_TRUE(last->deleteButton()->isVisible());
    QTest::mouseClick(last->deleteButton(), Qt::LeftButton);
    EXPECT_TRUE(wnd->imageItems().isEmpty());
    EXPECT_FALSE(wnd->convertAllButton()->isEnabled());
}

TEST_F(ImageConverterWndCtrlTest, QualityDialogClampsAndKeepsTheAspect)
{
    // The aspect choice is static and shared by the dialogs. Were it left on, the click meant to
    // tick the box would untick it.
    QualitySettingWndCtrl::setKeepAspectRatio(false);
    // The current size and the source size start out equal, so the ratio and the limits both
    // follow from w × h.
    auto dialogFor = [](int w, int h) {
        auto dialog = std::make_unique<QualitySettingWndCtrl>();
        dialog->setMetadata({{kCGImageDestinationLossyCompressionQuality, 1.0},
                             {kCGImagePropertyPixelWidth, w},
                             {kCGImagePropertyPixelHeight, h}});
        dialog->setSrcPixelWidth(w);
        dialog->setSrcPixelHeight(h);
        dialog->show();
        return dialog;
    };
    // Selecting the old text first makes the typed keys replace it, and Return commits the value.
    auto type = [](QLineEdit* field, const QString& text) {
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
    };
    struct Case {
        bool aspect;
        bool widthField;
        QString typed;
        int width;
        int height;
    };
    // All rows start from 1000 × 500. Width 5000 is cut to 1500, and with the ratio kept the
    // height is 1500 / 2 = 750. Width 4 is raised to 9, whose half, 4.5, becomes 5. Height 100
    // with the ratio gives width 200. Without the ratio the other side stays as it was.
    const QList<Case> cases = {
        {true, true, "5000", 1500, 750},   {true, true, "4", 9, 5},        {false, false, "300", 1000, 300},
        {false, true, "20000", 1500, 500}, {true, false, "100", 200, 100},
    };
    for (const Case& c : cases) {
        auto dialog = dialogFor(1000, 500);
        if (c.aspect) {
            QTest::mouseClick(dialog->keepAspectRatioBox(), Qt::LeftButton);
        }
        type(c.widthField ? dialog->widthField() : dialog->heightField(), c.typed);
        EXPECT_EQ(dialog->metadata().value(kCGImagePropertyPixelWidth).toInt(), c.width) << c.typed.toStdString();
        EXPECT_EQ(dialog->metadata().value(kCGImagePropertyPixelHeight).toInt(), c.height) << c.typed.toStdString();
        // Puts the shared choice back, so the next row's click starts from an unticked box.
        QualitySettingWndCtrl::setKeepAspectRatio(false);
    }

    auto dialog = dialogFor(1000, 500);
    // The field holds percent and the metadata a fraction: 150 is cut to 100 and stored as 1.0,
    // and -5 is raised to 0.
    type(dialog->qualityField(), "150");
    EXPECT_EQ(dialog->metadata().value(kCGImageDestinationLossyCompressionQuality).toDouble(), 1.0);
    EXPECT_EQ(dialog->qualityField()->text(), QStringLiteral("100"));
    type(dialog->qualityField(), "-5");
    EXPECT_EQ(dialog->metadata().value(kCGImageDestinationLossyCompressionQuality).toDouble(), 0.0);
    // The slider and the field show one value, so moving the slider must update the text as well
    // as the metadata.
    dialog->qualitySlider()->setValue(37);
    EXPECT_DOUBLE_EQ(dialog->metadata().value(kCGImageDestinationLossyCompressionQuality).toDouble(), 0.37);
    EXPECT_EQ(dialog->qualityField()->text(), QStringLiteral("37"));
    type(dialog->widthField(), "800");
    // Ticking the box adjusts the height at once from the current width: 800 × 500 / 1000 = 400.
    QTest::mouseClick(dialog->keepAspectRatioBox(), Qt::LeftButton);
    EXPECT_EQ(dialog->metadata().value(kCGImagePropertyPixelHeight).toInt(), 400);

    // The aspect choice outlives the dialog, and Cancel puts it back.
    EXPECT_TRUE(QualitySettingWndCtrl::keepAspectRatio());
    auto next = dialogFor(1000, 500);
    EXPECT_EQ(next->keepAspectRatioBox()->state(), 1);
    QualitySettingWndCtrl::setKeepAspectRatio(false);
    auto cancelled = dialogFor(1000, 500);
    // save() notes the choice before the click changes it, and restore() after Cancel brings it
    // back; the test makes both calls itself.
    cancelled->save();
    QTest::mouseClick(cancelled->keepAspectRatioBox(), Qt::LeftButton);
    QTest::mouseClick(cancelled->cancelButton(), Qt::LeftButton);
    cancelled->restore();
    EXPECT_FALSE(QualitySettingWndCtrl::keepAspectRatio());

    // The filter judges text while it is being typed, so an empty field and blanks around a number
    // have to pass.
    for (const char* ok : {"12", "-3", "  7 ", ""}) {
        EXPECT_TRUE(OnlyNumberFormatter::isPartialStringValid(QString::fromLatin1(ok))) << ok;
    }
    // Only whole numbers get through: a fraction, a letter, a thousands comma and a doubled minus
    // are refused.
    for (const char* refused : {"1.5", "12a", "1,000", "--1"}) {
        EXPECT_FALSE(OnlyNumberFormatter::isPartialStringValid(QString::fromLatin1(refused))) << refused;
    }
}

TEST_F(ImageConverterWndCtrlTest, DroppedFixturesConvertToEveryTypeWithoutOverwriting)
{
    namespace S = ImageConverterTestSupport;
    const QStringList paths = S::makeFixtures(m_in.path());
    auto wnd = window();
    QSignalSpy imported(wnd.get(), &ImageConverterWndCtrl::importDidEnd);
    drop(wnd->dragView(), paths);
    // Importing ends with a signal, so the list is read only after it has arrived.
    ASSERT_TRUE(QTest::qWaitFor([&] { return imported.count() == 1; }, 60000));
    // Six files are dropped, and the text file and the empty one are rejected.
    ASSERT_EQ(wnd->imageItems().size(), 4);
    // The sheet names both bad files; they never reach the list.
    QString report;
    // Collects the text of every label under the window, so the check does not depend on which
    // label carries the report.
    for (QLabel* label : wnd->findChildren<QLabel*>()) {
        report += label->text();
    }
    EXPECT_TRUE(report.contains("text.jpg")) << report.toStdString();
    EXPECT_TRUE(report.contains("empty.png"));
    for (const auto& item : wnd->imageItems()) {
        EXPECT_FALSE(item->imageItem()->imagePath().endsWith("text.jpg"));
    }

    // JPEG at quality 50.
    chooseType(*wnd, "public.jpeg");
    wnd->setSettingsDialog([](QWidget*, const QVariantMap& opts, int, int) -> std::optional<QVariantMap> {
        QVariantMap out = opts;
        out[kCGImageDestinationLossyCompressionQuality] = 0.5;
        out[kKeepOriginalSize] = true;
        return out;
    });
    QTest::mouseClick(wnd->settingsButton(), Qt::LeftButton);
    ASSERT_TRUE(convertAll(*wnd));
    // Expected sizes in drop order. The first picture is stored as 4000 × 3000 with orientation 6,
    // so its output has to be 3000 × 4000.
    const QList<QSize> upright = {{3000, 4000}, {320, 240}, {300, 200}, {200, 300}};
    for (int i = 0; i < 4; ++i) {
        const auto& item = wnd->imageItems()[i];
        EXPECT_EQ(item->status(), ImageItemStatusConverted) << item->lastError().toStdString();
        const S::Probe p = S::probe(item->imageItem()->dstFilePath());
        // ffprobe gives the codec of a JPEG file as mjpeg.
        EXPECT_EQ(p.codec, QStringLiteral("mjpeg"));
        EXPECT_EQ(QSize(p.width, p.height), upright[i]) << item->imageItem()->dstFilePath().toStdString();
    }
    // When the batch ends, the window reveals the output folder; the recorder keeps the path
    // instead of opening it.
    EXPECT_EQ(m_revealed.value(0), m_out.path());

    // PNG at 640 × 480, the first picture cropped and turned.
    chooseType(*wnd, "public.png");
    const auto first = wnd->imageItems().first();
    // The crop is 1200 × 1600 and the turn makes it 1600 × 1200, the same 4:3 shape as the
    // requested 640 × 480.
    first->setCropRect(QRectF(0, 0, 1200, 1600));
    first->rotate(false);
    wnd->setSettingsDialog([](QWidget*, const QVariantMap& opts, int, int) -> std::optional<QVariantMap> {
        QVariantMap out = opts;
        out[kKeepOriginalSize] = false;
        out[kCGImagePropertyPixelWidth] = 640;
        out[kCGImagePropertyPixelHeight] = 480;
        return out;
    });
    QTest::mouseClick(wnd->settingsButton(), Qt::LeftButton);
    QStringList firstRun;
    // The same batch runs twice into one folder. The first run's paths are kept, and the second
    // must not use any of them again.
    for (int run = 0; run < 2; ++run) {
        ASSERT_TRUE(convertAll(*wnd));
        for (const auto& item : wnd->imageItems()) {
            const QString out = item->imageItem()->dstFilePath();
            if (run == 0) {
                firstRun << out;
            } else {
                EXPECT_FALSE(firstRun.contains(out)) << out.toStdString();
            }
            const S::Probe p = S::probe(out);
            EXPECT_EQ(p.codec, QStringLiteral("png"));
            EXPECT_EQ(QSize(p.width, p.height), QSize(640, 480));
        }
    }
    // The first run took tall.png, so the second gets the next free number.
    EXPECT_TRUE(wnd->imageItems()[0]->imageItem()->dstFilePath().endsWith("/tall(1).png"));
    EXPECT_TRUE(wnd->imageItems()[1]->imageItem()->dstFilePath().endsWith("/alpha(1).png"));

    // The other families, each read back.
    for (const auto& [type, codec] : QList<QPair<QString, QString>>{{"com.compuserve.gif", "gif"},
                                                                    {"public.jpeg-2000", "jpeg2000"},
                                                                    {"public.tiff", "tiff"},
                                                                    {"com.microsoft.bmp", "bmp"},
                                                                    {"com.adobe.pdf", ""}}) {
        chooseType(*wnd, type);
        ASSERT_TRUE(convertAll(*wnd));
        for (const auto& item : wnd->imageItems()) {
            EXPECT_EQ(item->status(), ImageItemStatusConverted) << type.toStdString();
            const QString out = item->imageItem()->dstFilePath();
            if (codec.isEmpty()) {
                QFile pdf(out);
                ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
                // A PDF file starts with these four characters, which is enough to tell that one
                // was written.
                EXPECT_TRUE(pdf.read(4) == "%PDF");
                continue;
            }
            const S::Probe p = S::probe(out);
            EXPECT_EQ(p.codec, codec) << out.toStdString();
            EXPECT_EQ(QSize(p.width, p.height), QSize(640, 480)) << out.toStdString();
            if (codec == QStringLiteral("gif")) {
                // A still picture must give a GIF of a single frame.
                EXPECT_EQ(p.frames, 1);
            }
        }
    }
    // Four pictures were converted eight times: JPEG once, PNG twice and the five other types once
    // each. A lower count than 32 would mean that a file was overwritten.
    EXPECT_EQ(QDir(m_out.path()).entryList(QDir::Files).size(), 4 * 8);
}

TEST_F(ImageConverterWndCtrlTest, AttributeWindowShowsTheUprightResolution)
{
    const QStringList paths = ImageConverterTestSupport::makeFixtures(m_in.path());
    ImageAttributeWndCtrl window;
    auto item = loaded(paths[0]);
    window.setImageItem(item->imageItem());
    const QStringList values = window.values();
    EXPECT_EQ(values[0], QStringLiteral("tall.jpg"));
    EXPECT_EQ(values[1], QStringLiteral("public.jpeg"));
    // The stored 4000 × 3000 is shown turned by its orientation tag, so width and height change
    // places.
    EXPECT_EQ(values[3], QStringLiteral("3000*4000"));
}
