/*
 * Drives the feedback window as a user would, from typing and clicking to the mail that arrives at
 * a loopback server. The fixture serves the account settings as a document, lays out a log, a
 * crash report and a picture in the test home, and hands FeedBack a host and a delegate that
 * record what they are told. A submit runs on after the click, so the tests wait for the send
 * state or the delegate before they look at mails and archives. Smaller tests cover address
 * checks, placement, theming and the text views without any server.
 */
#include "LoopbackMailServers.h"
#include "MailTestHelpers.h"

#include "Tellwick/BordedScrollView.h"
#include "Tellwick/FeedBack.h"
#include "Tellwick/PlaceHolderTextView.h"
#include "Tellwick/TellwickHost.h"
#include "Tellwick/TextFieldInsertionCell.h"
#include "Tellwick/TextViewWithPlaceHolder.h"

#include "support/FakeFileManager.h"
#include "support/PrivateSessionBus.h"
#include "support/TestHome.h"
#include "support/TestWait.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDBusConnection>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QStackedWidget>
#include <QTcpServer>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using MailTestHelpers::archiveMembers;

namespace {

const QString kUser = QString::fromUtf8(LoopbackMailServers::kUser);
const QString kPassword = QString::fromUtf8(LoopbackMailServers::kPassword);
const QString kSupport = QStringLiteral("support@product.example");

// A check box of the application's kind, and a titled window with a header colour.
class HostCheckButton : public QCheckBox, public ITWCheckButton {
public:
    using QCheckBox::QCheckBox;
    // The interface counts in integers: 1 is checked, 0 is not, and setState takes anything but 1
    // as unchecked.
    int state() const override { return isChecked() ? 1 : 0; }
    void setState(int state) override { setChecked(state == 1); }
    void setTitle(const QString& title) override { setText(title); }
    // Kept in a field and not drawn, so that a test can read back the colour the theme asked for.
    void setTextColor(const QColor& color) override { textColor = color; }
    QColor textColor;
};

class HostWindow : public QWidget, public ITWTitleBarColor {
public:
    explicit HostWindow(QWidget* content)
    {
        auto* layout = new QVBoxLayout(this);
        // The 24 pixels at the top stand in for the header of a titled window.
        layout->setContentsMargins(0, 24, 0, 0);
        layout->addWidget(content);
    }
    void setTitleBarColor(const QColor& color) override { titleBarColor = color; }
    QColor titleBarColor;
};

// Plays the application around the feedback window. It hands out the two control classes above,
// remembers the last window it made, and answers colours and product details from plain fields
// that a test can set beforehand.
class TestHost : public TellwickHost {
public:
    QAbstractButton* createCheckButton(QWidget* parent) override { return new HostCheckButton(parent); }
    QWidget* createTitledWindow(QWidget* content) override { return window = new HostWindow(content); }
    QColor themeColor(const QString& name) override
    {
        // While accent is unset this answers an invalid colour, which is how a host declines to
        // give one.
        return name == QLatin1String("color_7B4DBC") ? accent : QColor();
    }
    QVariant infoValue(const QString& key) override { return info.value(key); }

