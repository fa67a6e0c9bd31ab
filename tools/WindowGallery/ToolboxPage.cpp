/*
 * Renders the toolbox page, the VR converter window and the metadata editor, one picture file for
 * each public function. Each function builds the real controllers, fills them with sample values,
 * drives them through their states and grabs every state before moving to the next. Waiting is
 * done by running the event loop, so that animations and timers advance between a state change and
 * its grab. The finished shots are joined with captions, and the result is whether the file could
 * be saved.
 */
#include "ToolboxPage.h"

#include "Foundation/CocoaControl/Control/MGHoverButton.h"
#include "Foundation/CocoaControl/Window/ModalRunDialog.h"
#include "GalleryDrawing.h"
#include "MainModule/ToolBox/Hub/ToolBoxViewCtrl.h"
#include "MainModule/ToolBox/MetaData/MTWebImageView.h"
#include "MainModule/ToolBox/MetaData/MetaDataInfoWndCtrl.h"
#include "MainModule/ToolBox/NSWindowEx.h"
#include "MainModule/ToolBox/ToolBoxItemView.h"
#include "MainModule/ToolBox/VRConverter/VRConverter.h"
#include "MainModule/ToolBox/VRConverter/VRConvertionViewCtrl.h"
#include "Questrel/IM_MediaItem.h"
#include "Tagravel/MovieRating.h"
#include "Tagravel/VideoMediaMetaData.h"

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QEnterEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>
#include <QMouseEvent>

namespace {

constexpr QSize kBodySize(1000, 606);

void settle(int ms)
{
    QElapsedTimer timer;
    timer.start();
    // Runs events in slices of up to 20 ms until the time is up, which a plain sleep would not do.
    while (timer.elapsed() < ms) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
}

// Builds a fresh hub for each picture, so no hover or press carries over from the one before. A
// negative `hovered` or `pressed` means no tile gets that event.
QImage pagePicture(bool riskOn, int hovered, int pressed)
{
    ToolBoxViewCtrl hub({}, [riskOn] { return riskOn; });
    QWidget* page = hub.view();
    page->resize(kBodySize);
    hub.setup();
    page->show();
    QApplication::processEvents();
    // The sign is tested before the cast, because -1 as uint64_t would become a huge index. A null
    // tile skips the event.
    if (ToolBoxItemView* tile = hovered >= 0 ? hub.toolboxItem(uint64_t(hovered)) : nullptr) {
        QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), tile->mapToGlobal(QPointF(10, 10)));
        QApplication::sendEvent(tile, &enter);
    }
    if (ToolBoxItemView* tile = pressed >= 0 ? hub.toolboxItem(uint64_t(pressed)) : nullptr) {
        // No release follows, so the tile is still held down when the page is grabbed.
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(10, 10), tile->mapToGlobal(QPointF(10, 10)), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tile, &press);
    }
    QApplication::processEvents();
    const QImage picture = page->grab().toImage();
    page->hide();
    return picture;
}

} // namespace

bool renderToolboxPage(const QString& output)
{
    // Moves the real pointer to the screen's corner so that it does not rest in the middle of a
    // shown page and add a hover of its own.
    QCursor::setPos(0, 0);
    const QImage top =
        galleryRow({{QStringLiteral("Toolbox, remote switch off (tiles 0, 1 | 3, 4, 5)"), pagePicture(false, -1, -1)},
                    {QStringLiteral("Switch on (tiles 0, 1 | 4, 5)"), pagePicture(true, -1, -1)}});
    const QImage bottom = galleryRow({{QStringLiteral("\"VR Converter\" hovered"), pagePicture(false, 5, -1)},
                                      {QStringLiteral("\"Compress Video\" pressed"), pagePicture(false, -1, 4)}});
    return galleryStack({top, bottom}).save(output);
}

bool renderVRConverterPage(const QString& output)
{
    QCursor::setPos(0, 0);
    VRConverter host;
    // The window is created before the view controller is fetched and used.
    NSWindowEx& window = *host.ensureWindow();
    VRConvertionViewCtrl* ctrl = host.viewCtrl();
    ctrl->inputField()->setText(QStringLiteral("/home/user/Videos/Holiday clip.mov"));
    ctrl->outputField()->setText(QStringLiteral("/home/user/Videos/Ostrelle Castravo/Converted/Holiday clip_VR.mp4"));
    // The look of a chosen file is set by hand: both paths first, then the button.
    ctrl->convertButton()->setEnabled(true);
    ctrl->setMode(3);
    const QImage idle = galleryShot(&window);
    // One window goes through all three states, so each picture has to be taken before the next
    // setStatu() call.
    ctrl->setStatu(2);
    settle(700); // the cover grows over the settings
    ctrl->setStatu(3);
    // Set after the change to state 3, so the 42 belongs to the converting state that is grabbed
    // next.
    ctrl->setProgress(42);
    const QImage converting = galleryShot(&window);
    ctrl->setStatu(7);
    settle(700);
    const QImage done = galleryShot(&window);
    window.hide();
    return galleryRow({{QStringLiteral("VR Converter, a file chosen (3D left-right 360, HTC Vive)"), idle},
                       {QStringLiteral("Converting, 42 %"), converting},
                       {QStringLiteral("Done"), done}})
        .save(output);
}

