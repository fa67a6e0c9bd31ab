// The metadata editor's window: its states, the file editor reading and saving real files, the
// item editor's OK and Cancel.

#include "MainModule/ToolBox/CustomLevelIndicator.h"
#include "MainModule/ToolBox/MetaData/MTWebImageView.h"
#include "MainModule/ToolBox/MetaData/MetaDataInfoPictureDelegate.h"
#include "MainModule/ToolBox/MetaData/MetaDataInfoShowNameDelegate.h"
#include "MainModule/ToolBox/MetaData/TSTTextGrowth.h"
#include "MainModule/ToolBox/MetaData/MetaDataInfoWndCtrl.h"

#include "BasicModule/MessageBox/MGMessageBox.h"
#include "Foundation/CocoaControl/Control/MGComboBoxCell.h"
#include "Foundation/CocoaControl/Control/MGHoverButton.h"
#include "Foundation/CocoaControl/Control/SimpleHUDView.h"
#include "Foundation/CocoaControl/Window/ModalRunDialog.h"
#include "Platform/UserDefaults.h"
#include "Questrel/IM_MediaItem.h"
#include "Tagravel/MediaFileItem.h"
#include "Tagravel/TagravelConstants.h"
#include "support/LoopbackHttpServer.h"
#include "support/MediaFixtures.h"
#include "support/ModalWait.h"
#include "support/TagFixtures.h"
#include "support/TestWait.h"

#include <QApplication>
#include <QImage>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QMutex>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrlQuery>

#include <gtest/gtest.h>

namespace {

// Keeps the announced names in order, so a test can tell a name put back from one applied.
class NameListener : public QObject, public MetaDataInfoShowNameDelegate {
public:
    void metaDataInfoCtrlShowNameDidChanged(MetaDataInfoWndCtrl*, const QString& name) override { names.append(name); }
    QStringList names;
};

QString taggedCopy(const QTemporaryDir& folder, const QString& name, bool video, const QStringList& tags)
{
    return TagFixtures::taggedCopy(folder.path(), name, video, tags);
}

using TagFixtures::probedTags;

// The load and save run beside the event loop's other work, so the wait is generous at 60 s; it
// returns as soon as the status is reached.
bool waitForStatus(const MetaDataInfoWndCtrl& editor, uint32_t status)
{
    return TestWait::until([&] { return editor.mediaFileStatu() == status; }, 60000);
}

// Aims at the middle of the button and goes through real mouse events, so a disabled button
// ignores it as it would for a user.
void click(QAbstractButton* button)
{
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
}

// The field is emptied with a key and typed into anew, because edits made by key count as the
// user's while a text set by code may not.
void retype(QLineEdit* field, const QString& text)
{
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
}

// The file editor chooses `path` with the "Choose file:" button and waits for its tags.
bool chooseAndLoad(MetaDataInfoWndCtrl& editor, const QString& path)
{
    // Stands in for the file dialog and gives the path only if its extension is among those
    // offered. Otherwise it returns an empty string, nothing loads and the wait below fails.
    editor.setOpenPanel([path](QWidget*, const QStringList& extensions) {
        return extensions.contains(QFileInfo(path).suffix().toLower()) ? path : QString();
    });
    click(editor.chooseFileButton());
    return waitForStatus(editor, MetaDataInfoWndCtrl::FileStatusLoaded);
}

// Marks the item as video whatever the file is, which decides the form the editor shows.
std::shared_ptr<IM_MediaItem> itemFor(const QString& path)
{
    auto item = std::make_shared<IM_MediaItem>(path);
    item->setHasVideo(true);
    return item;
}

} // namespace