    QColor accent;
    // These values reappear in the mail: the PID in the subject, the display name and the short
    // version in the body.
    QVariantMap info{{"PID", "4711"},
                     {"CFBundleDisplayName", "Castravo Altivo"},
                     {"CFBundleShortVersionString", "9.1"},
                     {"CFBundleName", "CastravoAltivo"}};
    HostWindow* window = nullptr;
};

// Counts the successes and keeps the failure codes in order of arrival, so a test can tell one
// report from two, and silence from either.
class RecordingDelegate : public FeedBackDelegate {
public:
    void feedbackDidSendSuccess(FeedBack*) override { ++successes; }
    void feedbackDidSendFailed(FeedBack*, long code) override { failures.append(code); }
    int successes = 0;
    QList<long> failures;
};

template <class T> T* child(FeedBack& feedback, const char* name)
{
    // The lookup goes by object name below the window. A wrong name or a wrong type both give
    // null, and the failure message carries the name.
    T* widget = feedback.window()->findChild<T*>(QLatin1String(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
}

// A left click where a check box or a button takes it.
void click(QAbstractButton* button)
{
    // The point lies 8 pixels from the left edge, where the tick mark is. The middle of a wide
    // check box can fall beyond its text, where a click does nothing.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
}

// Prepares a send that can succeed: running servers, valid settings and files to attach. A test
// then spoils the one thing it is about, before it submits. The host and the delegate are members,
// so they outlive the FeedBack that a test holds in a local variable.
class FeedBackFlowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The servers come first, because the settings document names one of their ports and is
        // written into their web folder.
        ASSERT_TRUE(servers.start());
        serveSettings(kPassword);
        config = servers.feedbackConfig(kSupport);

        logPath = TestHome::path() + "/Logs/CastravoAltivo.log";
        TestHome::writeFile(logPath, "12:00 started\n");
        crashFolder = TestHome::path() + "/DiagnosticReports";
        TestHome::writeFile(crashFolder + "/CastravoAltivo_2026-12-20.crash", "crash\n");
        screenPath = TestHome::path() + "/Pictures/chosen.png";
        // QImage::save makes no folders, so this one has to exist before the picture is saved.
        QDir().mkpath(TestHome::path() + "/Pictures");
        QImage picture(80, 50, QImage::Format_RGB32);
        picture.fill(Qt::darkMagenta);
        ASSERT_TRUE(picture.save(screenPath));
    }

    // The settings service answers an account on the "starttls" server that logs in with `password`.
    void serveSettings(const QString& password, int port = 0)
    {
        // With no port given, the account points at the loopback server. A test passes its own
        // port to send the client somewhere else.
        const QVariantMap settings{{"hostname", QStringLiteral("127.0.0.1")},
                                   {"port", QString::number(port > 0 ? port : servers.smtpPort("starttls"))},
                                   {"username", kUser},
                                   {"password", password},
                                   {"address", QStringLiteral("sender@mail.example")}};
        // Each call replaces the document of the one before, so a test that wants other settings
        // calls this again before it submits.
        TestHome::writeFile(servers.wwwDir() + "/interface.php", MailTestHelpers::settingsDocument(settings));
    }

    // Builds a window that is ready for typing. The host goes in at construction, and the
    // configuration, crash folders and delegate are in place before resetFeedback and the first
    // show. The e-mail address set before the reset is still in its field afterwards, as the
    // submit test checks.
    std::unique_ptr<FeedBack> makeFeedBack(const TellwickConfig& useConfig)
    {
        auto feedback = std::make_unique<FeedBack>(&host);
        feedback->setConfig(useConfig);
        feedback->setCrashFolders({crashFolder});
        feedback->setDelegate(&delegate);
        // The second path does not exist. It must neither stop the send nor leave an entry in the
        // archive.
        feedback->addProductLogPaths({logPath, TestHome::path() + "/Logs/missing.log"});
        feedback->addDownloadFailedURL(QStringLiteral("https://video.example/failed-one"));
        feedback->setEmail(QStringLiteral("first.last@mail.example.org"));
        feedback->resetFeedback();
        feedback->window()->show();
        feedback->setThemeStyle(0);
        // An empty parent rectangle centres the window on the screen.
        feedback->setFrameOriginWithParentRect(QRect());
        return feedback;
    }

    // Fills in the one required field that makeFeedBack leaves open and presses the button. It
    // returns while the send is still under way, so the caller has to wait for the outcome.
    void writeAndSubmit(FeedBack& feedback)
    {
        auto* description = child<TextViewWithPlaceHolder>(feedback, "descriptionTextView");
        description->setFocus();
        QTest::keyClicks(description, QStringLiteral("The export stops at 40 %"));
        click(child<QAbstractButton>(feedback, "submitBtn"));
    }

    LoopbackMailServers servers;
    TellwickConfig config;
    TestHost host;
    RecordingDelegate delegate;
    QString logPath;
    QString crashFolder;
    QString screenPath;
};

// A shown window with the view under test above a line edit that can take the focus from it.
template <class View> struct ViewWindow {
    // The members below are already initialized when this body runs. Adding the view and the line
    // edit to the layout makes them children of the window, which deletes them, so they need no
    // delete of their own.
    ViewWindow()
    {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(view);
        layout->addWidget(other);
        window.show();
    }
    QWidget window;
    View* view = new View;
    QLineEdit* other = new QLineEdit;
};

} // namespace

