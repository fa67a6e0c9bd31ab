// The shell's small windows: the message box forms, a simple titled window, the Dock image and a
// fly-in mid-flight, side by side on one picture.

#include "ShellPage.h"

#include "BasicModule/AddToTaskAnimationWnd/AddToTaskAnimationWnd.h"
#include "BasicModule/DockProcessSetter/DockProcessSetter.h"
#include "BasicModule/MessageBox/MGMessageBox.h"
#include "Foundation/ThemeKit/ThemeColor.h"
#include "Foundation/UIManager/UIManager.h"
#include "GalleryDrawing.h"
#include "MainModule/AppEntry/QMSimpleWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// Shows the widget and runs pending events, so that its layout is done before the grab. The widget
// stays visible afterwards; the callers' boxes and windows are locals and vanish when the page
// function returns.
QImage grabbed(QWidget& widget)
{
    widget.show();
    QApplication::processEvents();
    return widget.grab().toImage();
}

} // namespace

// Everything goes onto one fixed 1240 by 900 page through a single painter. The boxes and the
// simple window are shown and grabbed one at a time, the Dock images are drawn directly, and the
// fly-in comes last because it has to run in real time.
bool renderShellPage(const QString& output)
{
    QImage page(1240, 900, QImage::Format_ARGB32_Premultiplied);
    page.fill(QColor(0x22, 0x22, 0x24));
    QPainter painter(&page);

    MGMessageBox question;
    question.setMessage(QStringLiteral("Do you want to stop converting?"));
    question.setNote(QStringLiteral("The files converted so far are kept."));
    question.setDefaultButton(QStringLiteral("Stop"));
    question.setOtherButton(QStringLiteral("Continue"));
    question.setThreeButton(QStringLiteral("Ask Later"));
    question.setImage(UIManager::sliceNamedInMain(QStringLiteral("MessageBox_Qustion")));
    // Called last on each of the three boxes, once texts, buttons and image are set, so the
    // arrangement can take account of them.
    question.layoutButtons();
    galleryCaption(painter, {20, 24}, QStringLiteral("Question with a note and three buttons"));
    painter.drawImage(QPoint(20, 34), grabbed(question));

    MGMessageBox warning;
    warning.setMessage(QStringLiteral("The output folder cannot be written to."));
    // The empty text gives the form without a note, and this box also hides its second button,
    // leaving only OK.
    warning.setNote(QString());
    warning.setDefaultButton(QStringLiteral("OK"));
    warning.setHiddenNoButton();
    warning.setImage(UIManager::sliceNamedInMain(QStringLiteral("MessageBox_Warning")));
    warning.layoutButtons();
    galleryCaption(painter, {520, 24}, QStringLiteral("Warning without a note"));
    painter.drawImage(QPoint(520, 34), grabbed(warning));

    MGMessageBox sheet(true);
    // At 600 by 180 the sheet ends at x 620 and y 444, clear of the simple window at x 660 and of
    // the captions at y 494. A larger sheet would need those moved.
    sheet.setFrameSize(QSizeF(600, 180));
    sheet.setMessage(QStringLiteral("This file needs a codec that is not installed."));
    sheet.setTip(QStringLiteral("How to add the codec"));
    sheet.setTipUrl(QStringLiteral("https://www.example.com/support/prores-codec/"));
    sheet.setDefaultButton(QStringLiteral("OK"));
    sheet.setOtherButton(QStringLiteral("Learn More"));
    sheet.setImage(UIManager::sliceNamedInMain(QStringLiteral("MessageBox_Warning")));
    sheet.layoutButtons();
    galleryCaption(painter, {20, 254}, QStringLiteral("Sheet with a link line"));
    painter.drawImage(QPoint(20, 264), grabbed(sheet));

    QMSimpleWindow simple;
    simple.setWindowTitle(QStringLiteral("Media Browser"));
    simple.resize(440, 200);
    auto* content = new QLabel(QStringLiteral("Movies, Music, Photos"));
    content->setAlignment(Qt::AlignCenter);
    content->setStyleSheet(QStringLiteral("color: #9a9a9a"));
    simple.setContentView(content);
    galleryCaption(painter, {660, 254}, QStringLiteral("Simple titled window"));
    painter.drawImage(QPoint(660, 264), grabbed(simple));

    galleryCaption(painter, {20, 494}, QStringLiteral("Dock image at 2/3"));
    // Drawing into a rectangle scales the image to 128 by 128 whatever size it has, so both Dock
    // pictures come out equal.
    painter.drawImage(QRect(20, 504, 128, 128), DockProcessSetter::dockImageFor(2, 3));
    galleryCaption(painter, {180, 494}, QStringLiteral("The application icon"));
    painter.drawImage(QRect(180, 504, 128, 128), DockProcessSetter::applicationIcon());

    // A fly-in, caught mid-flight from a row at the bottom left to a tab at the top right.
    QWidget main;
    main.resize(600, 340);
    // Needed for the palette's colour to be filled in when the widget is drawn as part of another;
    // the colour itself is set just below.
    main.setAutoFillBackground(true);
    QPalette palette = main.palette();
    palette.setColor(QPalette::Window, ThemeColor::windowBackgroundColor().color());
    main.setPalette(palette);
    // Both labels are children of `main`, which deletes them, so they are created with new and
    // never freed here.
    auto* tab = new QLabel(QStringLiteral("Convert"), &main);
    tab->setGeometry(480, 10, 90, 28);
    tab->setStyleSheet(QStringLiteral("color: #dadada; border: 1px solid #555"));
    auto* row = new QLabel(QStringLiteral("Holiday clip.mp4"), &main);
    row->setGeometry(20, 290, 200, 30);
    row->setStyleSheet(QStringLiteral("color: #dadada; border: 1px solid #555"));
    main.show();
    // Declared after `main`, so it is destroyed before the window it was given.
    AddToTaskAnimationWnd overlay(&main);
    // The flight gets an empty image. It starts at (30, 290), inside the row label, and its target
    // is exactly the tab label's geometry, so moving either label means changing these rectangles
    // too.
    overlay.animateImage(QImage(), QRectF(30, 290, 40, 30), QRectF(480, 10, 90, 28));
    QElapsedTimer clock;
    clock.start();
    // Lets the animation run for about 420 ms by processing events. The position reached depends
    // on elapsed time, so the picture can differ slightly from run to run.
    while (clock.elapsed() < 420) {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    galleryCaption(painter, {340, 494}, QStringLiteral("Fly-in mid-flight"));
    // Grabs the host window and not the overlay, so that the row and the tab appear in the picture
    // as well.
    painter.drawImage(QPoint(340, 504), main.grab().toImage());
    // Finishes painting before the page is written, as the painter itself lives until the function
    // returns.
    painter.end();
    return page.save(output);
}