TEST(MetaDataEditorWindow, FileEditorSavesEditedTagsIntoTheFile)
{
    QTemporaryDir folder;
    const struct {
        QString name;
        bool video;
        QStringList tags;
    } cases[] = {
        {QStringLiteral("movie.mp4"), true, {QStringLiteral("title=Old Movie"), QStringLiteral("genre=Drama")}},
        {QStringLiteral("song.mp3"), false, {QStringLiteral("title=Old Song"), QStringLiteral("artist=Old Band")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const QString path = taggedCopy(folder, c.name, c.video, c.tags);
        ASSERT_FALSE(path.isEmpty());
        // With 1 the window is the file editor, which chooses and saves a file; the tests below
        // pass 0 for the editor of an item, which has OK in place of Save.
        MetaDataInfoWndCtrl editor(1);
        editor.window()->show();
        EXPECT_TRUE(editor.chooseFileButton()->isVisible());
        EXPECT_EQ(editor.actionButton()->text(), QStringLiteral("Save"));
        // Before a file has loaded, edits leave Save disabled.
        QTest::keyClicks(editor.nameField(), QStringLiteral("x"));
        EXPECT_FALSE(editor.actionButton()->isEnabled());

        ASSERT_TRUE(chooseAndLoad(editor, path));
        EXPECT_EQ(editor.pathField()->text(), path);
        // The first tag is the title, and mid(6) cuts off "title=", so "title=Old Movie" leaves
        // "Old Movie".
        EXPECT_EQ(editor.nameField()->text(), c.tags.first().mid(6));
        EXPECT_EQ(editor.artistField()->isVisible(), !c.video);
        EXPECT_FALSE(editor.maskView());
        // Filling the form from the tags must not count as an edit, and the "x" typed before is
        // forgotten too.
        EXPECT_FALSE(editor.metaDataChanged());

        retype(editor.nameField(), QStringLiteral("New Title"));
        if (c.video) {
            EXPECT_EQ(editor.genreComboBox()->currentText(), QStringLiteral("Drama"));
            // The count and both ends pin the genre list: one entry more or fewer, or another
            // order, shows here.
            ASSERT_EQ(editor.genreComboBox()->count(), 24);
            EXPECT_EQ(editor.genreComboBox()->itemText(0), QStringLiteral("Action & Adventure"));
            EXPECT_EQ(editor.genreComboBox()->itemText(23), QStringLiteral("Western"));
            editor.genreComboBox()->setCurrentIndex(editor.genreComboBox()->findText(QStringLiteral("Sports")));
        } else {
            retype(editor.artistField(), QStringLiteral("New Band"));
        }
        ASSERT_TRUE(editor.actionButton()->isEnabled());
        QString question;
        // Has to be set up before the click, because the click opens a modal box and does not
        // return until the box is closed; 1 answers yes.
        ModalWait::whenShown<MGMessageBox>([&](MGMessageBox& box) {
            question = box.messageField()->text();
            box.done(1);
        });
        click(editor.actionButton());
        EXPECT_EQ(question, QStringLiteral("Do you want to save the change?"));
        ASSERT_TRUE(waitForStatus(editor, MetaDataInfoWndCtrl::FileStatusSaved));
        EXPECT_TRUE(editor.window()->isVisible()); // the window stays open after saving
        // The tags are read back from the file by a separate probe, not from the editor, whose
        // fields would show the new text even if nothing had been written.
        const QVariantMap tags = probedTags(path);
        EXPECT_EQ(tags.value(QStringLiteral("title")).toString(), QStringLiteral("New Title"));
        if (c.video) {
            EXPECT_EQ(tags.value(QStringLiteral("genre")).toString(), QStringLiteral("Sports"));
        } else {
            EXPECT_EQ(tags.value(QStringLiteral("artist")).toString(), QStringLiteral("New Band"));
        }
    }
}

TEST(MetaDataEditorWindow, StatesOfTheFileEditor)
{
    QTemporaryDir folder;
    const QString movie = taggedCopy(folder, QStringLiteral("a.mp4"), true, {QStringLiteral("title=A")});
    ASSERT_FALSE(movie.isEmpty());

    // A second file while the first is loading is ignored; Save while loading asks nothing.
    {
        MetaDataInfoWndCtrl editor(1);
        editor.window()->show();
        editor.loadMediaMetaDataWithPath(movie);
        // The load goes on after the call returns, so this state and the overlay can be seen
        // before the event loop runs.
        ASSERT_EQ(editor.mediaFileStatu(), MetaDataInfoWndCtrl::FileStatusLoadRequested);
        ASSERT_TRUE(editor.maskView());
        EXPECT_FALSE(editor.actionButton()->isEnabled());
        const std::shared_ptr<MediaFileItem> first = editor.mediaFileItem();
        // This path does not exist, so if the call were not ignored it would also bring up the
        // warning for a missing file.
        editor.loadMediaMetaDataWithPath(folder.filePath(QStringLiteral("other.mp4")));
        // The same pointer shows that the running load was kept and not started afresh.
        EXPECT_EQ(editor.mediaFileItem(), first);
        bool asked = false;
        // The watcher looks for a box for 300 ms only, as none is expected; if one does come, it
        // is noted and closed so the test cannot hang.
        ModalWait::whenShown<MGMessageBox>(
            [&](MGMessageBox& box) {
                asked = true;
                box.done(0);
            },
            300);
        editor.save();
        // Longer than the watcher's 300 ms, so its search is over before the result is read.
        QTest::qWait(400);
        EXPECT_FALSE(asked);
        ASSERT_TRUE(waitForStatus(editor, MetaDataInfoWndCtrl::FileStatusLoaded));
        // The first file still loads to its end, with neither the second path nor the early Save
        // disturbing it.
        EXPECT_EQ(editor.nameField()->text(), QStringLiteral("A"));
    }
    // The busy overlay goes when its timer fires, and the action button comes back.
    {
        MetaDataInfoWndCtrl editor(1);
        editor.window()->show();
        // An empty title is enough for the overlay, which also blocks the action button and starts
        // the timer.
        editor.addMaskEffectWithTitle(QString());
        ASSERT_TRUE(editor.maskView());
        EXPECT_TRUE(editor.maskTimer()->isActive());
        EXPECT_EQ(editor.maskTimer()->interval(), 30000);
        EXPECT_FALSE(editor.actionButton()->isEnabled());
        editor.maskTimer()->start(1); // the 30 s, shortened by the test
        EXPECT_TRUE(TestWait::until([&] { return !editor.maskView(); }, 2000));
        EXPECT_TRUE(editor.actionButton()->isEnabled());
    }
    // A file that does not exist: the warning, then the window closes as by Cancel.
    {
        MetaDataInfoWndCtrl editor(1);
        QString warning;
        // Set up before the modal run, which blocks until the warning has been answered and the
        // window has closed.
        ModalWait::whenShown<MGMessageBox>([&](MGMessageBox& box) {
            warning = box.messageField()->text();
            box.done(1);
        });
        // Put off to the event loop so that the load starts inside runModal; the window it closes
        // must already be running for the run to end.
        QTimer::singleShot(0, [&] { editor.loadMediaMetaDataWithPath(folder.filePath(QStringLiteral("gone.mp4"))); });
        editor.runModal();
        EXPECT_EQ(warning, QStringLiteral("File does not exist"));
        EXPECT_TRUE(editor.isCanceled());
        EXPECT_FALSE(editor.window()->isVisible());
        // No file item is left behind, so the editor does not hold on to a path that is not there.
        EXPECT_FALSE(editor.mediaFileItem());
    }
}

TEST(MetaDataEditorWindow, ItemEditorOkCancelAndUnreadableFiles)
{
    QTemporaryDir folder;
    const QString movie = taggedCopy(folder, QStringLiteral("film.mp4"), true, {QStringLiteral("title=Film")});
    ASSERT_FALSE(movie.isEmpty());
    // The file's bytes from before any editing, compared at the end to show that the item editor
    // leaves the file alone.
    const QByteArray before = [&] {
        QFile file(movie);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    NameListener listener;
    auto item = itemFor(movie);
    item->setDstTitle(QStringLiteral("film"));

    // Never loaded: the file is read, and its tags go into the item's record.
    {
        MetaDataInfoWndCtrl editor(0);
        editor.setDelegate(&listener);
        // The delegate goes in before the item, so that names announced while the form is filled
        // reach it as well.
        editor.setMediaItem(item);
        editor.window()->show();
        EXPECT_FALSE(editor.chooseFileButton()->isVisible());
        EXPECT_EQ(editor.actionButton()->text(), QStringLiteral("OK"));
        ASSERT_TRUE(waitForStatus(editor, MetaDataInfoWndCtrl::FileStatusLoaded));
        // This flag is what lets the second opening below skip the file and take the record.
        EXPECT_TRUE(item->hasLoadID3Info());
        EXPECT_EQ(item->id3Info()->title, QStringLiteral("Film"));
        // The close box is Cancel: the name at opening goes back.
        listener.names.clear();
        editor.window()->close();
        EXPECT_TRUE(editor.isCanceled());
        // The tag title "Film" was shown in between; the listener gets the output title "film"
        // from before the editor opened.
        EXPECT_EQ(listener.names, QStringList{QStringLiteral("film")});
    }
    // The second opening reads no file; OK waits for an edit, then applies it.
    {
        MetaDataInfoWndCtrl editor(0);
        editor.setDelegate(&listener);
        editor.setMediaItem(item);
        editor.window()->show();
        // No file item was made, so the name comes from the item's record, filled by the first
        // opening.
        EXPECT_FALSE(editor.mediaFileItem());
        EXPECT_EQ(editor.nameField()->text(), QStringLiteral("Film"));
        // Nothing has been edited yet, and OK would have nothing to apply.
        EXPECT_FALSE(editor.actionButton()->isEnabled());
        retype(editor.nameField(), QStringLiteral("Better Film"));
        ASSERT_TRUE(editor.actionButton()->isEnabled());
        listener.names.clear();
        click(editor.actionButton());
        EXPECT_FALSE(editor.window()->isVisible());
        EXPECT_EQ(item->id3Info()->title, QStringLiteral("Better Film"));
        EXPECT_EQ(listener.names, QStringList{QStringLiteral("Better Film")});
        // Closing after OK keeps the applied name.
        editor.cancel();
        // Cancel after OK must not announce the old name again, or the listener would lose the one
        // just applied.
        EXPECT_EQ(listener.names.size(), 1);
    }
    QFile file(movie);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // OK changed the record in memory only; the new title has not been written into the movie
    // file.
    EXPECT_EQ(file.readAll(), before);

    // A format the tag service cannot read: no message, the output title in Name, marked loaded.
    const QString text = folder.filePath(QStringLiteral("notes.xyz"));
    {
        QFile notes(text);
        ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
        notes.write("not media");
    }
    auto odd = itemFor(text);
    odd->setDstTitle(QStringLiteral("notes"));
    MetaDataInfoWndCtrl editor(0);
    editor.setMediaItem(odd);
    bool boxShown = false;
    // Watches for 3 s, longer than the short wait after the failure. An unexpected box is noted
    // and closed instead of blocking the test.
    ModalWait::whenShown<MGMessageBox>(
        [&](MGMessageBox& box) {
            boxShown = true;
            box.done(0);
        },
        3000);
    editor.window()->show();
    // The status tells of the failure, while the item's flag further down still counts it as
    // loaded, so the file is not tried again at each opening.
    ASSERT_TRUE(waitForStatus(editor, MetaDataInfoWndCtrl::FileStatusLoadFailed));
    QTest::qWait(100);
    EXPECT_FALSE(boxShown);
    EXPECT_TRUE(odd->hasLoadID3Info());
    // Without tags the form falls back on the item's output title.
    EXPECT_EQ(editor.nameField()->text(), QStringLiteral("notes"));
    EXPECT_FALSE(editor.actionButton()->isEnabled());
    // Unlike a missing file in the file editor, an unreadable one does not close the window.
    EXPECT_TRUE(editor.window()->isVisible());
}

TEST(MetaDataEditorWindow, SearchesTheCatalogueAndAppliesTheFirstResult)
{
    // No catalogue address, no searcher: Search does nothing at all.
    UserDefaults::standard().removeObject(kMetaDataCatalogueURLKey);
    {
        MetaDataInfoWndCtrl editor(0);
        editor.window()->show();
        QTest::keyClicks(editor.nameField(), QStringLiteral("Anything"));
        click(editor.searchButton());
        EXPECT_FALSE(editor.maskView());
        // The keyword is not even remembered: the search stops before it begins.
        EXPECT_TRUE(editor.lastSearchKeyWord().isEmpty());
    }

    // The body the server gives out, changed between searches. It and its lock are declared before
    // the server, whose handler refers to both, so they outlive it.
    QByteArray answer;
    QMutex answerLock;
    LoopbackHttpServer server([&](const LoopbackHttpServer::Request&) {
        // The handler and setAnswer take the same lock, as a body must not be replaced while it is
        // being copied into an answer.
        QMutexLocker locked(&answerLock);
        return LoopbackHttpServer::Response{200, {}, answer};
    });
    ASSERT_NE(server.port(), 0);
    // The defaults are shared by the whole process, so the address is removed again at the end to
    // keep other tests from searching here.
    UserDefaults::standard().setObject(server.url(QStringLiteral("/search")), kMetaDataCatalogueURLKey);
    const auto setAnswer = [&](const QByteArray& body) {
        QMutexLocker locked(&answerLock);
        answer = body;
    };
    const auto lastQuery = [&] {
        // Takes what follows the question mark of the newest request, so at least one request must
        // have been made.
        return QUrlQuery(QString::fromLatin1(server.requests().constLast().path).section(QLatin1Char('?'), 1));
    };

    // The kind of item matters later: it is for a DVD title that an empty result brings up the
    // alert. It has no file, so it is marked as loaded to keep the editor from reading one.
    auto dvd = std::make_shared<IM_MediaItem>(tagMediaInfo{}, kMediaTypeDVDTitle);
    dvd->setHasVideo(true);
    dvd->setHasLoadID3Info(true);
    MetaDataInfoWndCtrl editor(0);
    editor.setMediaItem(dvd);
    editor.window()->show();

    // A blank keyword asks nothing.
    retype(editor.nameField(), QStringLiteral("   "));
    click(editor.searchButton());
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_FALSE(editor.maskView());

    // A TV search passes season and episode; the series name and year show; the first result fills the form.
    setAnswer(R"([{"title": "Pilot", "tvname": "The Show", "releaseDate": "2010-05-12", "season": "2", "episode": "5"},
                  {"title": "Second", "tvname": "Other Show"}])");
    // Selecting the kind by tag is followed by an explicit typeChanged, which brings up the season
    // and episode fields.
    editor.form().kind.selectItemWithTag(10);
    editor.typeChanged();
    ASSERT_TRUE(editor.seasonField()->isVisibleTo(editor.window()));
    retype(editor.nameField(), QStringLiteral("The Show"));
    retype(editor.seasonField(), QStringLiteral("2"));
    retype(editor.episodeField(), QStringLiteral("5"));
    // Typing has already marked the form as changed. With the flag cleared, an enabled OK button
    // after the search can be put down to the result that was filled in.
    editor.setMetaDataChanged(false);
    click(editor.searchButton());
    // The overlay is there as soon as the click returns, so the search has started but not been
    // answered.
    ASSERT_TRUE(editor.maskView());
    EXPECT_EQ(editor.lastSearchKeyWord(), QStringLiteral("The Show"));
    ASSERT_TRUE(TestWait::until([&] { return editor.tableDataSource().size() == 2; }, 30000));
    EXPECT_EQ(lastQuery().queryItemValue(QStringLiteral("season")), QStringLiteral("2"));
    EXPECT_EQ(lastQuery().queryItemValue(QStringLiteral("episode")), QStringLiteral("5"));
    // The query carries a two-letter language code, not the title shown in the menu.
    EXPECT_EQ(lastQuery().queryItemValue(QStringLiteral("language")).size(), 2);
    EXPECT_FALSE(editor.maskView());
    ASSERT_EQ(editor.resultTable()->count(), 2);
    // The row joins the series name and the year cut from "2010-05-12". The second result has no
    // date and gets no brackets.
    EXPECT_EQ(editor.resultTable()->item(0)->text(), QStringLiteral("The Show(2010)"));
    EXPECT_EQ(editor.resultTable()->item(1)->text(), QStringLiteral("Other Show"));
    EXPECT_EQ(editor.resultTable()->currentRow(), 0);
    // For a series the name field takes the series, and the result's own title, "Pilot", goes to
    // the episode name.
    EXPECT_EQ(editor.nameField()->text(), QStringLiteral("The Show"));
    EXPECT_EQ(editor.episodeNameField()->text(), QStringLiteral("Pilot"));
    EXPECT_TRUE(editor.actionButton()->isEnabled());

    // A movie search passes no season, and a language title without a code passes no language;
    // with no result a DVD title shows the alert.
    editor.form().language.addItem(QStringLiteral("Klingon"), 99);
    editor.form().language.selectItemWithTag(99);
    setAnswer("[]");
    editor.form().kind.selectItemWithTag(9);
    editor.typeChanged();
    QString alert;
    // This alert is a QMessageBox and not the MGMessageBox used for saving, so the watcher has to
    // look for that type.
    ModalWait::whenShown<QMessageBox>([&](QMessageBox& box) {
        alert = box.text();
        box.accept();
    });
    click(editor.searchButton());
    // The alert text doubles as the signal that the answer has arrived and been handled.
    ASSERT_TRUE(TestWait::until([&] { return !alert.isEmpty(); }, 30000));
    EXPECT_EQ(alert, QStringLiteral("Please make sure the Show Name is completely correct. "));
    EXPECT_FALSE(lastQuery().hasQueryItem(QStringLiteral("season")));
    // An absent parameter and an empty one both read as empty here, so either form passes.
    EXPECT_TRUE(lastQuery().queryItemValue(QStringLiteral("language")).isEmpty());
    // The two rows of the search before are cleared, so no stale result can be picked.
    EXPECT_EQ(editor.resultTable()->count(), 0);

    // Home Videos: no Search.
    editor.form().kind.selectItemWithTag(0);
    editor.typeChanged();
    EXPECT_FALSE(editor.searchButton()->isEnabled());
    UserDefaults::standard().removeObject(kMetaDataCatalogueURLKey);
}

namespace {

// Keeps the pictures as variants, just as they are handed over; the test turns the last one into a
// QImage.
class PictureListener : public QObject, public MetaDataInfoPictureDelegate {
public:
    void metaDataInfoCtrlId3PictureDidChanged(MetaDataInfoWndCtrl*, const QVariant& picture) override
    {
        pictures.append(picture);
    }
    QVariantList pictures;
};

} // namespace

TEST(MetaDataEditorWindow, NumberAlertRatingCoverAndGrowingFields)
{
    QTemporaryDir folder;
    // A music item: the audio view, its number fields and the rating.
    auto song = std::make_shared<IM_MediaItem>(folder.filePath(QStringLiteral("song.mp3")));
    // Without video the editor shows its audio view, which has the year, track and bit rate fields
    // but no description.
    song->setHasVideo(false);
    // The song file is never created. Marked as loaded, the item fills the form from its record
    // and the path is not opened.
    song->setHasLoadID3Info(true);
    song->id3Info()->year = QStringLiteral("1999");
    song->id3Info()->bitrate = 192;
    {
        MetaDataInfoWndCtrl editor(0);
        editor.setMediaItem(song);
        editor.window()->show();
        // Asks whether the field is shown inside the window, hidden parents included, and does not
        // depend on the window itself being on screen.
        ASSERT_TRUE(editor.yearField()->isVisibleTo(editor.window()));
        EXPECT_FALSE(editor.descriptionField()->isVisibleTo(editor.window()));
        EXPECT_EQ(editor.yearField()->text(), QStringLiteral("1999"));
        EXPECT_EQ(editor.bitRateField()->text(), QStringLiteral("192kb/s"));
        EXPECT_TRUE(editor.genreComboBox()->isVisibleTo(editor.window()));

        // "Discard Change" puts the previous value back; "OK" keeps the typed text.
        QStringList texts;
        // Sets up the reply to the next alert and returns at once, so it is called before the keys
        // that raise the alert. The button text is captured by value because the box comes after
        // this call has ended.
        const auto answer = [&](const char* button) {
            ModalWait::whenShown<QMessageBox>([&texts, button](QMessageBox& box) {
                texts << box.text() << box.informativeText();
                for (QAbstractButton* choice : box.buttons()) {
                    // The text must match exactly; a box without such a button stays open, and the
                    // run stops there.
                    if (choice->text() == QLatin1String(button)) {
                        choice->click();
                    }
                }
            });
        };
        answer("Discard Change");
        retype(editor.yearField(), QStringLiteral("19x9"));
        // Return ends the editing, and that is when the number is checked, not at each key.
        QTest::keyClick(editor.yearField(), Qt::Key_Return);
        EXPECT_EQ(texts, (QStringList{QStringLiteral("The value \u201c19x9\u201d is invalid."),
                                      QStringLiteral("Please provide a valid value.")}));
        EXPECT_EQ(editor.yearField()->text(), QStringLiteral("1999"));
        // The form kept its value all along; the field is reset from it, so the refused text was
        // never stored.
        EXPECT_EQ(editor.form().year, QStringLiteral("1999"));
        answer("OK");
        retype(editor.trackNumberField(), QStringLiteral("two"));
        QTest::keyClick(editor.trackNumberField(), Qt::Key_Return);
        // OK only closes the alert: "two" stays in the field for the user to correct.
        EXPECT_EQ(editor.trackNumberField()->text(), QStringLiteral("two"));
        retype(editor.trackNumberField(), QStringLiteral("3"));
        QTest::keyClick(editor.trackNumberField(), Qt::Key_Return);
        // Two alerts gave two texts each, 2 * 2 = 4, so the last entry, "3", raised none.
        EXPECT_EQ(texts.size(), 4); // a number asks nothing

        // A click on the rating's fourth star is an edit.
        editor.setMetaDataChanged(false);
        CustomLevelIndicator* stars = editor.ratingIndicator();
        // 7/10 of the width is the middle of the fourth fifth, which runs from 0.6 to 0.8, so
        // small margins do not shift the click to a neighbouring star.
        QTest::mouseClick(stars, Qt::LeftButton, {}, QPoint(stars->width() * 7 / 10, stars->height() / 2));
        EXPECT_EQ(editor.rating(), stars->intValue());
        EXPECT_GT(editor.rating(), 0);
        EXPECT_TRUE(editor.actionButton()->isEnabled());
        click(editor.actionButton());
        // OK carries the form into the item's record: the rating as clicked, the year as restored
        // and the track number turned from text into the number 3.
        EXPECT_EQ(song->id3Info()->rating, editor.rating());
        EXPECT_EQ(song->id3Info()->year, QStringLiteral("1999"));
        EXPECT_EQ(song->id3Info()->trackNumber, 3);
    }

    // A movie item: the cover button's picture, the listener, and the growing description.
    const QString cover = folder.filePath(QStringLiteral("cover.png"));
    {
        QImage picture(12, 12, QImage::Format_RGB32);
        // A flat colour lets one pixel identify the picture wherever it turns up again: in the
        // view, at the listener and in the stored file.
        picture.fill(QColor(0, 128, 255));
        ASSERT_TRUE(picture.save(cover));
    }
    auto movie = itemFor(folder.filePath(QStringLiteral("movie.mp4")));
    // Like the song, the movie exists only as a record; marked as loaded, its missing file raises
    // no warning.
    movie->setHasLoadID3Info(true);
    movie->id3Info()->title = QStringLiteral("Movie");
    // Kind 9 is the tag the kind menu shows as "Movies".
    movie->id3Info()->videoKind = 9;
    PictureListener pictures;
    MetaDataInfoWndCtrl editor(0);
    editor.setDelegate(&pictures);
    editor.setMediaItem(movie);
    editor.window()->show();
    EXPECT_EQ(editor.kindPullDown()->titleOfSelectedItem(), QStringLiteral("Movies"));
    EXPECT_EQ(editor.contentRatingPullDown()->itemTitles().size(), 7); // "NO rated", five, "Unrated"
    EXPECT_EQ(editor.definitionPullDown()->itemTitles(), (QStringList{QStringLiteral("SD"), QStringLiteral("HD")}));
    EXPECT_EQ(editor.languagePullDown()->numberOfItems(), 7);
    // Filling the form leaves OK disabled, so its being enabled further down comes from the new
    // cover.
    EXPECT_FALSE(editor.actionButton()->isEnabled());

    // Gives the cover only if both png and jp2 are offered, which checks the ends of the extension
    // list; otherwise it acts like a cancelled dialog.
    editor.setCoverPanel([&](QWidget*, const QStringList& extensions) {
        return extensions.contains(QStringLiteral("png")) && extensions.contains(QStringLiteral("jp2")) ? cover
                                                                                                          : QString();
    });
    click(editor.coverButton());
    EXPECT_EQ(editor.artworkView()->image().pixelColor(1, 1), QColor(0, 128, 255));
    ASSERT_FALSE(pictures.pictures.isEmpty());
    // The listener receives the picture itself and already at the choice, before OK is pressed.
    EXPECT_EQ(pictures.pictures.constLast().value<QImage>().pixelColor(1, 1), QColor(0, 128, 255));
    EXPECT_TRUE(editor.actionButton()->isEnabled());

    // The description grows: the comment and its label move down by as much, the view grows.
    const QRect description = editor.descriptionField()->geometry();
    const int commentY = editor.commentField()->y();
    const int labelY = editor.commentLabel()->y();
    const int viewHeight = editor.videoView()->height();
    // Five lines need more height than the field has. The layout follows within the call, so no
    // wait is needed.
    editor.descriptionField()->setStringValue(QStringLiteral("one\ntwo\nthree\nfour\nfive"));
    const int d = editor.descriptionField()->height() - description.height();
    // If the field had not grown, d would be 0 and the checks below would pass without showing
    // anything.
    ASSERT_GT(d, 0);
    // The top edge stays and the growth goes downwards, which is why the fields below must give
    // way by d.
    EXPECT_EQ(editor.descriptionField()->y(), description.y());
    EXPECT_EQ(editor.commentField()->y(), commentY + d);
    EXPECT_EQ(editor.commentLabel()->y(), labelY + d);
    EXPECT_EQ(editor.videoView()->height(), viewHeight + d);

    // OK stores the picture as a new file; the chosen one stays as it was.
    click(editor.actionButton());
    // The record keeps a path and not the picture, so the artwork has to be on disk by the time OK
    // returns.
    const QString stored = movie->id3Info()->picturePath;
    EXPECT_TRUE(stored.endsWith(QStringLiteral(".TIFF")));
    EXPECT_NE(stored, cover);
    EXPECT_EQ(QImage(stored).pixelColor(1, 1), QColor(0, 128, 255));
}
