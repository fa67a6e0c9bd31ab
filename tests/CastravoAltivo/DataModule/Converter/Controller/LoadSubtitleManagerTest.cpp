/*
 * Checks LoadSubtitleManager from the menu it builds to the choice it writes into the item, and
 * the tables for menu indexes and text encodings that go with it. Items come from a made-up
 * program instead of a probed file, while the subtitle files beside them are real, because the
 * manager searches the folder. A counting delegate shows which picks are reported. User defaults
 * and the file chooser outlive a single test, so what a test sets there is removed again.
 */
#include "RowTestSupport.h"

#include "ConverterTestSupport.h"
#include "DataModule/Converter/Controller/LoadSubtitle/LoadSubtitleManager.h"
#include "DataModule/Converter/Controller/LoadSubtitle/LoadSubtitleManagerDelegate.h"
#include "DataModule/Converter/Controller/LoadSubtitle/SubtitleEncodings.h"
#include "DataModule/Converter/Model/External/IM_MediaItem+Extended.h"
#include "Foundation/CocoaControl/Control/MGPullDownButton.h"
#include "Menvoy/CMMenu.h"
#include "Menvoy/CMMenuItem.h"
#include "Platform/UserDefaults.h"
#include "Questrel/IM_MediaItem.h"
#include "Questrel/ProgramInfo.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <iconv.h>

namespace {

struct Entry {
    QString title;
    int64_t tag;
};

// Separators become the title "-" with tag 0, so a whole menu can be compared with a plain table.
QList<Entry> entries(const CMMenu& menu)
{
    QList<Entry> list;
    for (const auto& item : menu.itemArray()) {
        list.append({item->isSeparatorItem() ? QStringLiteral("-") : item->title(), item->isSeparatorItem() ? 0 : item->tag()});
    }
    return list;
}

void touch(const QString& path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("1\n00:00:00,000 --> 00:00:01,000\nHi\n\n");
}

class Listener : public LoadSubtitleManagerDelegate {
public:
    int told = 0;
    void loadSubTitleDidChange() override { ++told; }
};

// Stream IDs start at 10 so that they can't be mistaken for track indexes: ID 11 is the track at
// index 1. The path is only stored here, so a test that never looks at the folder may pass one
// that doesn't exist.
std::shared_ptr<IM_MediaItem> itemIn(const QString& path, int subtitleTracks)
{
    auto program = ConverterTestSupport::sourceProgram(320, 240, 25.0, 1000000, 128000);
    for (int i = 0; i < subtitleTracks; ++i) {
        SubPicStreamInfo stream;
        stream.ID = 10 + i;
        stream.fourCC = 0;
        stream.languageDesc = i == 0 ? QStringLiteral("eng") : QStringLiteral("fre");
        program->subPicStreamInfos.append(stream);
    }
    auto item = std::make_shared<IM_MediaItem>(program, nullptr);
    item->setMediaPath(path);
    return item;
}

} // namespace

TEST(LoadSubtitleManagerTest, MenuTables)
{
    QTemporaryDir folder;
    const QString source = folder.filePath(QStringLiteral("clip.mp4"));
    touch(source);
    LoadSubtitleManager manager;
    MGPullDownButton button;

    // A plain file without tracks or files beside it.
    manager.setSubTitleMenuWithMediaItemEx(itemIn(source, 0), &button);
    auto bare = manager.subTitleMenuEx();
    ASSERT_TRUE(bare);
    // Both fixed entries carry tag -1, so the tag alone doesn't tell them apart. Embedded tracks
    // use their index as tag, starting at 0.
    const QList<Entry> expectedBare = {{"No Subtitle", -1}, {"-", 0}, {"Add Subtitles", -1}};
    // Asserted before the loop, which reads the menu's entries at every position of the expected
    // table.
    ASSERT_EQ(entries(*bare).size(), expectedBare.size());
    for (int i = 0; i < expectedBare.size(); ++i) {
        EXPECT_EQ(entries(*bare)[i].title, expectedBare[i].title) << i;
        EXPECT_EQ(entries(*bare)[i].tag, expectedBare[i].tag) << i;
    }

    // Two internal tracks and one external file.
    auto item = itemIn(source, 2);
    const QString external = folder.filePath(QStringLiteral("clip.en.srt"));
    touch(external);
    item->setExternalSubtitlePathArray({external});
    manager.setSubTitleMenuWithMediaItemEx(item, &button);
    const QList<Entry> got = entries(*manager.subTitleMenuEx());
    const QStringList descriptions = item->subtitleDescriptions();
    ASSERT_EQ(descriptions.size(), 2);
    const QList<Entry> expected = {{"No Subtitle", -1}, {descriptions[0], 0}, {descriptions[1], 1}, {"-", 0},
                                   {"clip.en.srt", 0},  {"-", 0},             {"Add Subtitles", -1}};
    ASSERT_EQ(got.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(got[i].title, expected[i].title) << i;
        // The tag of the external file isn't compared; the 0 in the table is only a filler.
        if (expected[i].title != QLatin1String("clip.en.srt")) {
            EXPECT_EQ(got[i].tag, expected[i].tag) << i;
        }
    }

    // Without video: no menu.
    auto sound = itemIn(source, 0);
    sound->setHasVideo(false);
    manager.setSubTitleMenuWithMediaItemEx(sound, &button);
    EXPECT_EQ(manager.subTitleMenuEx(), nullptr);
}

