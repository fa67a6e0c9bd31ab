/*
 * Checks which clicks on link-like labels act, and which addresses reach the desktop. The link
 * fixture routes a list of URL schemes to a recorder, so a click travels from the widget through
 * its opener into a list the test can inspect, and no browser or mail program starts. Other tests
 * use callbacks or a delegate to count clicks, and read back text frames, colours and sizes.
 * Counts accumulate within a test, so a later expectation includes the clicks before it.
 */
#include "Foundation/CocoaControl/View/HMClickTextField.h"
#include "Foundation/CocoaControl/View/HyperlinkTextField.h"
#include "Foundation/CocoaControl/View/LinkOpener.h"
#include "Foundation/CocoaControl/View/MouseActionTextField.h"
#include "Foundation/CocoaControl/View/MouseActionTextFieldDelegate.h"
#include "Foundation/CocoaControl/View/QVUrlLabel.h"
#include "Foundation/CocoaControl/View/TipsViewCtrl.h"
#include "Foundation/CocoaControl/View/UrlLabel.h"

#include <QDesktopServices>
#include <QFontMetricsF>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Stands in for the desktop's URL opener: records every address handed to it.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;

public slots:
    // Must stay a slot of a Q_OBJECT class: QDesktopServices calls it by its name, "open", through
    // the meta-object.
    void open(const QUrl& url) { opened.append(url); }
};

// A double click as the window system delivers it: press, release, then the second press as a
// double-click event, then release.
void doubleClick(QWidget* widget, const QPoint& pos)
{
    // The events go to the native window, so Qt picks the receiving widget itself and the position
    // must be in window coordinates. The window has to be shown first, because windowHandle() is
    // null until the native window exists.
    QWidget* window = widget->window();
    QTest::mouseDClick(window->windowHandle(), Qt::LeftButton, {}, widget->mapTo(window, pos));
}

// Schemes that are expected to be refused are listed too. If one were opened by mistake, the
// recorder would catch it and the test would fail, instead of the desktop acting on it.
const QStringList kRecordedSchemes{QStringLiteral("http"), QStringLiteral("https"),      QStringLiteral("mailto"),
                                   QStringLiteral("file"), QStringLiteral("javascript"), QStringLiteral("ftp"),
                                   QStringLiteral("smb"),  QStringLiteral("tovlyn")};

// Handlers are registered for the whole process and refer to m_recorder, so TearDown() has to
// remove them before the fixture and its recorder are destroyed. GoogleTest builds a new fixture
// for each test, which therefore starts with an empty list.
class LinkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const QString& scheme : kRecordedSchemes) {
            QDesktopServices::setUrlHandler(scheme, &m_recorder, "open");
        }
    }
    void TearDown() override
    {
        for (const QString& scheme : kRecordedSchemes) {
            QDesktopServices::unsetUrlHandler(scheme);
        }
    }

    UrlRecorder m_recorder;
};

} // namespace

TEST_F(LinkTest, OnlyWebAndMailLinksOpen)
{
    const struct {
        const char* text;
        const char* opened; // null: refused
    } rows[] = {
        {"https://www.example.com/faq", "https://www.example.com/faq"},
        {"HTTP://example.com", "http://example.com"},
        {"mailto:support@example.com", "mailto:support@example.com"},
        {"www.example.com", "http://www.example.com"},
        {"file:///etc/passwd", nullptr},
        {"/etc/passwd", nullptr},
        {"javascript:alert(1)", nullptr},
        {"ftp://example.com/x", nullptr},
        {"smb://server/share", nullptr},
        {"tovlyn://add?url=x", nullptr},
        {"mailto:", nullptr},
        {"http://", nullptr},
        {"", nullptr},
    };
    for (const auto& row : rows) {
        m_recorder.opened.clear();
        const bool opened = LinkOpener::openURLString(QString::fromUtf8(row.text));
        EXPECT_EQ(opened, row.opened != nullptr) << row.text;
        if (row.opened) {
            // Fatal on purpose, since first() on an empty list is undefined.
            ASSERT_EQ(m_recorder.opened.size(), 1) << row.text;
            EXPECT_EQ(m_recorder.opened.first(), QUrl(QString::fromUtf8(row.opened))) << row.text;
        } else {
            EXPECT_TRUE(m_recorder.opened.isEmpty()) << row.text;
        }
    }
}

