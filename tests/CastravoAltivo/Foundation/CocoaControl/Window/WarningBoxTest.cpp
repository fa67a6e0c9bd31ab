/*
 * Checks the warning box that qv_show_warningbox opens from a parameter record: placement, width,
 * texts, keys, link and what losing activation does. The fixture fills the record, a test changes
 * some fields and calls shown() again, and the same box, reachable through g_warningbox, takes
 * over the new values. As the box stays around between shows, TearDown hides it. Links with https
 * go to a recorder registered with Qt, so no browser starts.
 */
#include "Foundation/CocoaControl/Window/QVTextFieldURL.h"
#include "Foundation/CocoaControl/Window/QVWarningBox.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFontMetricsF>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Stands in for the desktop's URL opener.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;

public slots:
    // Qt calls this by the name "open" through the meta-object, so it has to stay a slot with this
    // name. The moc include at the end of the file belongs to it.
    void open(const QUrl& url) { opened.append(url); }
};

class WarningBox : public ::testing::Test {
protected:
    void SetUp() override
    {
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &recorder, "open");
        parameter.str_title = QStringLiteral("Warning");
        parameter.str_header = QStringLiteral("A codec is missing");
        parameter.str_text_a = QStringLiteral("1. Install the player.");
        parameter.str_text_b = QStringLiteral("2. Then try again.");
        parameter.str_text_c = QStringLiteral("Download page");
        parameter.str_url_c = QStringLiteral("https://example.com/codec");
    }
    void TearDown() override
    {
        // Null as long as no box has been shown, for instance when the null record test runs
        // alone.
        if (g_warningbox) {
            g_warningbox->setVisible(false);
        }
        // URL handlers hold for the whole process, so this one is taken off before its recorder
        // goes.
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    }
    QVWarningBox* shown()
    {
        // EXPECT rather than ASSERT: a fatal check cannot be used in a function that returns a
        // value. Callers that need the box test the pointer.
        EXPECT_EQ(qv_show_warningbox(&parameter), 0);
        return g_warningbox;
    }

    UrlRecorder recorder;
    WarningBoxParameter parameter;
};

} // namespace

TEST_F(WarningBox, NullRecordAnswersMinusOne)
{
    EXPECT_EQ(qv_show_warningbox(nullptr), -1);
}

TEST_F(WarningBox, SetWindowLocate)
{
    QWidget window;
    window.resize(200, 100);
    QWidget parent;
    parent.setGeometry(-100, 50, 400, 300);
    // Centred on the parent even partly off the screen.
    SetWindowLocate(&window, &parent, 0.5f, 0.5f);
    // QRect::center rounds down, so a 200 by 100 window has its centre 99 and 49 from its corner.
    // The parent's centre is (99, 199), which gives a top left of (0, 150). Neither window has
    // been shown, so no frame adds to the numbers.
    EXPECT_EQ(window.frameGeometry().topLeft(), parent.frameGeometry().center() - QPoint(99, 49));

    // Without a parent: flush with the screen's top right at (1, 1), bottom left at (0, 0).
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    SetWindowLocate(&window, nullptr, 1, 1);
    EXPECT_EQ(window.frameGeometry().topRight(), screen.topRight());
    SetWindowLocate(&window, nullptr, 0, 0);
    EXPECT_EQ(window.frameGeometry().bottomLeft(), screen.bottomLeft());
    // y counts from the bottom: a quarter up puts the centre three quarters down.
    SetWindowLocate(&window, nullptr, 0.5f, 0.25f);
    // The 1 comes from the same rounding. On a screen 800 high starting at 0, the window covers
    // 550 to 649 around 600, and its centre reads 599.
    EXPECT_EQ(window.frameGeometry().center().y(), screen.y() + screen.height() * 3 / 4 - 1);
}

TEST_F(WarningBox, WidthRuleInTheBoxFonts)
{
    QVWarningBox* box = shown();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->width(), int(box->defaultWindowWidth()));
    EXPECT_EQ(box->textC()->url(), parameter.str_url_c);
    EXPECT_TRUE(box->textC()->font().underline());

    parameter.str_header = QStringLiteral("This output needs a codec that is not installed on this computer yet");
    box = shown();
    const qreal header = QFontMetricsF(QVWarningBox::headerFont()).horizontalAdvance(parameter.str_header);
    // Makes sure the header really is too wide for the default box in the font in use; otherwise
    // the width check below would prove nothing.
    ASSERT_GT(header, box->defaultTextWidth());
    // The default window less the default text is the room at the sides. With a window of 340, a
    // text of 300 and a header of 410, the box becomes 410 + 40 = 450 wide.
    EXPECT_EQ(box->width(), qCeil(header + box->defaultWindowWidth() - box->defaultTextWidth()));
    // A second show replaces the texts; shorter ones never narrow the box below its built width.
    parameter.str_header = QStringLiteral("Short");
    parameter.str_url_c.clear();
    box = shown();
    EXPECT_EQ(box->header()->text(), QStringLiteral("Short"));
    EXPECT_EQ(box->width(), int(box->defaultWindowWidth()));
    // Without a URL the third text is no link and loses its underline again.
    EXPECT_FALSE(box->textC()->font().underline());
    // Without a parent it stays on top; with one it is kept above it.
    EXPECT_TRUE(box->windowFlags() & Qt::WindowStaysOnTopHint);
    QWidget parent;
    parent.show();
    parameter.ParentWin = &parent;
    box = shown();
    EXPECT_EQ(box->parentWidget(), &parent);
    // It has a parent now, but must keep its window flag: without it Qt would embed the box in the
    // parent.
    EXPECT_TRUE(box->isWindow());
    EXPECT_FALSE(box->windowFlags() & Qt::WindowStaysOnTopHint);
    // Shown once more without a parent before the local one is destroyed. Qt deletes children with
    // their parent, which would take the box along and leave g_warningbox dangling.
    parameter.ParentWin = nullptr;
    shown();
}

TEST_F(WarningBox, KeysAndTheLink)
{
    QVWarningBox* box = shown();
    QTest::keyClick(box, Qt::Key_A);
    EXPECT_TRUE(box->isVisible());
    QTest::keyClick(box, Qt::Key_Space);
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(recorder.opened, (QList<QUrl>{QUrl(parameter.str_url_c)}));
    // Each of these keys hides the box, so it is shown again every turn; the pointer stays good
    // because the box is reused.
    for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter, Qt::Key_Clear}) {
        shown();
        QTest::keyClick(box, key);
        EXPECT_FALSE(box->isVisible()) << key;
    }

    // With close-on-link: Space and a click on the link both open and hide.
    parameter.bClickURLtoClose = true;
    box = shown();
    QTest::keyClick(box, Qt::Key_Space);
    EXPECT_FALSE(box->isVisible());
    box = shown();
    QTest::mouseClick(box->textC(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(box->isVisible());
    // One from the first Space, one from the second and one from the click. The closing keys
    // opened nothing.
    EXPECT_EQ(recorder.opened.size(), 3);
}

TEST_F(WarningBox, ResignKeyClosesOnlyWhenAsked)
{
    QWidget other;
    other.show();
    for (bool resignClose : {false, true}) {
        parameter.bResignClose = resignClose;
        QVWarningBox* box = shown();
        // The box has to be active first, or it could not lose that state.
        ASSERT_TRUE(QTest::qWaitForWindowActive(box));
        other.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
        // Read without further waiting, so hiding must happen while the change of activation is
        // handled.
        EXPECT_EQ(box->isVisible(), !resignClose) << resignClose;
    }
}

#include "WarningBoxTest.moc"
