// 1,000 short generated files loaded through the media loader sheet's path (a folder given to a
// general load), against running the ffprobe tool on each file in turn. Prints both times and
// their ratio (goal: 0.25 or less), and the sheet's last counter line, which must read the whole
// count.
//
//   bench_load_many [--files N]

#include "../support/BenchClips.h"
#include "../support/BenchProcess.h"

#include "MainModule/LoadMedia/MediaLoaderCtr.h"
#include "MainModule/LoadMedia/MediaLoaderCtrDelegate.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QProcess>
#include <QWidget>

#include <cstdio>

namespace {

// Fills a folder with copies of one generated clip, has MediaLoaderCtr load that folder, then
// starts ffprobe on the same paths one after another. The listener links the sheet to main: it
// must be set as delegate before the sheet runs, and main processes events until its flag is set.
// The item count it keeps decides the exit code.
class EndListener : public MediaLoaderCtrDelegate {
public:
    bool ended = false;
    int items = 0;
    void importFileDidEnd(MediaLoaderCtr*, const QVariantList& result, const QVariantList&) override
    {
        ended = true;
        items = static_cast<int>(result.size());
    }
};

} // namespace

int main(int argc, char** argv)
{
    int files = 1000;
    if (!BenchProcess::readNumbers(argc, argv, {{"--files", &files}}, "bench_load_many [--files N]")) {
        return 2;
    }
    // Has to precede the QApplication, which picks its platform when constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // A folder already named in the environment wins over the built-in one.
    if (qEnvironmentVariableIsEmpty("CASTRAVO_RESOURCES")) {
        qputenv("CASTRAVO_RESOURCES", LOAD_MANY_RESOURCES);
    }
    QApplication app(argc, argv);
    const QString cache = QStringLiteral(LOAD_MANY_CACHE);
    QDir().mkpath(cache);
    const QString clip = cache + QStringLiteral("/short.mp4");
    if (!BenchClips::cachedClip(clip, {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                       QStringLiteral("testsrc=size=160x120:rate=25:duration=0.5"),
                                       QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                       QStringLiteral("sine=duration=0.5"), QStringLiteral("-c:v"),
                                       QStringLiteral("libx264"), QStringLiteral("-c:a"), QStringLiteral("aac")})) {
        return 1;
    }
    // The sheet is given the whole folder, so the count is part of its name: a run with 100 files
    // must not pick up the 1,000 of an earlier run.
    const QString folder = cache + QStringLiteral("/many-%1").arg(files);
    QDir().mkpath(folder);
    QStringList paths;
    for (int i = 0; i < files; ++i) {
        // Padded to four digits: file 7 is clip0007.mp4. Larger numbers just grow longer and stay
        // distinct.
        const QString path = QStringLiteral("%1/clip%2.mp4").arg(folder).arg(i, 4, 10, QLatin1Char('0'));
        // Copies left by an earlier run are used again; only absent ones are made.
        if (!QFile::exists(path) && !QFile::copy(clip, path)) {
            std::fprintf(stderr, "cannot copy to %s\n", qPrintable(path));
            return 1;
        }
        paths << path;
    }

    QWidget parent;
    parent.resize(800, 600);
    parent.show();
    MediaLoaderCtr sheet;
    EndListener listener;
    sheet.setDelegate(&listener);
    QElapsedTimer timer;
    timer.start();
    sheet.runSheetForWindow(&parent, 0, QStringList{folder});
    // Ends only through importFileDidEnd(); there is no time limit.
    while (!listener.ended) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    const double sheetSeconds = timer.nsecsElapsed() / 1e9;
    const QString counter = sheet.importTitleLabel()->text();

    timer.restart();
    for (const QString& path : paths) {
        QProcess probe;
        probe.setStandardOutputFile(QProcess::nullDevice());
        probe.setStandardErrorFile(QProcess::nullDevice());
        probe.start(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"),
                                                QStringLiteral("-show_format"), QStringLiteral("-show_streams"), path});
        // With -1 there is no time limit, and the next ffprobe starts only after this one has
        // ended.
        probe.waitForFinished(-1);
    }
    const double probeSeconds = timer.nsecsElapsed() / 1e9;
    std::printf("files %d, items %d, last counter \"%s\"\n", files, listener.items, qPrintable(counter));
    std::printf("sheet %.2f s, ffprobe one by one %.2f s, ratio %.3f (goal 0.25 or less)\n", sheetSeconds, probeSeconds,
                sheetSeconds / probeSeconds);
    // Only the count decides: 999 items of 1,000 return 1, while a missed ratio goal still returns
    // 0.
    return listener.items == files ? 0 : 1;
}