TEST(FeedBackTest, EmailValidation)
{
    // The domain needs a dot, so "user@localhost" fails, but it may hold letters beyond ASCII. The
    // row ending in a line break guards against a pattern whose end anchor also matches just
    // before a final newline.
    const struct {
        const char* text;
        bool valid;
    } cases[] = {
        {"user@example.com", true},
        {"first.last@mail.example.co.uk", true},
        {"first.last@sub.example.org", true},
        {"nutzer+tag@bücher.example", true},
        {"user@example", false},
        {"user@localhost", false},
        {"user@example.com\n", false},
        {" user@example.com", false},
        {"@example.com", false},
        {"", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FeedBack::isEmailAddressValid(QString::fromUtf8(c.text)), c.valid) << c.text;
    }
}

TEST(FeedBackTest, PlacementOverTheParent)
{
    // The window is centred over the parent: 501 spare pixels in width halve to 250, giving x =
    // 100 + 250 = 350, and 100 in height give y = 80 + 50 = 130.
    EXPECT_EQ(FeedBack::originForParentRect(QRect(100, 80, 560 + 501, 440 + 100), QSize(560, 440)), QPoint(350, 130));
    // A parent smaller than the window: the halves are truncated toward zero.
    EXPECT_EQ(FeedBack::originForParentRect(QRect(10, 10, 557, 437), QSize(560, 440)), QPoint(9, 9));

    FeedBack feedback;
    feedback.window()->show();
    // The sizes are those of the frame, with the window's decoration, so the sum holds whatever
    // the window manager adds.
    const QSize size = feedback.window()->frameGeometry().size();
    feedback.setFrameOriginWithParentRect(QRect(40, 60, size.width() + 501, size.height()));
    EXPECT_EQ(feedback.window()->frameGeometry().topLeft(), QPoint(40 + 250, 60));
    EXPECT_EQ(feedback.window()->frameGeometry().size(), size);
    feedback.setFrameOriginWithParentRect(QRect());
    const QRect screen = feedback.window()->screen()->availableGeometry();
    // One pixel of slack covers the rounding when a width or a height is even on one side and odd
    // on the other.
    EXPECT_LE(std::abs(feedback.window()->frameGeometry().center().x() - screen.center().x()), 1);
    EXPECT_LE(std::abs(feedback.window()->frameGeometry().center().y() - screen.center().y()), 1);
}

TEST(FeedBackTest, LinkColourAndTheHostsControls)
{
    FeedBack plain;
    // Without a host the colour comes from the window's own palette, and the link inside the
    // failure text has to use the same one.
    EXPECT_EQ(plain.linkColor(), plain.window()->palette().color(QPalette::Link));
    EXPECT_TRUE(plain.window()
                    ->findChild<QLabel*>("submitFailedLabel")
                    ->text()
                    .contains(plain.window()->palette().color(QPalette::Link).name()));

    // This host exists but names no accent colour, and the result must equal that of having no
    // host at all.
    TestHost declining;
    FeedBack withoutAccent(&declining);
    EXPECT_EQ(withoutAccent.linkColor(), withoutAccent.window()->palette().color(QPalette::Link));

    TestHost host;
    host.accent = QColor(76, 223, 253);
    FeedBack themed(&host);
    EXPECT_EQ(themed.linkColor(), host.accent);
    EXPECT_EQ(themed.window(), host.window);
    const QString failed = themed.window()->findChild<QLabel*>("submitFailedLabel")->text();
    // The target "log_files" is what the label hands over when the link is clicked, so text and
    // handler have to agree on it. The accent 76, 223, 253 is written as #4cdffd.
    EXPECT_TRUE(failed.contains("href=\"log_files\"")) << failed.toStdString();
    EXPECT_TRUE(failed.contains("#4cdffd"));

    // The host's own check box and window header take the theme.
    EXPECT_EQ(host.window->titleBarColor, QColor(70, 66, 67));
    auto* box = dynamic_cast<HostCheckButton*>(themed.window()->findChild<QAbstractButton*>("logCheckBox"));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->textColor, QColor(177, 177, 177));
    themed.setThemeStyle(1);
    EXPECT_EQ(host.window->titleBarColor, QColor(255, 255, 255));
    EXPECT_EQ(box->textColor, QColor(11, 11, 11));
}