TEST_F(LinkTest, UrlLabelClicksOnItsTextActAndOpen)
{
    QWidget window;
    window.resize(400, 100);
    auto* label = new QVUrlLabel(&window);
    label->setGeometry(0, 0, 300, 20);
    label->setStringValue(QStringLiteral("Home page"));
    label->resetAttributedString();
    window.show();
    // The label is 300 wide but its text is short, so x = 5 hits the text and x = 290 is inside
    // the widget but past the text.
    const QPoint onText(5, 10);
    const QPoint beside(290, 10);

    // Neither URL nor target: a click on the text is taken and does nothing.
    QTest::mouseClick(label, Qt::LeftButton, {}, onText);
    EXPECT_TRUE(m_recorder.opened.isEmpty());

    QObject target;
    QObject* sender = nullptr;
    int actions = 0;
    label->setClickURLAction(&target, [&](QObject* from) {
        ++actions;
        sender = from;
    });
    label->setUrl(QStringLiteral("https://www.example.com/"));
    QTest::mouseClick(label, Qt::LeftButton, {}, onText);
    // One click does both things: it calls the action with the label as sender and opens the URL.
    EXPECT_EQ(actions, 1);
    EXPECT_EQ(sender, label);
    ASSERT_EQ(m_recorder.opened.size(), 1);
    EXPECT_EQ(m_recorder.opened.first(), QUrl(QStringLiteral("https://www.example.com/")));

    // Beside the text, double clicks and clicks while off go to the label's normal handling.
    QTest::mouseClick(label, Qt::LeftButton, {}, beside);
    doubleClick(label, onText);
    EXPECT_EQ(actions, 2); // the double click's first press is a single click
    label->setEnableClick(false);
    QTest::mouseClick(label, Qt::LeftButton, {}, onText);
    EXPECT_EQ(actions, 2);
    // The two addresses come from the first single click and from the first press of the double
    // click.
    EXPECT_EQ(m_recorder.opened.size(), 2);

    // A label's text is never run as an address of another scheme.
    label->setEnableClick(true);
    label->setUrl(QStringLiteral("file:///etc/passwd"));
    QTest::mouseClick(label, Qt::LeftButton, {}, onText);
    EXPECT_EQ(m_recorder.opened.size(), 2);
}

TEST(QVUrlLabel, TextFrameFollowsTheAlignment)
{
    QVUrlLabel label;
    label.resize(200, 20);
    label.setStringValue(QStringLiteral("Short"));
    QFont underlined = label.font();
    underlined.setUnderline(true);
    // The expected frame is the text's advance in the underlined font plus 10. With an advance of
    // 36, w would be 46 and the right-aligned frame would start at 154.
    const qreal w = QFontMetricsF(underlined).horizontalAdvance(QStringLiteral("Short")) + 10;

    label.setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label.resetAttributedString();
    EXPECT_EQ(label.textFrame(), QRectF(0, 0, w, 20));
    label.setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label.resetAttributedString();
    EXPECT_EQ(label.textFrame(), QRectF(200 - w, 0, w, 20));
    // Centred text gets the full width as its frame, even when it is short.
    label.setAlignment(Qt::AlignCenter);
    label.resetAttributedString();
    EXPECT_EQ(label.textFrame(), QRectF(0, 0, 200, 20));

    // Eighty wide letters exceed 200 points, so the frame is capped at the label's bounds for both
    // alignments.
    label.setStringValue(QString(80, QLatin1Char('W')));
    for (Qt::Alignment alignment : {Qt::AlignLeft, Qt::AlignRight}) {
        label.setAlignment(alignment | Qt::AlignVCenter);
        label.resetAttributedString();
        EXPECT_EQ(label.textFrame(), QRectF(0, 0, 200, 20));
    }
    // A null string is stored as an empty, non-null one.
    label.setStringValue(QString());
    EXPECT_TRUE(label.text().isEmpty());
    EXPECT_FALSE(label.text().isNull());
}

