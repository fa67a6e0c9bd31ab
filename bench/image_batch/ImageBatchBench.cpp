// Photos of 12 megapixels (4000 × 3000 JPEG) made to 1920-wide JPEG (1920 × 1440, quality 0.9) by
// the image converter's batch, and by the `ffmpeg` tool over the same files with as many
// processes at once as the batch has workers; wall time of each side, in one run.
//
//   bench_image_batch [--photos N]

#include "MainModule/ToolBox/ImageConverter/IM_ImageItemCtrl.h"
#include "MainModule/ToolBox/ImageConverter/ImageConverterManager.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <cstring>

namespace {

// Passed to the manager as its delegate; main keeps processing events until the flag is set.
struct Done : ImageConverterManagerDelegate {
    bool ended = false;
    void imageConverterManagerDidFinishAllTasks() override { ended = true; }
};

} // namespace

int main(int argc, char** argv)
{
    // No display is needed: the batch draws nothing.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        // Must happen before the QApplication is made, because that is when Qt picks its platform
        // plugin. A value already in the environment is kept.
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    int photos = 200;
    // Only no arguments or exactly this pair are accepted. atoi gives 0 for text that is no
    // number, and the lower limit turns that into one photo.
    if (argc == 3 && std::strcmp(argv[1], "--photos") == 0) {
        photos = std::max(1, std::atoi(argv[2]));
    } else if (argc != 1) {
        std::fprintf(stderr, "bench_image_batch [--photos N]\n");
        return 2;
    }
    QTemporaryDir folder;
    QImage picture(4000, 3000, QImage::Format_RGB32);
    {
        // The inner block ends the painter before the picture is read for saving.
        QPainter painter(&picture);
        QLinearGradient gradient(0, 0, 4000, 3000);
        gradient.setColorAt(0, QColor(30, 120, 200));
        gradient.setColorAt(1, QColor(240, 200, 90));
        painter.fillRect(picture.rect(), gradient);
        // The steps keep the values in range: hue ends at 39 * 9 = 351, below 360, and the centres
        // stay within x 200 to 3710 and y 300 to 2699, so circles of radius 150 fit in the
        // picture.
        for (int i = 0; i < 40; ++i) {
            painter.setPen(QPen(QColor::fromHsv(i * 9, 200, 220), 12));
            painter.drawEllipse(QPoint(200 + i * 90, 300 + (i * 137) % 2400), 150, 150);
        }
    }
    QStringList sources;
    // Every file holds the same picture, so each photo costs the same work. Encoding them is done
    // before either timer starts.
    for (int i = 0; i < photos; ++i) {
        const QString path = QStringLiteral("%1/photo%2.jpg").arg(folder.path()).arg(i, 3, 10, QLatin1Char('0'));
        QImageWriter writer(path, "jpeg");
        writer.setQuality(90);
        writer.write(picture);
        sources << path;
    }
    // At least one, or the process loop below would start nothing and then ask an empty list for
    // its first element.
    const int workers = std::max(1, QThread::idealThreadCount());

    QList<std::shared_ptr<IM_ImageItemCtrl>> items;
    QElapsedTimer ours;
    ours.start();
    // Loading and setting up the items lies inside the timed span, as the ffmpeg side also pays
    // for opening its files.
    for (int i = 0; i < photos; ++i) {
        auto item = std::make_shared<IM_ImageItem>(sources[i]);
        item->load();
        auto ctrl = IM_ImageItemCtrl::imageItemCtrl(item);
        ctrl->setOutputFormat(QStringLiteral("public.jpeg"));
        // 1920 × 1440 is 4000 × 3000 times 0.48. The tool's `scale=1920:-2` works out the same
        // height, since -2 keeps the proportions and makes the result even.
        ctrl->setConvertOpts({{kCGImageDestinationLossyCompressionQuality, 0.9},
                              {kCGImagePropertyPixelWidth, 1920},
                              {kCGImagePropertyPixelHeight, 1440},
                              {kKeepOriginalSize, false}});
        item->setDstFilePath(QStringLiteral("%1/ours%2.jpeg").arg(folder.path()).arg(i));
        items << ctrl;
    }
    ImageConverterManager manager;
    Done done;
    // Set before the start so that the end of the batch cannot be missed, which would leave the
    // loop below waiting for good.
    manager.setDelegate(&done);
    manager.startConvert(items);
    while (!done.ended) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    const double oursSeconds = ours.elapsed() / 1000.0;
    int failed = 0;
    for (const auto& item : items) {
        failed += item->status() == ImageItemStatusConverted ? 0 : 1;
    }

    QElapsedTimer theirs;
    theirs.start();
    int next = 0;
    QList<QProcess*> running;
    // Fills the free places, then waits for the oldest process and removes it. With 200 photos and
    // 8 workers, eight start at once, each further pass replaces one, and after the last start the
    // remaining ones are waited for in turn.
    while (next < photos || !running.isEmpty()) {
        while (next < photos && running.size() < workers) {
            auto* tool = new QProcess;
            // `-threads 1` stands before the input and holds its decoder to one thread, so the
            // parallel work comes mainly from the number of processes.
            tool->start(QStringLiteral("ffmpeg"),
                        {"-v", "error", "-y", "-threads", "1", "-i", sources[next], "-vf", "scale=1920:-2", "-q:v", "3",
                         QStringLiteral("%1/theirs%2.jpg").arg(folder.path()).arg(next)});
            running << tool;
            ++next;
        }
        running.first()->waitForFinished(-1);
        delete running.takeFirst();
    }
    const double theirsSeconds = theirs.elapsed() / 1000.0;
    std::printf("%d photos 4000x3000 -> 1920x1440 JPEG, %d at once\n", photos, workers);
    std::printf("image converter batch: %.2f s (%d failed)\n", oursSeconds, failed);
    std::printf("ffmpeg tool:           %.2f s\n", theirsSeconds);
    return failed == 0 ? 0 : 1;
}