TEST(FeedBackTest, SubjectAndBody)
{
    // The address and the process number are the two parts that vary. The rest of the subject is
    // fixed and has to match to the letter.
    EXPECT_EQ(FeedBackSendWorker::mailSubject("a@b.example", "4711"),
              QStringLiteral("M#a@b.example#4711#zilbeb:kueyigu#i12#Vywwzpj ciaa rwjhtdu"));
    // The brackets around the version are the full-width ones, U+FF08 and U+FF09. An empty list of
    // addresses still leaves its line in the body, so the text ends in five line breaks; the case
    // below has "url1" after the third.
    EXPECT_EQ(FeedBackSendWorker::mailBody("Castravo Altivo", "9.1", "It fails", QString()),
              QStringLiteral("Castravo Altivo (Mac)\uFF089.1\uFF09 Feedback\nDescription:It fails\n\n\n\n\n"));
    EXPECT_EQ(FeedBackSendWorker::mailBody("A", "1", "d", "url1"),
              QStringLiteral("A (Mac)\uFF081\uFF09 Feedback\nDescription:d\n\n\nurl1\n\n"));
}

TEST(FeedBackTest, InvalidFieldsShakeAndTakeTheFocus)
{
    FeedBack feedback;
    feedback.resetFeedback();
    feedback.window()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(feedback.window()));
    auto* description = child<TextViewWithPlaceHolder>(feedback, "descriptionTextView");
    auto* email = child<QLineEdit>(feedback, "emailTextField");
    auto* submit = child<QAbstractButton>(feedback, "submitBtn");
    // Nothing can be grabbed offscreen: the view stays empty.
    EXPECT_TRUE(feedback.screenImage().isNull());

    description->setFocus();
    // Blanks and a line break alone count as no description, so the submit is refused and the pane
    // stays where it is.
    QTest::keyClicks(description, QStringLiteral("   "));
    QTest::keyClick(description, Qt::Key_Return);
    click(submit);
    EXPECT_TRUE(feedback.isShaking());
    EXPECT_EQ(feedback.window()->focusWidget(), description);
    EXPECT_EQ(feedback.currentPaneIdentifier(), QStringLiteral("WriteMessage"));

    QTest::keyClicks(description, QStringLiteral("words"));
    email->setFocus();
    // The description is valid now, which lets the check get as far as the address, and that lacks
    // a dot in its domain.
    QTest::keyClicks(email, QStringLiteral("user@example"));
    // The first shake has to end, or the check after the second click could pass on what is left
    // of it.
    ASSERT_TRUE(TestWait::until([&] { return !feedback.isShaking(); }));
    // The focus is put on the description so that finding it on the e-mail field proves that the
    // refused submit moved it there.
    description->setFocus();
    click(submit);
    EXPECT_TRUE(feedback.isShaking());
    EXPECT_EQ(feedback.window()->focusWidget(), email);
    EXPECT_EQ(feedback.sendState(), FeedBackSendStateWriteMessage);
}