TEST(QVUrlLabel, HoverColourOnlyWithAMouseOverColour)
{
    QVUrlLabel label;
    label.resize(200, 20);
    label.setStringValue(QStringLiteral("Home page"));
    label.setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label.show();
    EXPECT_EQ(label.normalForegroundColor(), ThemeColor::orangeTextColor());
    EXPECT_TRUE(label.textColor().isNull()); // applied at the next reset
    label.resetAttributedString();
    EXPECT_EQ(label.textColor(), ThemeColor::orangeTextColor());

    // No move-over colour is set yet, so hovering changes the cursor but not the text colour.
    QTest::mouseMove(&label, QPoint(5, 10));
    EXPECT_EQ(label.textColor(), ThemeColor::orangeTextColor());
    EXPECT_EQ(label.cursor().shape(), Qt::PointingHandCursor); // clicks are on
    // Takes the pointer off the text, so that the next move onto it is a fresh entry, made with
    // the new colour in place.
    QTest::mouseMove(&label, QPoint(190, 10));

    const ThemeColor over = ThemeColor::plainColor(Qt::green);
    label.setMoveOverForegroundColor(over);
    QTest::mouseMove(&label, QPoint(5, 10));
    EXPECT_EQ(label.textColor(), over);
    QTest::mouseMove(&label, QPoint(190, 10));
    EXPECT_EQ(label.textColor(), ThemeColor::orangeTextColor());
    EXPECT_NE(label.cursor().shape(), Qt::PointingHandCursor);
}

TEST(HMClickTextField, SingleClicksOnlyWhileOn)
{
    HMClickTextField field;
    field.resize(100, 20);
    field.show();
    QObject target;
    int actions = 0;
    // The click handling is on by default: no setEnableClick(true) comes before the first click.
    field.setClickTarget(&target, [&](QObject* sender) {
        EXPECT_EQ(sender, &field);
        ++actions;
    });
    QTest::mouseClick(&field, Qt::LeftButton);
    EXPECT_EQ(actions, 1);
    doubleClick(&field, QPoint(50, 10)); // the first press is a single click
    EXPECT_EQ(actions, 2);
    field.setEnableClick(false);
    QTest::mouseClick(&field, Qt::LeftButton);
    EXPECT_EQ(actions, 2);
}

TEST_F(LinkTest, SmallUrlLabelOpensItsUrlOrItsText)
{
    UrlLabel label;
    label.resize(200, 20);
    label.setText(QStringLiteral("www.example.com/help"));
    QTest::mouseClick(&label, Qt::LeftButton);
    ASSERT_EQ(m_recorder.opened.size(), 1);
    EXPECT_EQ(m_recorder.opened.first(), QUrl(QStringLiteral("http://www.example.com/help")));
    // The URL now wins, although the text still holds a different address.
    label.setUrl(QUrl(QStringLiteral("https://example.com/faq")));
    QTest::mouseClick(&label, Qt::LeftButton);
    EXPECT_EQ(m_recorder.opened.last(), QUrl(QStringLiteral("https://example.com/faq")));
    // Released outside: nothing.
    QTest::mousePress(&label, Qt::LeftButton, {}, QPoint(5, 5));
    // x = 250 is beyond the width of 200. The press alone opens nothing, so the count stays at 2.
    QTest::mouseRelease(&label, Qt::LeftButton, {}, QPoint(250, 5));
    EXPECT_EQ(m_recorder.opened.size(), 2);
}

