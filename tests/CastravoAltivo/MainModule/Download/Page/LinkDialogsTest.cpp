/*
 * Exercises the link check in StringURL and drives the batch and paste link dialogs with simulated
 * keys and clicks. Each showModal call holds the test until its dialog is answered, so a handler
 * is registered with ModalWait::whenShown beforehand and does the typing, the clicks and the
 * closing while the dialog is up. The handlers write into locals captured by reference, and the
 * expectations on those locals follow once showModal has returned.
 */
#include "Foundation/CocoaAdditions/StringURL.h"
#include "Foundation/CocoaControl/Control/MGHoverButton.h"
#include "Foundation/CocoaControl/Window/ModalRunDialog.h"
#include "MainModule/Download/BatchURLWndCtrl.h"
#include "MainModule/Download/PasteURLWndCtrl.h"

#include "support/ModalWait.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

void click(QAbstractButton* button)
{
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
}

// Runs the batch dialog with `text` typed in; answers the dialog's answer and whether the
// invalid-link sign showed after Download was pressed.
struct BatchRun {
    int32_t answer = -1;
    bool signShown = false;
    QString handedBack;
};

BatchRun runBatch(const QString& typed)
{
    BatchURLWndCtrl dialog;
    BatchRun run;
    ModalWait::whenShown<ModalRunDialog>([&](ModalRunDialog& window) {
        // Empty text splits into one empty line, so the loop then sends no key at all and Download
        // is pressed on an untouched field.
        const QStringList lines = typed.split(QLatin1Char('\n'));
        for (qsizetype i = 0; i < lines.size(); ++i) {
            // Return goes between lines, not before the first: two lines take one Return, so the
            // field ends up holding exactly the typed text.
            if (i > 0) {
                QTest::keyClick(dialog.txtBatchURL(), Qt::Key_Return);
            }
            QTest::keyClicks(dialog.txtBatchURL(), lines.at(i));
        }
        click(dialog.btnDownload());
        // isHidden() reads the label's own flag, so the result does not depend on whether the
        // window around it is still showing.
        run.signShown = !dialog.lblInvalidURL()->isHidden();
        // An accepted Download has already ended the dialog. A refused one leaves it open, and
        // without this close showModal would not return.
        if (window.isVisible()) {
            window.close();
        }
    });
    run.answer = dialog.showModal();
    run.handedBack = dialog.batchURLText();
    return run;
}

} // namespace

TEST(LinkDialogs, TheAcceptedLinkTestAndTheSharedPrefix)
{
    struct Case {
        const char* text;
        bool accepted;
    } cases[] = {
        {"www.a.com", true}, {"WWW.a.com", true}, {"http://ab", true},
        {"HTTPS://a", true}, {"http://a", false}, {"ftp://example.com", false},
        {"www.a.c", false},  {"", false},         {"example.com/x", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StringURL::looksLikeDownloadLink(QString::fromUtf8(c.text)), c.accepted) << c.text;
    }
    EXPECT_EQ(StringURL::linkPrefix(QStringLiteral("hTtP://")), StringURL::LinkPrefix::WebScheme);
    EXPECT_EQ(StringURL::linkPrefix(QStringLiteral("www.")), StringURL::LinkPrefix::Www);
    EXPECT_EQ(StringURL::linkPrefix(QStringLiteral("https:/")), StringURL::LinkPrefix::None);
}

TEST(LinkDialogs, BatchDownloadAcceptsOneGoodLineAndHandsBackTheWholeText)
{
    const BatchRun run = runBatch(QStringLiteral("plain words here\nwww.example.com/v"));
    EXPECT_EQ(run.answer, 1);
    EXPECT_FALSE(run.signShown);
    EXPECT_EQ(run.handedBack, QStringLiteral("plain words here\nwww.example.com/v"));
}

TEST(LinkDialogs, BatchDownloadRefusesShortLinksAndEmptyText)
{
    for (const QString& typed : {QStringLiteral("http://a"), QString()}) {
        const BatchRun run = runBatch(typed);
        EXPECT_EQ(run.answer, 0) << qPrintable(typed);
        EXPECT_TRUE(run.signShown) << qPrintable(typed);
    }
}