TEST_F(FeedBackFlowTest, SubmitSendsTheReportWithItsArchive)
{
    // Set up before the window is made, so that messages from its construction are captured as
    // well.
    MailTestHelpers::LogCapture log;
    const std::unique_ptr<FeedBack> feedback = makeFeedBack(config);
    // The window cannot be grabbed in this environment, so a picture from disk takes the place of
    // the capture.
    feedback->updateScreenShotWithImagePath(screenPath);
    ASSERT_FALSE(feedback->screenImage().isNull());
    EXPECT_EQ(child<QLineEdit>(*feedback, "emailTextField")->text(), QStringLiteral("first.last@mail.example.org"));
    writeAndSubmit(*feedback);
    EXPECT_EQ(feedback->currentPaneIdentifier(), QStringLiteral("Sending"));
    ASSERT_TRUE(TestWait::until([&] { return feedback->sendState() == FeedBackSendStateSucceed; }, 60000));
    EXPECT_EQ(feedback->currentPaneIdentifier(), QStringLiteral("Succeed"));
    EXPECT_EQ(delegate.successes, 1);
    EXPECT_TRUE(delegate.failures.isEmpty());
    // A successful send clears the description, so the next report starts empty.
    EXPECT_TRUE(child<TextViewWithPlaceHolder>(*feedback, "descriptionTextView")->toPlainText().isEmpty());

    const QList<LoopbackMailServers::Received> mails = servers.received("starttls");
    ASSERT_EQ(mails.size(), 1);
    EXPECT_EQ(mails[0].recipients, QStringList({kSupport}));
    const QJsonObject mail = LoopbackMailServers::parseMessage(mails[0].emlPath);
    EXPECT_EQ(mail["headers"]["subject"][0].toString(),
              QStringLiteral("M#first.last@mail.example.org#4711#zilbeb:kueyigu#i12#Vywwzpj ciaa rwjhtdu"));
    const QJsonArray parts = mail["parts"].toArray();
    ASSERT_EQ(parts.size(), 2);
    // The first part is the text. The address given to addDownloadFailedURL follows the
    // description after three line breaks.
    EXPECT_EQ(QByteArray::fromBase64(parts[0]["payload"].toString().toLatin1()),
              QStringLiteral("Castravo Altivo (Mac)\uFF089.1\uFF09 Feedback\nDescription:The export stops at 40 "
                             "%\n\n\nhttps://video.example/failed-one\n\n")
                  .toUtf8());
    EXPECT_EQ(parts[1]["filename"].toString(), QStringLiteral("log.tar.gz"));

    // The archive stays beside for the "log file" link, and holds what was chosen.
    const QStringList members = archiveMembers(feedback->archivePath());
    // Two folders, the log, the crash report and the screenshot make five. The log path without a
    // file adds nothing.
    ASSERT_EQ(members.size(), 5) << members.join(' ').toStdString();
    EXPECT_EQ(members.mid(0, 4),
              QStringList({"Log/", "Log/CastravoAltivo.log", "Log/CastravoAltivo_2026-12-20.crash", "Screen/"}));
    // The middle of the name is the time of the shot, so just its two ends can be compared.
    EXPECT_TRUE(members[4].startsWith("Screen/FeedbackScreen_") && members[4].endsWith(".jpg"));
    EXPECT_TRUE(feedback->archivePath().startsWith(qEnvironmentVariable("XDG_RUNTIME_DIR") + "/"));

    // Nothing the user typed reaches the log.
    for (const QString& line : log.lines()) {
        EXPECT_FALSE(line.contains("first.last") || line.contains("export stops") || line.contains("failed-one"))
            << line.toStdString();
    }
    // Without this line the loop above would also pass on a log that captured nothing.
    EXPECT_FALSE(log.lineContaining("Content:").isEmpty());

    // A second send removes the first one's folder once that worker has ended.
    const QString firstFolder = QFileInfo(feedback->archivePath()).absolutePath();
    // Leaves the success pane as a user would. The reset then readies the same object for a second
    // report.
    click(child<QAbstractButton>(*feedback, "succeedOKBtn"));
    feedback->resetFeedback();
    feedback->window()->show();
    writeAndSubmit(*feedback);
    // Waiting for success here relies on resetFeedback having set the state back, as the first
    // send had already reached it.
    ASSERT_TRUE(TestWait::until([&] { return feedback->sendState() == FeedBackSendStateSucceed; }, 60000));
    // Each send has a folder of its own. The old one goes, while the new archive must remain for
    // the link.
    EXPECT_FALSE(QFileInfo::exists(firstFolder));
    EXPECT_TRUE(QFileInfo::exists(feedback->archivePath()));
    EXPECT_EQ(delegate.successes, 2);
}

TEST_F(FeedBackFlowTest, UnreachableSettingsFailEvenAfterTheWindowClosed)
{
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    // Listening and closing again yields a port that was free a moment ago, so the connection is
    // refused at once instead of running into a timeout.
    closed.close();
    TellwickConfig unreachable = config;
    unreachable.settingsUrl = QStringLiteral("https://127.0.0.1:%1/interface.php?m=smtpinfo").arg(port);
    const std::unique_ptr<FeedBack> feedback = makeFeedBack(unreachable);
    writeAndSubmit(*feedback);
    // Cancel hides the window, but the failure to get the settings is still reported, and the
    // hidden window still moves to its failure pane.
    click(child<QAbstractButton>(*feedback, "sendingCancelBtn"));
    EXPECT_FALSE(feedback->window()->isVisible());
    ASSERT_TRUE(TestWait::until([&] { return !delegate.failures.isEmpty(); }, 60000));
    // The list is compared as a whole, so a second report of the same failure would fail the test
    // too.
    EXPECT_EQ(delegate.failures, QList<long>({FeedBackErrorNoMailSettings}));
    EXPECT_EQ(feedback->currentPaneIdentifier(), QStringLiteral("Failed"));
    EXPECT_EQ(delegate.successes, 0);
}