// Of the six files three are found. "other.srt" has another base name, "clip.txt" is no subtitle
// type, and "Clip.srt" differs from "clip" in its first letter's case. Sorting ignores case: a
// plain byte order would put "clip.B.srt" before "clip.ass".
TEST(LoadSubtitleManagerTest, DiscoveryCaseAndSort)
{
    QTemporaryDir folder;
    const QString source = folder.filePath(QStringLiteral("clip.mp4"));
    touch(source);
    for (const char* name : {"clip.en.srt", "Clip.srt", "clip.ass", "clip.B.srt", "other.srt", "clip.txt"}) {
        touch(folder.filePath(QString::fromLatin1(name)));
    }
    LoadSubtitleManager manager;
    MGPullDownButton button;
    auto item = itemIn(source, 0);
    manager.setSubTitleMenuWithMediaItemEx(item, &button);
    EXPECT_EQ(item->externalSubtitlePathArray(),
              (QStringList{folder.filePath(QStringLiteral("clip.ass")), folder.filePath(QStringLiteral("clip.B.srt")),
                           folder.filePath(QStringLiteral("clip.en.srt"))}));
    EXPECT_EQ(MediaItemExtended::externalSubtitleCountInTheSameDirOfMedia(*item), 3);
}

// The delegate's count runs through the whole test: 1 after the track, still 1 after picking it
// again, 2 after "No Subtitle", 3 after the added file and still 3 when that file is added again.
TEST(LoadSubtitleManagerTest, PicksTellTheDelegateOnce)
{
    QTemporaryDir folder;
    const QString source = folder.filePath(QStringLiteral("clip.mp4"));
    touch(source);
    LoadSubtitleManager manager;
    Listener listener;
    manager.setDelegate(&listener);
    MGPullDownButton button;
    auto item = itemIn(source, 2);
    manager.setSubTitleMenuWithMediaItemEx(item, &button);
    auto menu = button.cmmenu();
    ASSERT_TRUE(menu);
    auto track = menu->itemWithTag(1);
    // The call takes a bare pointer; the local track keeps the entry alive for both calls.
    manager.clickInsetChangeSubtitleEx(track.get());
    EXPECT_EQ(item->indexOfSelectedSubtitle(), 1);
    EXPECT_FALSE(item->isNoSubtitle());
    EXPECT_EQ(listener.told, 1);
    manager.clickInsetChangeSubtitleEx(track.get()); // the selected entry again
    EXPECT_EQ(listener.told, 1);
    manager.setNoSubTitleEx();
    EXPECT_TRUE(item->isNoSubtitle());
    EXPECT_EQ(item->indexOfSelectedSubtitle(), -1);
    EXPECT_EQ(listener.told, 2);

    // Adding a file through the chooser; the same file again ends without remembering the folder.
    const QString added = folder.filePath(QStringLiteral("other.srt"));
    // Created after the menu was built and with another base name than the source, so only the
    // chooser can bring this file to the item.
    touch(added);
    LoadSubtitleManager::setFileChooser([&](QWidget*, const QString&, const QStringList&) {
        return LoadSubtitleManager::FileChoice{true, added, -1};
    });
    manager.clickLoadSubtitleEx(nullptr);
    EXPECT_EQ(item->externalSubtitlePath(), added);
    EXPECT_EQ(listener.told, 3);
    // The key is removed after the first add, so if it exists after the second one, that call must
    // have written it.
    UserDefaults::standard().removeObject(QStringLiteral("DefaultOpenSubtitlePathKey"));
    manager.clickLoadSubtitleEx(nullptr);
    EXPECT_EQ(listener.told, 3);
    EXPECT_FALSE(UserDefaults::standard().objectForKey(QStringLiteral("DefaultOpenSubtitlePathKey")).isValid());
    LoadSubtitleManager::setFileChooser({});
}

