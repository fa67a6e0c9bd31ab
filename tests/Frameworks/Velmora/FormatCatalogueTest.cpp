/*
 * Tests the loading of the format catalogue and the checks that guard it. The first two tests read
 * the shipped file and pin down the ids, titles and tab order, and that formats lacking their
 * encoder stay out of the categories. The third damages a fresh copy of that file in one way per
 * case and expects the loader to return nothing and to name the fault. Since the cases edit the
 * shipped data, a change to the catalogue can make a case here need new numbers.
 */
#include "VelmoraTestSupport.h"

#include "Velmora/FormatCatalogue.h"
#include "Velmora/FormatCategory.h"
#include "Velmora/FormatItem.h"
#include "Velmora/VelmoraEncoders.h"

#include "Basterra/BasterraHelpers.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <functional>

using namespace VelmoraTestSupport;

TEST(FormatCatalogue, ShippedCatalogueLoadsAndPassesItsCheck)
{
    QString error;
    const auto catalogue = FormatCatalogue::load(QStringLiteral(CASTRAVO_FORMAT_PRO), &error);
    ASSERT_TRUE(catalogue) << qPrintable(error);
    EXPECT_TRUE(catalogue->problems().isEmpty());
    // Visible and hidden formats are counted together, so the result does not depend on which
    // encoders this machine has.
    EXPECT_GE(catalogue->items().size() + catalogue->hiddenItems().size(), 190);

    QList<int> tabs;
    for (const auto& category : catalogue->categories()) {
        tabs.append(category->cID());
    }
    // The order counts as well as the ids, since lists are compared element by element.
    EXPECT_EQ(tabs, (QList<int>{7, 8, 1, 2, 5, 17, 4}));

    // Ids and titles other modules compare.
    const QList<QPair<int, QString>> named = {{47, "MP4"},
                                              {0, "HTC Vive"},
                                              {1, "Oculus Rift"},
                                              {2, "Gear VR"},
                                              {212, "WAV"},
                                              {213, "FLAC"},
                                              {214, "AIFF"},
                                              {500, "HD MP4"},
                                              {520, "Apple TV"},
                                              {521, "Apple TV 2"},
                                              {522, "The New Apple TV"}};
    for (const auto& [id, title] : named) {
        const auto item = catalogue->itemForID(id);
        ASSERT_TRUE(item) << id;
        EXPECT_EQ(item->title(), title) << id;
    }
    EXPECT_EQ(catalogue->itemForID(520)->deviceId(), "appletv");
    EXPECT_EQ(catalogue->itemForID(522)->deviceId(), "thenewappletv");
    EXPECT_EQ(catalogue->itemForID(47)->formatExt(), ".mp4");
    EXPECT_TRUE(catalogue->itemForID(47)->isVideoFormat());
    for (int id : {104, 107, 109, 111}) {
        // Tells merely that each title is one of the four, not which id carries which.
        EXPECT_TRUE(QStringList({"3GP", "3G2", "DV", "MXF"}).contains(catalogue->itemForID(id)->formalTitle()));
    }
    QStringList webSites;
    for (const auto& sub : catalogue->categoryForID(5)->children()) {
        webSites.append(sub->title());
    }
    EXPECT_TRUE(webSites.contains("YouTube") && webSites.contains("Facebook") && webSites.contains("Vimeo"));
}

TEST(FormatCatalogue, FormatsWithoutTheirDefaultEncoderAreHidden)
{
    const auto catalogue = shippedCatalogueLoaded();
    ASSERT_TRUE(catalogue);
    const bool amr = VelmoraEncoders::exists(QStringLiteral("libopencore_amrnb"));
    // Format 237 must be visible exactly when the AMR encoder exists, so the test holds on builds
    // with and without it.
    EXPECT_EQ(catalogue->itemForID(237) != nullptr, amr);
    // This lookup also finds hidden formats, so one saved earlier can still be recognised where
    // its encoder is missing.
    EXPECT_TRUE(catalogue->anyItemForID(237));
    for (const auto& item : catalogue->hiddenItems()) {
        // An item records its top category, while the items themselves hang one level below it, so
        // all children of that category are searched.
        for (const auto& sub : catalogue->categoryForID(item->categoryid())->children()) {
            EXPECT_FALSE(sub->formatItems().contains(item)) << item->iD();
        }
    }
}