TEST_F(FeedBackFlowTest, TheWindowGoesSoonWhileASendWaitsForASilentServer)
{
    // A mail server that takes the connection and never says a word.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    // The settings have to name the silent port before the submit, since that is when they are
    // fetched.
    serveSettings(kPassword, silent.serverPort());
    auto feedback = makeFeedBack(config);
    writeAndSubmit(*feedback);
    // The connection shows that the worker has its settings and is now waiting for the server's
    // greeting, the state this test is about.
    ASSERT_TRUE(TestWait::until([&] { return silent.hasPendingConnections(); }, 30000));
    QElapsedTimer closing;
    closing.start();
    // Destroying the object has to end the waiting worker. The limit of 6 seconds allows some time
    // for that but not a full network timeout.
    feedback.reset();
    EXPECT_LT(closing.elapsed(), 6000);
    // An abandoned send is no failure, so the delegate hears nothing.
    EXPECT_TRUE(delegate.failures.isEmpty());
}

TEST_F(FeedBackFlowTest, CancelBeforeTheSendReportsNothing)
{
    const std::unique_ptr<FeedBack> feedback = makeFeedBack(config);
    writeAndSubmit(*feedback);
    // Clicked straight after the submit, while the report has not gone out yet.
    click(child<QAbstractButton>(*feedback, "sendingCancelBtn"));
    // Long enough for a send that was not cancelled to arrive.
    QTest::qWait(1500);
    // Cancelling does not change the pane. It stays on "Sending" behind the closed window, and
    // neither success nor failure is reported.
    EXPECT_EQ(feedback->currentPaneIdentifier(), QStringLiteral("Sending"));
    EXPECT_EQ(delegate.successes, 0);
    EXPECT_TRUE(delegate.failures.isEmpty());
    EXPECT_TRUE(servers.received("starttls").isEmpty());
}

TEST_F(FeedBackFlowTest, BothBoxesOffSendNoAttachment)
{
    const std::unique_ptr<FeedBack> feedback = makeFeedBack(config);
    feedback->updateScreenShotWithImagePath(screenPath);
    // Both boxes start out checked, so one click each turns them off. The check below would catch
    // a click that missed.
    click(child<QAbstractButton>(*feedback, "logCheckBox"));
    click(child<QAbstractButton>(*feedback, "screenCheckBox"));
    EXPECT_FALSE(child<QAbstractButton>(*feedback, "logCheckBox")->isChecked());
    writeAndSubmit(*feedback);
    ASSERT_TRUE(TestWait::until([&] { return feedback->sendState() == FeedBackSendStateSucceed; }, 60000));
    const QList<LoopbackMailServers::Received> mails = servers.received("starttls");
    ASSERT_EQ(mails.size(), 1);
    // One part means the text alone. With nothing to pack, no archive is left on disk either.
    EXPECT_EQ(LoopbackMailServers::parseMessage(mails[0].emlPath)["parts"].toArray().size(), 1);
    EXPECT_FALSE(QFileInfo::exists(feedback->archivePath()));
}

