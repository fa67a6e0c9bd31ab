// The media loader's windows side by side: progress, repair, failure list and both disc dialogs.

#include "LoadMediaPage.h"

#include "BasicModule/MessageBox/MGMessageBox.h"
#include "Foundation/CocoaControl/Control/MGCheckButton.h"
#include "Foundation/CocoaControl/Control/MGProgressIndicator.h"
#include "GalleryDrawing.h"
#include "MainModule/LoadMedia/ComDVDWarningWndCtrl.h"
#include "MainModule/LoadMedia/LoadDVDPreferencesWndCtrl.h"
#include "MainModule/LoadMedia/MediaLoaderCtr.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPainter>

namespace {

// Hides the widget again after the grab, so the sheets and dialogs don't pile up on the screen.
// The returned picture is independent of the widget, which may be destroyed afterwards.
QImage grabbed(QWidget& widget)
{
    widget.show();
    QApplication::processEvents();
    QImage image = widget.grab().toImage();
    widget.hide();
    return image;
}

} // namespace

bool renderLoadMediaPage(const QString& output)
{
    // The page has a fixed size and every position below is set by hand: captions sit 10 px above
    // their pictures. A window that grows past its slot covers its neighbour or is cut off at the
    // page edge, so these numbers have to follow the windows' sizes.
    QImage page(1300, 760, QImage::Format_ARGB32_Premultiplied);
    page.fill(QColor(0x22, 0x22, 0x24));
    QPainter painter(&page);

    MediaLoaderCtr loading;
    // No files are loaded; the labels are put by hand into the state they have in the middle of a
    // load.
    loading.startTitleLabel()->hide();
    loading.importTitleLabel()->setText(QStringLiteral("Loading files(3/12):"));
    loading.importTitleLabel()->show();
    loading.mediaTitleLabel()->setText(QStringLiteral("Holiday in the mountains.mp4"));
    loading.mediaTitleLabel()->show();
    loading.progressIndicator()->startAnimation();
    galleryCaption(painter, {20, 24}, QStringLiteral("Progress sheet, loading"));
    painter.drawImage(QPoint(20, 34), grabbed(*loading.window()));
    // Stopped only after the grab, so that the picture shows the indicator running.
    loading.progressIndicator()->stopAnimation();

    MediaLoaderCtr repairing;
    repairing.startTitleLabel()->setText(QStringLiteral("Repairing files..."));
    // The bar's value comes from the loader's own calculation, so the picture follows any change
    // to it.
    repairing.progressIndicator()->setDoubleValue(MediaLoaderCtr::repairProgressValue(50, 3, 33));
    galleryCaption(painter, {500, 24}, QStringLiteral("Repair sheet, second of three files at half"));
    painter.drawImage(QPoint(500, 34), grabbed(*repairing.window()));

    QVariantList failed;
    // Made-up paths: the report is built from these maps, without a load having failed.
    for (const char* name : {"/m/broken clip.mp4", "/m/cut.mkv", "/m/empty.avi"}) {
        failed << QVariantMap{{QStringLiteral("path"), QString::fromLatin1(name)}, {QStringLiteral("ErrorType"), 0}};
    }
    const MediaLoaderCtr::FailureReport report = MediaLoaderCtr::failureReport(failed, {});
    // The list as the sheet shows it: the same call, on a window of its own.
    QWidget owner;
    // Never shown itself; it is the parent that the message box is attached to and later found
    // through.
    owner.resize(700, 600);
    MGMessageBox::beginSheetMessageNoteNoteUrlDefaultButtonOtherButton(
        report.text, QStringLiteral("For more information, please click here to contact our support team."),
        QStringLiteral("https://www.example.com/support/"), QStringLiteral("OK"), QString(), QString(), QImage(),
        QSizeF(600, report.height), {}, &owner);
    // The call above gives no box back, so it is looked up among the owner's children. Without
    // one, only the caption is drawn.
    MGMessageBox* list = owner.findChild<MGMessageBox*>();
    galleryCaption(painter, {20, 214}, QStringLiteral("Failure list, three files"));
    if (list) {
        painter.drawImage(QPoint(20, 224), grabbed(*list));
    }

    ComDVDWarningWndCtrl notice;
    galleryCaption(painter, {680, 214}, QStringLiteral("Commercial-disc notice"));
    painter.drawImage(QPoint(680, 224), grabbed(notice));

    LoadDVDPreferencesWndCtrl preferences;
    // Picks the second choice, as radio cells are counted from 0 or by tag, so the dialog is drawn
    // with a selection.
    preferences.radioCell(1)->setState(1);
    galleryCaption(painter, {680, 474}, QStringLiteral("Disc titles to load"));
    painter.drawImage(QPoint(680, 484), grabbed(preferences));
    // Ends painting before the page is saved.
    painter.end();
    return page.save(output);
}
