/*
 * Makes the input pictures for the converter's tests and reads outputs back through ffprobe. The
 * fixtures mix readable pictures with two bad files, and callers pick them by their index in the
 * returned list, so its order must stay as it is.
 */
#include "ImageConverterTestSupport.h"

#include "GifMakerTestSupport.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QProcess>

namespace ImageConverterTestSupport {

QImage topMarked(const QSize& size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QPainter painter(&image);
    painter.fillRect(QRect(0, 0, size.width(), size.height() / 4), Qt::red);
    return image;
}

QStringList makeFixtures(const QString& folder)
{
    QDir().mkpath(folder);
    const QStringList paths = {folder + "/tall.jpg",   folder + "/alpha.png", folder + "/plain.bmp",
                               folder + "/plain.tiff", folder + "/text.jpg",  folder + "/empty.png"};
    // The pixels are stored 4000 × 3000; tag 6 makes the upright picture 3000 × 4000.
    GifMakerTestSupport::saveJpeg(topMarked(QSize(4000, 3000)), paths[0], 6);
    QImage alpha(320, 240, QImage::Format_ARGB32);
    alpha.fill(QColor(0, 200, 0, 128));
    alpha.save(paths[1], "png");
    topMarked(QSize(300, 200)).save(paths[2], "bmp");
    topMarked(QSize(200, 300)).save(paths[3], "tiff");
    QFile text(paths[4]);
    text.open(QIODevice::WriteOnly);
    text.write("this is only text, not a picture\n");
    text.close();
    QFile empty(paths[5]);
    // Opening for writing is enough to create the file with zero bytes.
    empty.open(QIODevice::WriteOnly);
    empty.close();
    return paths;
}

Probe probe(const QString& path)
{
    QProcess process;
    // Counting frames makes ffprobe decode the stream, which fills nb_read_frames.
    process.start(QStringLiteral("ffprobe"), {"-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                                              "stream=codec_name,width,height,nb_read_frames", "-of", "json", path});
    Probe out;
    // Also false when ffprobe cannot be started, so the caller then gets the empty codec.
    if (!process.waitForFinished(60000)) {
        return out;
    }
    const QJsonArray streams =
        QJsonDocument::fromJson(process.readAllStandardOutput()).object().value("streams").toArray();
    if (streams.isEmpty()) {
        return out;
    }
    const QJsonObject s = streams.first().toObject();
    out.codec = s.value("codec_name").toString();
    out.width = s.value("width").toInt();
    out.height = s.value("height").toInt();
    // ffprobe writes this count as a JSON string, so a direct toInt() would give 0.
    out.frames = s.value("nb_read_frames").toString().toInt();
    return out;
}

} // namespace ImageConverterTestSupport