TEST_F(FeedBackFlowTest, FailedSendOffersTheArchiveThroughTheLink)
{
    PrivateSessionBus bus;
    ASSERT_TRUE(bus.isRunning()) << qPrintable(bus.error());
    // The private bus takes the place of the session bus before the window exists, so the request
    // to show the file reaches the fake file manager and not the desktop's own.
    bus.makeSessionBus();
    FakeFileManager fileManager;
    ASSERT_TRUE(fileManager.serveOn(bus));

    // The service's account is refused and there is no fallback account.
    serveSettings(QStringLiteral("wrong"));
    TellwickConfig noFallback = config;
    // An empty password takes the fallback account out of play, so the refusal of the first
    // account decides the outcome.
    noFallback.fallbackPasswordBase64.clear();
    const std::unique_ptr<FeedBack> feedback = makeFeedBack(noFallback);
    writeAndSubmit(*feedback);
    ASSERT_TRUE(TestWait::until([&] { return !delegate.failures.isEmpty(); }, 60000));
    EXPECT_EQ(feedback->currentPaneIdentifier(), QStringLiteral("Failed"));
    EXPECT_NE(delegate.failures.first(), 0);
    EXPECT_EQ(delegate.failures.size(), 1);

    auto* failedText = child<QLabel>(*feedback, "submitFailedLabel");
    // The failure text names the mail account.
    EXPECT_TRUE(failedText->text().contains(kUser));
    // The signal is raised directly, because the place of the link inside the rich text depends on
    // fonts and wrapping.
    emit failedText->linkActivated(QStringLiteral("log_files"));
    ASSERT_TRUE(TestWait::until([&] { return !fileManager.shown.isEmpty(); })) << "no ShowItems call";
    // The file manager gets a file URL with its special characters encoded, not a plain path.
    EXPECT_EQ(fileManager.shown.first(),
              QStringList({QUrl::fromLocalFile(feedback->archivePath()).toString(QUrl::FullyEncoded)}));
    // False means that the address was not handled here. The target behind the archive link is a
    // case of its own.
    EXPECT_FALSE(feedback->textFieldOpenURL(QUrl(QStringLiteral("https://example.com/help"))));
}

TEST(FeedBackViewsTest, PlaceholderShowsOnlyWithoutFocus)
{
    ViewWindow<TextViewWithPlaceHolder> window;
    auto* view = window.view;
    auto* other = window.other;
    view->setPlaceholderAttrString({QStringLiteral("Describe it"), view->font(), Qt::gray});
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window.window));
    other->setFocus();
    EXPECT_TRUE(view->showsPlaceholder());

    view->setFocus();
    // Typing and deleting leaves the view empty but focused, and the placeholder has to stay
    // hidden until the focus goes.
    QTest::keyClicks(view, QStringLiteral("ab"));
    QTest::keyClick(view, Qt::Key_Backspace);
    QTest::keyClick(view, Qt::Key_Backspace);
    EXPECT_TRUE(view->toPlainText().isEmpty());
    EXPECT_FALSE(view->showsPlaceholder());
    QTest::keyClick(view, Qt::Key_Tab, Qt::ControlModifier);
    // The focus is moved explicitly, so the last check does not depend on where Ctrl+Tab led.
    other->setFocus();
    EXPECT_TRUE(view->showsPlaceholder());
}

TEST(FeedBackViewsTest, PlaceHolderTextViewEmptiesOnClickAndRefillsWhenLeftEmpty)
{
    ViewWindow<PlaceHolderTextView> window;
    auto* view = window.view;
    auto* other = window.other;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window.window));
    other->setFocus();
    // In this view the placeholder is real text in the document, so toPlainText returns it. The
    // view is read-only meanwhile, which keeps typed words from mixing with it.
    view->setPlaceHolderStr(QStringLiteral("Your words"));
    EXPECT_EQ(view->toPlainText(), QStringLiteral("Your words"));
    EXPECT_TRUE(view->isReadOnly());

    // Mouse events of a text edit arrive at its viewport, so the click has to go there and not to
    // the view.
    QTest::mouseClick(view->viewport(), Qt::LeftButton);
    EXPECT_TRUE(view->toPlainText().isEmpty());
    EXPECT_FALSE(view->isReadOnly());
    // Tab leaves the view instead of inserting a tab character, and an empty view then takes its
    // placeholder back.
    QTest::keyClick(view, Qt::Key_Tab);
    EXPECT_EQ(view->toPlainText(), QStringLiteral("Your words"));
    EXPECT_TRUE(view->isReadOnly());

    // Typed text stays when the view is left.
    QTest::mouseClick(view->viewport(), Qt::LeftButton);
    QTest::keyClicks(view, QStringLiteral("kept"));
    other->setFocus();
    EXPECT_EQ(view->toPlainText(), QStringLiteral("kept"));
}