TEST_F(LinkTest, WrappedLinkOpensOnceFromEitherLine)
{
    HyperlinkTextField field;
    QFont font(QStringLiteral("Noto Sans"));
    font.setPixelSize(14);
    field.setFont(font);
    // Narrow enough for the 14-pixel text to break inside the link, which the test depends on.
    field.resize(120, 80);
    AttributedString text(QStringLiteral("See the device connection guide now"));
    QTextCharFormat link;
    link.setAnchor(true);
    link.setAnchorHref(QStringLiteral("https://example.com/guide"));
    // The range is start and length in characters: "See the " takes 8, and 6 + 1 + 10 + 1 + 5
    // makes 23.
    text.addAttributes(link, 8, 23); // "device connection guide"
    field.setAttributedStringValue(text);

    // A wrapped link yields one entry per line piece. The first entry carries the range of the
    // whole link, not of its piece; the rectangles tell the pieces apart.
    const QList<HyperlinkInfo> infos = field.hyperlinkInfos();
    ASSERT_GE(infos.size(), 2); // the link wraps
    EXPECT_EQ(infos[0].location, 8);
    EXPECT_EQ(infos[0].length, 23);
    EXPECT_GT(infos[1].rect.top(), infos[0].rect.top());

    QTest::mouseClick(&field, Qt::LeftButton, {}, infos[1].rect.center().toPoint());
    ASSERT_EQ(m_recorder.opened.size(), 1);
    EXPECT_EQ(m_recorder.opened.first(), QUrl(QStringLiteral("https://example.com/guide")));
    // Beside the text, or on a field without links: nothing.
    QTest::mouseClick(&field, Qt::LeftButton, {}, QPoint(118, 78));
    // New text replaces the old link areas as well, so no earlier rectangle stays clickable.
    field.setAttributedStringValue(AttributedString(QStringLiteral("no links here")));
    EXPECT_TRUE(field.hyperlinkInfos().isEmpty());
    QTest::mouseClick(&field, Qt::LeftButton, {}, QPoint(10, 8));
    EXPECT_EQ(m_recorder.opened.size(), 1);
}

namespace {

class PressRecorder : public MouseActionTextFieldDelegate {
public:
    void mouseDownAction(MouseActionTextField* field) override { presses.append(field); }
    QList<MouseActionTextField*> presses;
};

} // namespace

TEST(MouseActionTextField, EveryPressGoesToTheDelegateAndNoneEdits)
{
    MouseActionTextField field;
    field.setText(QStringLiteral("output folder"));
    field.resize(200, 24);
    field.show();
    // Starts the cursor at 0, so a press that reached normal line editing at x = 100 would show up
    // as a moved cursor.
    field.setCursorPosition(0);
    PressRecorder delegate;
    field.setDelegate(&delegate);
    QTest::mouseClick(&field, Qt::LeftButton, {}, QPoint(100, 12));
    doubleClick(&field, QPoint(100, 12)); // two presses
    // One press from the click and two from the double click. Unlike the click labels above, this
    // field also reports the second press.
    EXPECT_EQ(delegate.presses.size(), 3);
    EXPECT_EQ(field.cursorPosition(), 0);
    EXPECT_FALSE(field.hasSelectedText());
    // A null delegate is allowed: the press is then reported to nobody and the count stays.
    field.setDelegate(nullptr);
    QTest::mouseClick(&field, Qt::LeftButton);
    EXPECT_EQ(delegate.presses.size(), 3);
}

TEST(TipsViewCtrl, SizeOfTheTip)
{
    TipsViewCtrl tips;
    tips.setTips(QStringLiteral("The subtitle will be printed on video."));
    const QSizeF size = tips.tipsSize();
    // Just lower bounds, because the exact size depends on the font in use.
    EXPECT_GT(size.width(), 100);
    EXPECT_GT(size.height(), 10);
    EXPECT_EQ(tips.lblTips()->text(), QStringLiteral("The subtitle will be printed on video."));
}

#include "LinkLabelTest.moc"
