/*
 * Builds a small subtitled DVD and two MKV files by running external tools one after another, and
 * keeps the result in the media cache folder. The work happens in a temporary folder that is
 * renamed into place only once every step has succeeded, so the existence of the target folder
 * means a complete set. greyAt then lets a test sample a rendered picture at relative positions,
 * to see whether the box is drawn.
 */
#include "support/SubpictureFixtures.h"

#include "support/MediaFixtures.h"
#include "support/TestHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdio>

namespace SubpictureFixtures {

namespace {

// Runs one tool in `folder`, with optional files as its standard input and output, and succeeds
// only on a normal exit with code 0. A tool that cannot be started or takes longer than 60 s also
// counts as failed.
bool run(const QString& program, const QStringList& arguments, const QString& folder, const QString& input = QString(),
         const QString& output = QString())
{
    QProcess process;
    process.setWorkingDirectory(folder);
    if (!input.isEmpty()) {
        process.setStandardInputFile(input);
    }
    if (!output.isEmpty()) {
        process.setStandardOutputFile(output);
    }
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(program), process.readAllStandardError().constData());
        return false;
    }
    return true;
}

} // namespace

const Subtitled& subtitled()
{
    // The static is filled on the first call, and later calls in the process return the same
    // object. A failure is kept as well: the paths stay empty and the tools are not tried again.
    static const Subtitled made = [] {
        Subtitled result;
        // Only the existence of this folder is checked, so a change to the recipe below needs a
        // new folder name, or an earlier result would still be used.
        const QString target = MediaFixtures::cacheFolder() + QStringLiteral("/subpicture-dvd-v1");
        if (!QFileInfo::exists(target)) {
            QDir().mkpath(MediaFixtures::cacheFolder());
            // Made inside the cache folder so the final rename stays on one file system. Whatever
            // remains in it is deleted when `work` goes out of scope.
            QTemporaryDir work(MediaFixtures::cacheFolder() + QStringLiteral("/subpicture-dvd-XXXXXX"));
            const QString dir = work.path();
            QImage box(352, 288, QImage::Format_ARGB32);
            box.fill(Qt::transparent);
            // The upper bounds are exclusive: the box covers rows 200 to 259 and columns 60 to
            // 289.
            for (int y = 200; y < 260; ++y) {
                for (int x = 60; x < 290; ++x) {
                    box.setPixel(x, y, qRgba(255, 255, 255, 255));
                }
            }
            const QStringList quiet{QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"),
                                    QStringLiteral("error"), QStringLiteral("-nostdin"), QStringLiteral("-y")};
            TestHome::writeFile(dir + QStringLiteral("/spu.xml"),
                                "<subpictures><stream><spu start=\"00:00:01.00\" end=\"00:00:02.00\" "
                                "image=\"box.png\"/></stream></subpictures>\n");
            TestHome::writeFile(dir + QStringLiteral("/dvd.xml"),
                                "<dvdauthor dest=\"DISC\">\n"
                                "  <vmgm><menus><video format=\"pal\"/></menus></vmgm>\n"
                                "  <titleset><titles>\n"
                                "    <video format=\"pal\" aspect=\"4:3\"/>\n"
                                "    <subpicture lang=\"en\"/>\n"
                                "    <pgc><vob file=\"subtitled.mpg\" chapters=\"0,0:02\"/></pgc>\n"
                                "  </titles></titleset>\n"
                                "</dvdauthor>\n");
            // Each step needs the files of the one before, and && stops at the first failure.
            // spumux takes the film on standard input and writes it to standard output, hence the
            // two file arguments. The ISO is built beside DISC and moved in afterwards, so that it
            // does not contain itself. The first MKV copies all streams, with +genpts filling in
            // missing timestamps; the second shrinks only the picture, while -s:s keeps the
            // subtitle canvas at 352x288.
            const bool ok =
                box.save(dir + QStringLiteral("/box.png")) &&
                run(QStringLiteral("ffmpeg"),
                    quiet + QStringList{QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                        QStringLiteral("color=c=blue:s=352x288:r=25:d=3"), QStringLiteral("-f"),
                                        QStringLiteral("lavfi"), QStringLiteral("-i"),
                                        QStringLiteral("sine=frequency=440:duration=3"), QStringLiteral("-target"),
                                        QStringLiteral("pal-dvd"), QStringLiteral("-s"), QStringLiteral("352x288"),
                                        QStringLiteral("-aspect"), QStringLiteral("4:3"), QStringLiteral("plain.mpg")},
                    dir) &&
                run(QStringLiteral("spumux"), {QStringLiteral("-s"), QStringLiteral("0"), QStringLiteral("spu.xml")},
                    dir, dir + QStringLiteral("/plain.mpg"), dir + QStringLiteral("/subtitled.mpg")) &&
                run(QStringLiteral("dvdauthor"), {QStringLiteral("-x"), QStringLiteral("dvd.xml")}, dir) &&
                run(QStringLiteral("genisoimage"),
                    {QStringLiteral("-quiet"), QStringLiteral("-dvd-video"), QStringLiteral("-o"),
                     QStringLiteral("disc.iso"), QStringLiteral("DISC")},
                    dir) &&
                QFile::rename(dir + QStringLiteral("/disc.iso"), dir + QStringLiteral("/DISC/disc.iso")) &&
                run(QStringLiteral("ffmpeg"),
                    quiet + QStringList{QStringLiteral("-fflags"), QStringLiteral("+genpts"), QStringLiteral("-i"),
                                        QStringLiteral("subtitled.mpg"), QStringLiteral("-map"), QStringLiteral("0:v"),
                                        QStringLiteral("-map"), QStringLiteral("0:a"), QStringLiteral("-map"),
                                        QStringLiteral("0:s"), QStringLiteral("-c"), QStringLiteral("copy"),
                                        QStringLiteral("DISC/subtitled.mkv")},
                    dir) &&
                run(QStringLiteral("ffmpeg"),
                    quiet + QStringList{QStringLiteral("-i"), QStringLiteral("DISC/subtitled.mkv"),
                                        QStringLiteral("-map"), QStringLiteral("0"), QStringLiteral("-vf"),
                                        QStringLiteral("scale=176:144"), QStringLiteral("-c:v"),
                                        QStringLiteral("mpeg2video"), QStringLiteral("-c:a"), QStringLiteral("copy"),
                                        QStringLiteral("-c:s"), QStringLiteral("dvdsub"), QStringLiteral("-s:s"),
                                        QStringLiteral("352x288"), QStringLiteral("DISC/small.mkv")},
                    dir);
            // If the rename fails but the target exists, another process has finished the same
            // fixture first, and its copy is used.
            if (!ok || (!QFile::rename(dir + QStringLiteral("/DISC"), target) && !QFileInfo::exists(target))) {
                return result;
            }
        }
        result.dvd = target;
        result.mkv = target + QStringLiteral("/subtitled.mkv");
        result.smallMkv = target + QStringLiteral("/small.mkv");
        return result;
    }();
    return made;
}

int greyAt(const QImage& image, const QRect& region, double x, double y)
{
    // Scaling by width - 1 and height - 1 makes 1.0 land on the last pixel instead of one past it,
    // so `x` and `y` must lie within 0 to 1. On a 352x288 image, (0.5, 0.8) reads pixel (175,
    // 229), which is inside the box.
    const QRect place = region.isEmpty() ? image.rect() : region;
    return qGray(image.pixel(place.left() + int(x * (place.width() - 1)), place.top() + int(y * (place.height() - 1))));
}

} // namespace SubpictureFixtures