TEST_F(FeedBackFlowTest, ChosenScreenshotReplacesTheCapture)
{
    const std::unique_ptr<FeedBack> feedback = makeFeedBack(config);
    EXPECT_TRUE(feedback->screenImage().isNull());
    click(child<QAbstractButton>(*feedback, "chooseScreenshot"));
    QFileDialog* dialog = nullptr;
    // The dialog may appear some time after the click, so the search is repeated, and the last
    // result stays in the pointer.
    ASSERT_TRUE(TestWait::until([&] { return (dialog = feedback->window()->findChild<QFileDialog*>()) != nullptr; }));
    EXPECT_EQ(QDir(dialog->directory()).absolutePath(), QDir(TestHome::path() + "/Pictures").absolutePath());
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
    dialog->selectFile(screenPath);
    // accept is protected in QFileDialog, so it is called by name through the meta-object.
    QMetaObject::invokeMethod(dialog, "accept");
    ASSERT_TRUE(TestWait::until([&] { return !feedback->screenImage().isNull(); }));
    // 80 by 50 is the size of the picture saved in SetUp, which shows that the chosen file was the
    // one loaded.
    EXPECT_EQ(feedback->screenImage().size(), QSize(80, 50));
    // A path that is not there leaves the picture as it is.
    feedback->updateScreenShotWithImagePath(TestHome::path() + "/none.png");
    EXPECT_FALSE(feedback->screenImage().isNull());
}

TEST(FeedBackViewsTest, GreyBorderAndInsertionPoint)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* scroll = new BordedScrollView;
    auto* field = new TextFieldInsertionCell;
    layout->addWidget(scroll);
    layout->addWidget(field);
    // Red text on a black ground contains no grey, so grey pixels in the field can be put down to
    // the insertion point.
    QPalette palette = field->palette();
    palette.setColor(QPalette::Text, Qt::red);
    palette.setColor(QPalette::Base, Qt::black);
    field->setPalette(palette);
    window.resize(200, 160);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    // A line edit draws its insertion point while it has the focus in an active window, so the
    // test has to wait for activation.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    const QImage frame = scroll->grab().toImage();
    const QColor grey(177, 177, 177);
    // The corner, the right edge and the bottom edge are sampled, each on its outermost pixel, so
    // a border that is cut off or set inwards fails.
    for (const QPoint& point :
         {QPoint(0, 0), QPoint(frame.width() - 1, frame.height() / 2), QPoint(frame.width() / 2, frame.height() - 1)}) {
        EXPECT_EQ(frame.pixelColor(point), grey) << point.x() << "," << point.y();
    }

    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("ab"));
    const QImage caret = field->grab().toImage();
    // Pixels are counted rather than looked up, since the place of the insertion point depends on
    // the font.
    int greyPixels = 0;
    for (int y = 0; y < caret.height(); ++y) {
        for (int x = 0; x < caret.width(); ++x) {
            greyPixels += caret.pixelColor(x, y) == grey ? 1 : 0;
        }
    }
    EXPECT_GT(greyPixels, 5);
}

// Renders every pane to a PNG in $TELLWICK_PANE_DIR (or the test home) for a look by eye.
TEST(FeedBackViewsTest, RendersEveryPane)
{
    FeedBack feedback;
    feedback.resetFeedback();
    QImage shot(320, 200, QImage::Format_RGB32);
    shot.fill(QColor(40, 90, 140));
    const QString shotPath = TestHome::path() + "/shot.png";
    // The picture takes the way through a file, as updateScreenShotWithImagePath expects a path.
    ASSERT_TRUE(shot.save(shotPath));
    feedback.updateScreenShotWithImagePath(shotPath);
    feedback.window()->show();
    const QString folder = qEnvironmentVariable("TELLWICK_PANE_DIR", TestHome::path());
    auto* stack = feedback.window()->findChild<QStackedWidget*>();
    ASSERT_NE(stack, nullptr);
    for (int style : {0, 1}) {
        feedback.setThemeStyle(style);
        for (int index = 0; index < stack->count(); ++index) {
            // The pages are switched directly on the stack, past the send states, so that no
            // report has to be sent to see the later panes.
            stack->setCurrentIndex(index);
            const QImage image = feedback.window()->grab().toImage();
            ASSERT_FALSE(image.isNull());
            // The page's object name and the style make up the file name, so the two styles of a
            // pane do not overwrite each other.
            EXPECT_TRUE(
                image.save(QStringLiteral("%1/%2-%3.png")
                               .arg(folder, stack->widget(index)->objectName(), style == 0 ? "dark" : "light")));
        }
    }
}