// The same menu index converts differently depending on the external files. Without files, 1 stays
// 1, while 3 and 5 lose 3. With two files, 1 and 5 lose 3, but 6 and 8 lose 4, so 5 and 6 both
// give 2. In both tables -1 and 0 pass unchanged.
TEST(LoadSubtitleManagerTest, MenuIndexToDataIndex)
{
    QTemporaryDir folder;
    const QString source = folder.filePath(QStringLiteral("clip.mp4"));
    auto none = itemIn(source, 0);
    const std::pair<int, int> withoutFiles[] = {{-1, -1}, {0, 0}, {1, 1}, {2, 2}, {3, 0}, {5, 2}};
    for (const auto& [menu, data] : withoutFiles) {
        EXPECT_EQ(SubtitleMenuIndex::esMenuIndexToDataIndex(menu, *none), data) << menu;
    }
    auto two = itemIn(source, 0);
    two->setExternalSubtitlePathArray({folder.filePath(QStringLiteral("a.srt")), folder.filePath(QStringLiteral("b.srt"))});
    const std::pair<int, int> withFiles[] = {{-1, -1}, {0, 0}, {1, -2}, {5, 2}, {6, 2}, {8, 4}};
    for (const auto& [menu, data] : withFiles) {
        EXPECT_EQ(SubtitleMenuIndex::esMenuIndexToDataIndex(menu, *two), data) << menu;
    }
}

TEST(LoadSubtitleManagerTest, EncodingsOpenInIconvAndMenuTicksAutomatic)
{
    const auto& list = SubtitleEncodings::defaultList();
    EXPECT_EQ(list.size(), 57);
    QSet<int32_t> values;
    for (const SubtitleEncoding& encoding : list) {
        values.insert(encoding.value);
        iconv_t handle = iconv_open("UTF-8", encoding.iconvName);
        EXPECT_NE(handle, reinterpret_cast<iconv_t>(-1)) << encoding.iconvName;
        // iconv_open reports an unknown name with -1, which is no handle and must not be closed.
        // The loop goes on, so one run names every encoding that fails.
        if (handle != reinterpret_cast<iconv_t>(-1)) {
            iconv_close(handle);
        }
    }
    // As many distinct values as entries: the value serves as the menu tag, so a duplicate would
    // make itemWithTag ambiguous.
    EXPECT_EQ(values.size(), 57);
    EXPECT_EQ(list.first().value, 134217984);
    // Zero is the value of a real entry, which is why the setting uses -1 for automatic.
    EXPECT_EQ(list.last().value, 0);

    UserDefaults::standard().setInteger(-1, QStringLiteral("SubtitleDefaultEncoding"));
    LoadSubtitleManager manager;
    auto menu = manager.subTitleEncodeMenuWithArrayEx(list);
    // The 57 encodings follow the automatic entry at index 0. The tick comes from the stored
    // setting, so the menu is built again after the setting changes.
    ASSERT_EQ(menu->numberOfItems(), 58);
    EXPECT_EQ(menu->itemAtIndex(0)->state(), CMMenuItem::OnState);
    UserDefaults::standard().setInteger(2352, QStringLiteral("SubtitleDefaultEncoding"));
    menu = manager.subTitleEncodeMenuWithArrayEx(list);
    EXPECT_EQ(menu->itemAtIndex(0)->state(), CMMenuItem::OffState);
    EXPECT_EQ(menu->itemWithTag(2352)->state(), CMMenuItem::OnState);
    UserDefaults::standard().removeObject(QStringLiteral("SubtitleDefaultEncoding"));
}