bool renderMetaDataEditorPage(const QString& output)
{
    QCursor::setPos(0, 0);
    // Deleted with its contents when the function returns. It is declared before the editors, so
    // the poster outlives the one that is given its path.
    QTemporaryDir folder;
    const QString artwork = folder.filePath(QStringLiteral("poster.png"));
    {
        // The image starts uninitialised; the gradient covers all of it, so no fill is needed.
        QImage poster(200, 300, QImage::Format_RGB32);
        QPainter painter(&poster);
        QLinearGradient sky(0, 0, 0, 300);
        sky.setColorAt(0, QColor(40, 90, 160));
        sky.setColorAt(1, QColor(230, 140, 60));
        painter.fillRect(poster.rect(), sky);
        painter.setPen(Qt::white);
        painter.setFont(QFont(QStringLiteral("Noto Sans"), 22, QFont::Bold));
        painter.drawText(poster.rect(), Qt::AlignCenter, QStringLiteral("HOLIDAY"));
        painter.end();
        poster.save(artwork);
    }
    MetaDataInfoWndCtrl file(1);
    file.window()->show();
    file.form().path = QStringLiteral("/home/user/Videos/Holiday clip.mp4");
    auto record = std::make_shared<VideoMediaMetaData>();
    record->setFileType(2);
    record->setMediaType(9);
    record->setTitle(QStringLiteral("Holiday clip"));
    record->setTvname(QStringLiteral("Summer"));
    record->setActors({QStringLiteral("Ann Archer"), QStringLiteral("Ben Bright")});
    record->setDirectors({QStringLiteral("Cleo Cole")});
    record->setTagLine(QStringLiteral("Two weeks of sun"));
    record->setOverview(QStringLiteral("A family drives south.\nThe car breaks down twice.\nThey arrive anyway."));
    record->setComment(QStringLiteral("Shot on a phone"));
    record->setGenre(QStringLiteral("Comedy"));
    record->setReleaseDate(QStringLiteral("2021-07-30"));
    // The record receives the path of the poster, not its pixels, so the file must already be on
    // disk here.
    record->setBanner(artwork);
    record->setContentRating(MovieRating::stringWithMovieRating(2));
    record->setHdVideo(1);
    file.updataDetailsWithMetadata(record);
    // Comes after the fill, so the editor is pictured as unchanged whatever the fill did to the
    // flag. The TV editor below is set to changed instead.
    file.setMetaDataChanged(false);
    settle(100);
    const QImage movie = galleryShot(file.window());
    file.window()->hide();

    auto item = std::make_shared<IM_MediaItem>(tagMediaInfo{}, kMediaTypeFile);
    item->setHasVideo(true);
    item->setHasLoadID3Info(true);
    item->id3Info()->videoKind = 10;
    item->id3Info()->show = QStringLiteral("The Show");
    item->id3Info()->title = QStringLiteral("Pilot");
    item->id3Info()->season = 2;
    item->id3Info()->episode = 5;
    // Here the actors are one string split by bars, whereas the movie record above takes a list.
    item->id3Info()->actors = QStringLiteral("Dana Dale|Eli East|Fay Fox");
    MetaDataInfoWndCtrl tv(0);
    // The item is complete before it is handed over, so the editor has all its tags from the
    // start.
    tv.setMediaItem(item);
    tv.window()->show();
    tv.resultTable()->addItems({QStringLiteral("The Show(2010)"), QStringLiteral("Other Show(2012)")});
    tv.resultTable()->setCurrentRow(0);
    tv.setMetaDataChanged(true);
    settle(100);
    const QImage results = galleryShot(tv.window());
    // The results were grabbed just before, so both pictures show the same window without and with
    // the overlay.
    tv.addMaskEffectWithTitle(QStringLiteral("Searching video metadata\u2026"));
    settle(300);
    const QImage busy = galleryShot(tv.window());
    tv.removeMaskEffect();

    // The invalid-value alert over the item editor.
    QImage alert;
    // Armed before the call below because that call opens a modal box, and this code can only run
    // from the box's own event loop. Rejecting the box lets the call return. If no message box is
    // active when the timer fires, `alert` stays a null image.
    QTimer::singleShot(300, [&alert] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            alert = galleryShot(box);
            box->reject();
        }
    });
    // "2x" is not a number, which makes it a fitting bad value for the season field.
    tv.controlDidFailToFormatString(tv.seasonField(), QStringLiteral("2x"));
    tv.window()->hide();

    auto song = std::make_shared<IM_MediaItem>(tagMediaInfo{}, kMediaTypeFile);
    // Without video, the item is shown as music, with artist, album and track 3 of 11 in place of
    // show and season.
    song->setHasVideo(false);
    song->setHasLoadID3Info(true);
    song->id3Info()->title = QStringLiteral("Blue Morning");
    song->id3Info()->artist = QStringLiteral("The Quiet Hours");
    song->id3Info()->album = QStringLiteral("Early");
    song->id3Info()->year = QStringLiteral("2019");
    song->id3Info()->trackNumber = 3;
    song->id3Info()->trackCount = 11;
    song->id3Info()->rating = 4;
    song->id3Info()->bitrate = 256;
    MetaDataInfoWndCtrl music(0);
    music.setMediaItem(song);
    music.window()->show();
    settle(100);
    const QImage audio = galleryShot(music.window());
    music.window()->hide();
    return galleryRow({{QStringLiteral("File editor (style 1), a movie"), movie},
                       {QStringLiteral("Item editor (style 0), TV show with results"), results},
                       {QStringLiteral("Searching (busy overlay)"), busy},
                       {QStringLiteral("Invalid value alert"), alert},
                       {QStringLiteral("Item editor, music"), audio}})
        .save(output);
}
