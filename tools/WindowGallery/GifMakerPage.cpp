// The GIF maker's two tabs with material, its busy look and its progress window.
#include "GifMakerPage.h"

#include "Foundation/CocoaControl/Control/MGHoverButton.h"
#include "GalleryDrawing.h"
#include "MainModule/ToolBox/GIFMaker/PhotoMakerViewCtrl.h"
#include "MainModule/ToolBox/GIFMaker/VazIzuveWindowCtrl.h"
#include "MainModule/ToolBox/GIFMaker/VideoMakerViewCtrl.h"

#include <QCoreApplication>
#include <QCursor>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>

namespace {

// Blocks until the tool ends, for two minutes at most. The arguments carry inputs, options and,
// last, the output path; -y lets an existing output be overwritten without a question.
bool ffmpeg(const QStringList& arguments)
{
    QProcess tool;
    tool.start(QStringLiteral("ffmpeg"),
               QStringList{QStringLiteral("-y"), QStringLiteral("-v"), QStringLiteral("error")} + arguments);
    if (!tool.waitForFinished(120000) || tool.exitCode() != 0) {
        std::fprintf(stderr, "ffmpeg failed: %s\n", tool.readAllStandardError().constData());
        return false;
    }
    return true;
}

} // namespace

bool renderGifMakerPage(const QString& output)
{
    QTemporaryDir folder;
    const QString clip = folder.filePath(QStringLiteral("Holiday.mp4"));
    // Twelve seconds of a generated test pattern at 25 frames a second, 300 frames, so no sample
    // file has to be shipped.
    if (!ffmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                 QStringLiteral("testsrc=size=1280x720:rate=25:duration=12"), QStringLiteral("-c:v"),
                 QStringLiteral("libx264"), QStringLiteral("-preset"), QStringLiteral("ultrafast"),
                 QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), clip})) {
        return false;
    }
    QStringList photos;
    const char* sources[] = {"testsrc=size=800x600", "smptebars=size=640x480", "mandelbrot=size=600x600",
                             "rgbtestsrc=size=480x640", "testsrc2=size=1024x576"};
    for (const char* source : sources) {
        // The list grows only after a photo is made, so its size numbers the files photo1.jpg to
        // photo5.jpg.
        const QString photo = folder.filePath(QStringLiteral("photo%1.jpg").arg(photos.size() + 1));
        // The generated sources have no end of their own; taking one video frame is what makes the
        // tool stop.
        if (!ffmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), QString::fromLatin1(source),
                     QStringLiteral("-frames:v"), QStringLiteral("1"), photo})) {
            return false;
        }
        photos << photo;
    }
    // Parks the pointer in the screen corner so that it doesn't hover over a control in the
    // pictures.
    QCursor::setPos(0, 0);

    VazIzuveWindowCtrl window;
    QStringList toOpen = {clip};
    // `toOpen` is captured by reference: the same callback hands over the clip on the first click
    // of the add button and the photos once the list is reassigned below.
    window.setOpenPanel([&toOpen](QWidget*, const QString&, const QStringList&, bool) { return toOpen; });
    window.setSavePanel(
        [&folder](QWidget*, const QString&, const QString&) { return folder.filePath(QStringLiteral("out.gif")); });
    window.show();
    const QImage empty = galleryShot(&window);
    window.addButton()->click();
    // Waits for the preview to start, then lets it run a little longer so that a frame can arrive.
    // If the five seconds pass first, the picture is taken all the same.
    galleryRunEvents(5000, [&] { return window.videoMaker()->isPreviewing(); });
    galleryRunEvents(600);
    const QImage video = galleryShot(&window);

    window.photosTabButton()->click();
    toOpen = photos;
    window.addButton()->click();
    // Loading goes on after the click returns, so the grab waits until the window says it is
    // finished, or for 20 seconds.
    galleryRunEvents(20000, [&] { return !window.isLoading(); });
    galleryRunEvents(300);
    const QImage withPhotos = galleryShot(&window);

    // No photos are loaded here; the busy look is switched on just for the grab and off again
    // before the GIF is started.
    window.startLoading();
    const QImage busy = galleryShot(&window);
    window.stopLoading();

    // A writer that keeps the progress window up for the picture.
    const QString slow = folder.filePath(QStringLiteral("slow-writer"));
    QFile script(slow);
    script.open(QIODevice::WriteOnly);
    script.write("#!/bin/sh\nsleep 3\n");
    // The script has to be closed before it is run: its text must be flushed, and Linux refuses to
    // execute a file still open for writing.
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    window.setToolPath(slow);
    window.createGifAction();
    // The script sleeps for 3 seconds, so a grab after 1.5 finds the progress window still up. The
    // next wait of up to 8 seconds outlasts the remaining 1.5, and as the script writes no GIF,
    // the window then shows its failure.
    galleryRunEvents(1500);
    const QImage progress = galleryShot(&window);
    galleryRunEvents(8000, [&] { return window.isCreateFinish(); });
    const QImage failed = galleryShot(&window);
    window.hide();

    const QImage top = galleryRow({{QStringLiteral("GIF Maker (as the hub opens it)"), empty},
                                   {QStringLiteral("Video to GIF, a 12 s clip loaded"), video},
                                   {QStringLiteral("Photos to GIF, five photos"), withPhotos}});
    const QImage bottom = galleryRow({{QStringLiteral("Preparing photos"), busy},
                                      {QStringLiteral("Creating the GIF"), progress},
                                      {QStringLiteral("The writer wrote nothing"), failed}});
    // Two rows of three pictures each; the result is whether the file could be saved.
    return galleryStack({top, bottom}).save(output);
}