TEST(FormatCatalogue, CheckRefusesBrokenCatalogues)
{
    struct Case {
        const char* name;
        // Returns whether the edit found its target.
        std::function<bool(QJsonObject&)> edit;
        const char* expected;
    };
    // Wraps an edit of one format as an edit of the whole catalogue. The id and the edit are
    // captured by value, because the returned function is called long after this one has ended.
    auto format = [](int id, std::function<void(QJsonObject&)> edit) {
        return [id, edit](QJsonObject& root) { return editFormat(root, id, edit); };
    };
    auto withoutLists = [](std::function<bool(QJsonObject&)> edit) {
        return [edit](QJsonObject& root) {
            for (const char* key : {"requiredFormatIds", "uniqueTitles", "compressorTitles"}) {
                // These lists name what must be present or unique. Removing them first shows that
                // such a check does not rest on the file alone.
                root.remove(QLatin1String(key));
            }
            return edit(root);
        };
    };
    // Each row pairs one defect with a piece of the message it must cause. The piece matters: a
    // catalogue refused for some other reason would otherwise pass for the expected result.
    const Case cases[] = {
        {"duplicate id", format(48, [](QJsonObject& f) { f["id"] = 47; }), "The format id 47 is used twice."},
        {"default outside its list",
         format(49,
                [](QJsonObject& f) {
                    QJsonObject v = f["v"].toObject();
                    // 7000 is not among the bit rates that this format offers, and a default has
                    // to be one of them.
                    v["kbps"] = 7000;
                    f["v"] = v;
                }),
         "missing from \"VideoBitrate\""},
        {"unknown FourCC",
         format(50,
                [](QJsonObject& f) {
                    QJsonObject v = f["v"].toObject();
                    v["enc"] = "ZZZZ";
                    f["v"] = v;
                    // The unknown code also goes into the list of allowed encoders; otherwise the
                    // default would be outside its own list and a different check could answer
                    // first.
                    f["venc"] = QJsonArray{"ZZZZ", "H264"};
                }),
         "unknown encoder \"ZZZZ\""},
        {"same as source with a bit rate",
         format(47,
                [](QJsonObject& f) {
                    QJsonObject v = f["v"].toObject();
                    // Format 47 takes its values from the source, so a fixed rate of its own
                    // contradicts that.
                    v["kbps"] = 8000;
                    f["v"] = v;
                }),
         "follows the source but sets a video bit rate"},
        {"compressor title twice", format(65, [](QJsonObject& f) { f["title"] = "MP4"; }),
         "The title \"MP4\" must name exactly one format"},
        {"VR headset missing", format(0, [](QJsonObject& f) { f["id"] = 9; }), "The format 0 is missing."},
        {"auto bit without Smart Fit", format(98, [](QJsonObject& f) { f["auto"] = QJsonArray{"res"}; }),
         "offers no Smart Fit"},
        // The checks hold when the file drops the lists that name what they look at.
        {"VR headset missing, list removed", withoutLists(format(1, [](QJsonObject& f) { f["id"] = 9; })),
         "The format 1 is missing."},
        {"unique title twice, list removed", withoutLists(format(213, [](QJsonObject& f) { f["title"] = "WAV"; })),
         "The title \"WAV\" must name exactly one format"},
        {"compressor with a fixed rate, list removed", withoutLists(format(65, [](QJsonObject& f) { f["B"] = 1e6; })),
         "The compressor format \"MKV\" has a fixed estimate rate."},
        {"container refuses the encoder",
         format(76,
                [](QJsonObject& f) {
                    // The WMA entry stays valid, so the complaint has to be about the AAC added
                    // beside it.
                    f["aenc"] = QJsonArray{"WMA2", "AAC "};
                }),
         "does not take \"AAC \""},
    };
    for (const Case& c : cases) {
        // Read anew for each case, so that one defect does not carry over into the next.
        QJsonObject root = shippedCatalogue();
        // If the edit found no such format, the catalogue would load unharmed and the failure
        // would wrongly point at the checker.
        ASSERT_TRUE(c.edit(root)) << c.name;
        QString error;
        const auto catalogue = FormatCatalogue::loadData(QJsonDocument(root).toJson(), &error);
        EXPECT_FALSE(catalogue) << c.name;
        EXPECT_TRUE(error.contains(QLatin1String(c.expected))) << c.name << ": " << qPrintable(error);
    }

    QString error;
    // Text that is no JSON must give a message too, not just a null result.
    EXPECT_FALSE(FormatCatalogue::loadData("{not json", &error));
    EXPECT_FALSE(error.isEmpty());
    // The header is right but the version is not the one in the shipped file, and that alone has
    // to be enough for a refusal.
    EXPECT_FALSE(FormatCatalogue::loadData(R"({"format":"velmora-format-catalogue","version":2})", &error));
}
