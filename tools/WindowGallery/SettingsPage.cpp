// The encoder settings window and the media information window as they open.

#include "SettingsPage.h"

#include "BasicModule/FormatSelector/EncodeSetting/EncSettingWindowCtl.h"
#include "BasicModule/MediaInformation/MediaInfomationView.h"
#include "BasicModule/MediaInformation/MediaInfomationWinCtrl.h"
#include "Foundation/CocoaControl/Control/MGPullDownButton.h"
#include "GalleryDrawing.h"
#include "Platform/AppPaths.h"
#include "Platform/UserDefaults.h"

#include "Menvoy/CMMenu.h"
#include "Questrel/IM_MediaItem.h"
#include "Questrel/QVMediaFileInfo.h"
#include "Velmora/EncFormatMgr.h"
#include "Velmora/FormatItem.h"

#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QScrollArea>
#include <QTemporaryDir>

#include <cstdio>

// Builds one window on a built-in video format and one on a custom format derived from a built-in
// MP3 format, both from a catalogue kept in a temporary folder. Both windows are set up before
// either is shot. It returns false when the catalogue, the custom format or the saved picture
// cannot be made.
bool renderEncoderSettingsPage(const QString& output)
{
    QTemporaryDir home;
    EncFormatMgr* formats = galleryFormatCatalogue(home.path());
    if (!formats) {
        return false;
    }
    // No help window over the pictures.
    UserDefaults::standard().setBool(true, kSettingTipPopedKey);
    // Parks the pointer in the screen's corner, so that it is less likely to rest on a control and
    // give it a hover look.
    QCursor::setPos(0, 0);

    // The braces initialise the whole structure, so a field that getDefaultSettings does not write
    // still has a defined value.
    tagEncodeParamEx video{};
    const auto hd = formats->formatItemForID(49);
    hd->getDefaultSettings(&video);
    EncSettingWindowCtl builtIn;
    builtIn.setFormatItem(hd, video);
    // "Custom" picked in the resolution pull-down, as a click in its menu does.
    MGPullDownButton* resolution = builtIn.pullDown(kEncListResolution);
    // The item is found by its title, so the text here must match the menu's entry exactly.
    resolution->cmmenu()->performActionForItem(resolution->itemWithTitle(QStringLiteral("Custom")));

    tagEncodeParamEx audio{};
    const auto mp3 = formats->formatItemForID(201);
    mp3->getDefaultSettings(&audio);
    EncFormatMgrError error;
    // The new format is made from the MP3 defaults in `audio`, and the same values go to the
    // window below, so format and window start out alike. On failure the result is null and the
    // reason is in `error`.
    const auto custom = formats->addCustomFormatFromItem(mp3, QStringLiteral("My MP3"), &audio, {}, &error);
    if (!custom) {
        std::fprintf(stderr, "no custom format: %s\n", qUtf8Printable(error.message));
        return false;
    }
    EncSettingWindowCtl customAudio;
    customAudio.setFormatItem(custom, audio);

    const QImage first = galleryShot(builtIn.window());
    const QImage second = galleryShot(customAudio.window());
    return galleryRow({{QStringLiteral("HD 1080P (built in): Quality, Custom resolution at 645 points"), first},
                       {QStringLiteral("A custom MP3 format"), second}})
        .save(output);
}

// Produces a short real file and lets the information window present what was probed from it, so
// the values shown come from the streams and not from sample text. Any failure before the window
// is built ends the page with false.
bool renderMediaInformationPage(const QString& output)
{
    QTemporaryDir folder;
    const QString cues = folder.filePath(QStringLiteral("cues.srt"));
    QFile file(cues);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    file.write("1\n00:00:00,000 --> 00:00:01,000\nHello\n");
    // Closed by hand because the clip is made from this file next; text still in the buffer would
    // be missing from it.
    file.close();
    const QString media = folder.filePath(QStringLiteral("Holiday clip.mkv"));
    // The inputs are numbered in the order given: 0 the picture, 1 the 48000 Hz tone, 2 the 44100
    // Hz tone, 3 the cues. Naming each with -map keeps them all; by default ffmpeg would take only
    // one audio stream. The language is attached to the first subtitle stream of the result, and
    // yuv420p converts the pattern's RGB frames. Two seconds at 30 frames a second give 60 frames.
    const auto item = galleryProbedClip(media, {
                                                   QStringLiteral("-f"),
                                                   QStringLiteral("lavfi"),
                                                   QStringLiteral("-i"),
                                                   QStringLiteral("testsrc=size=640x360:rate=30:duration=2"),
                                                   QStringLiteral("-f"),
                                                   QStringLiteral("lavfi"),
                                                   QStringLiteral("-i"),
                                                   QStringLiteral("sine=frequency=440:sample_rate=48000:duration=2"),
                                                   QStringLiteral("-f"),
                                                   QStringLiteral("lavfi"),
                                                   QStringLiteral("-i"),
                                                   QStringLiteral("sine=frequency=660:sample_rate=44100:duration=2"),
                                                   QStringLiteral("-i"),
                                                   cues,
                                                   QStringLiteral("-map"),
                                                   QStringLiteral("0"),
                                                   QStringLiteral("-map"),
                                                   QStringLiteral("1"),
                                                   QStringLiteral("-map"),
                                                   QStringLiteral("2"),
                                                   QStringLiteral("-map"),
                                                   QStringLiteral("3"),
                                                   QStringLiteral("-metadata:s:s:0"),
                                                   QStringLiteral("language=eng"),
                                                   QStringLiteral("-pix_fmt"),
                                                   QStringLiteral("yuv420p"),
                                               });
    if (!item) {
        return false;
    }
    QCursor::setPos(0, 0);
    MediaInfomationWinCtrl window;
    window.window()->show();
    // Filled in after the window is shown, so the stream views are rebuilt in a visible window
    // before the shot.
    window.resetStreamsInfoViewsAndInfos(item);
    const QImage top = galleryShot(window.window());
    // The whole scrolled document, as far as it goes.
    const QImage document = window.infoView()->grab().toImage();
    // Grabbing the view itself renders its full size, including what the scroll area cuts off, so
    // the second picture can be taller than the first.
    return galleryRow({{QStringLiteral("Information (as it opens)"), top},
                       {QStringLiteral("The whole information view"), document}})
        .save(output);
}