TEST(LinkDialogs, BatchLinesAreEscapedBeforeTheTest)
{
    // "www.a b" is 7 characters as typed, 9 once the blank is escaped.
    const BatchRun run = runBatch(QStringLiteral("www.a b"));
    EXPECT_EQ(run.answer, 1);
    // Escaping serves the check alone; the caller gets the blank back as it was typed.
    EXPECT_EQ(run.handedBack, QStringLiteral("www.a b"));
    EXPECT_EQ(StringURL::UTF8URL(QStringLiteral("www.a b#c")), QStringLiteral("www.a%20b#c"));
}

TEST(LinkDialogs, TypingHidesTheBatchSignButThePasteTipStays)
{
    BatchURLWndCtrl batch;
    batch.setBatchURLText(QStringLiteral("no link"));
    // Starts at the value the test must not end with, so a handler that never ran would fail the
    // expectation below. pasteTipAfterTyping starts at false for the same reason.
    bool batchSignAfterTyping = true;
    ModalWait::whenShown<ModalRunDialog>([&](ModalRunDialog& window) {
        EXPECT_EQ(batch.txtBatchURL()->toPlainText(), QStringLiteral("no link"));
        click(batch.btnDownload());
        EXPECT_FALSE(batch.lblInvalidURL()->isHidden());
        QTest::keyClicks(batch.txtBatchURL(), QStringLiteral("x"));
        batchSignAfterTyping = !batch.lblInvalidURL()->isHidden();
        window.close();
    });
    EXPECT_EQ(batch.showModal(), 0);
    EXPECT_FALSE(batchSignAfterTyping);

    PasteURLWndCtrl paste;
    bool pasteTipAfterTyping = false;
    ModalWait::whenShown<ModalRunDialog>([&](ModalRunDialog& window) {
        EXPECT_EQ(window.windowTitle(), QStringLiteral("Paste URL"));
        EXPECT_TRUE(paste.txtURL()->placeholderText().isEmpty());
        QTest::keyClicks(paste.txtURL(), QStringLiteral("www.a b"));
        click(paste.btnDownload()); // not escaped here: 7 characters
        EXPECT_FALSE(paste.txtTip()->isHidden());
        QTest::keyClicks(paste.txtURL(), QStringLiteral("c"));
        pasteTipAfterTyping = !paste.txtTip()->isHidden();
        // setText replaces the refused text. The handler does not close this window, so the click
        // that follows has to be accepted for showModal to return 1.
        paste.txtURL()->setText(QStringLiteral("https://www.example.com/v"));
        click(paste.btnDownload());
    });
    EXPECT_EQ(paste.showModal(), 1);
    EXPECT_TRUE(pasteTipAfterTyping);
    EXPECT_EQ(paste.getURL(), QStringLiteral("https://www.example.com/v"));
}

TEST(LinkDialogs, BatchTextNeverWrapsAndScrollsSideways)
{
    BatchURLWndCtrl dialog;
    dialog.window()->show();
    dialog.txtBatchURL()->setPlainText(QStringLiteral("https://www.example.com/") + QString(400, QLatin1Char('v')));
    // The window is shown without a modal loop, so pending layout events are run here before the
    // line count and scroll range are read.
    QCoreApplication::processEvents();
    EXPECT_EQ(dialog.txtBatchURL()->lineWrapMode(), QPlainTextEdit::NoWrap);
    // The text is 424 characters long and would take several lines if it wrapped; one line and a
    // scroll range above 0 show that it runs off sideways.
    EXPECT_EQ(dialog.txtBatchURL()->document()->lineCount(), 1);
    EXPECT_GT(dialog.txtBatchURL()->horizontalScrollBar()->maximum(), 0);
    EXPECT_TRUE(BatchURLWndCtrl::invalidURLText().contains(QStringLiteral("example.com")));
    dialog.window()->hide();
}
