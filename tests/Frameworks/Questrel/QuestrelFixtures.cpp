/*
 * Builds the small media files and DVD structures used by the tests, by running ffmpeg, dvdauthor
 * and genisoimage. Each fixture hands a name and a recipe to cached(), which runs the recipe in a
 * private work folder only when no entry of that name exists, then moves the result into a shared
 * cache folder. Recipes refer to their files by relative name, so run() starts the tools inside
 * the work folder. A failed tool travels back as false from run() and leaves the fixture as an
 * empty path. The ISO images and the lower-case copy first ask for the disc folder they derive
 * from, and so build it on demand.
 */
#include "QuestrelFixtures.h"

#include "support/MediaFixtures.h"
#include "support/TestHome.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

namespace QuestrelFixtures {

namespace {

QString cacheFolder()
{
    const QString folder = MediaFixtures::cacheFolder() + QStringLiteral("/questrel-v1");
    QDir().mkpath(folder);
    return folder;
}

// Makes `name` (a file or folder) with `make(workFolder)` in a private folder and renames it into
// the cache, so parallel test processes never see half of it.
QString cached(const QString& name, const std::function<bool(const QString&)>& make)
{
    // The entry that `make` leaves in the work folder must have exactly this name, because the
    // rename below looks for it there.
    const QString target = cacheFolder() + QLatin1Char('/') + name;
    // Existence is the only test. A changed recipe under an old name keeps returning the old
    // result for as long as the cache folder lasts, so it needs a new name or a new folder.
    if (QFileInfo::exists(target)) {
        return target;
    }
    // The work folder lies inside the cache folder so that the final move is a rename within one
    // file system, not a slow copy that others could see half done. Its destructor deletes
    // whatever the recipe left behind.
    QTemporaryDir work(cacheFolder() + QStringLiteral("/work-XXXXXX"));
    if (!work.isValid() || !make(work.path())) {
        return {};
    }
    // QFile::rename does not overwrite. If another process finished the same entry first, the
    // rename fails but the target is there, and that counts as success; this process's own result
    // goes away with the work folder.
    if (!QFile::rename(work.path() + QLatin1Char('/') + name, target) && !QFileInfo::exists(target)) {
        std::fprintf(stderr, "QuestrelFixtures: cannot move %s into the cache\n", qPrintable(name));
        return {};
    }
    return target;
}

// Options that start each ffmpeg command line. With "-nostdin" and "-y" it can't stop at a
// question, and with the log level at "error" the text printed by run() holds just the failure.
QStringList ffmpeg()
{
    return {QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"),
            QStringLiteral("-nostdin"), QStringLiteral("-y")};
}

// "-f lavfi" applies only to the input right after it, so each generated source brings its own.
// Inputs are numbered from 0 in the order they are added, which is what "-map" refers to.
QStringList lavfi(const QString& source)
{
    return {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), source};
}

} // namespace

// Blocks until the program ends. With an empty `folder` the program inherits the current directory
// of the test process.
bool run(const QString& program, const QStringList& arguments, const QString& folder)
{
    QProcess process;
    if (!folder.isEmpty()) {
        process.setWorkingDirectory(folder);
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // dvdauthor takes its default video format from this variable.
    env.insert(QStringLiteral("VIDEO_FORMAT"), QStringLiteral("PAL"));
    process.setProcessEnvironment(env);
    process.start(program, arguments);
    // A program that can't be started also makes waitForFinished() return false. The exit status
    // is checked before the exit code because the code means nothing after a crash. The limit is
    // 120000 ms, two minutes, for each program.
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        // The error string explains a program that never started and so wrote nothing to its error
        // output.
        std::fprintf(stderr, "QuestrelFixtures: %s failed: %s%s\n", qPrintable(program),
                     process.readAllStandardError().constData(), qPrintable(process.errorString()));
        return false;
    }
    return true;
}

QString twoAudioOneSubtitle()
{
    return cached(QStringLiteral("tracks.mkv"), [](const QString& dir) {
        // The cue runs from 0.1 s to 0.9 s, inside the one second of video.
        TestHome::writeFile(dir + QStringLiteral("/subs.srt"), "1\n00:00:00,100 --> 00:00:00,900\nHallo Welt\n\n");
        QStringList args = ffmpeg();
        args << lavfi(QStringLiteral("testsrc=size=160x120:rate=25:duration=1"))
             << lavfi(QStringLiteral("sine=frequency=440:sample_rate=48000:duration=1"))
             << lavfi(QStringLiteral("sine=frequency=660:sample_rate=44100:duration=1")) << QStringLiteral("-i")
             << QStringLiteral("subs.srt");
        // Without explicit maps ffmpeg picks one stream per type and would drop the second tone.
        // The inputs are 0 for the picture, 1 and 2 for the tones and 3 for the subtitles.
        for (const char* map : {"0", "1", "2", "3"}) {
            args << QStringLiteral("-map") << QString::fromLatin1(map);
        }
        // Stream indexes here count per type in the output: "a:1" is the second audio track, made
        // from input 2, while "s:0" is the subtitle track.
        args << QStringLiteral("-c:v") << QStringLiteral("mpeg4") << QStringLiteral("-c:a") << QStringLiteral("aac")
             << QStringLiteral("-ac:a:1") << QStringLiteral("1") << QStringLiteral("-c:s") << QStringLiteral("srt")
             << QStringLiteral("-metadata:s:a:0") << QStringLiteral("language=eng") << QStringLiteral("-metadata:s:a:1")
             << QStringLiteral("language=fre") << QStringLiteral("-metadata:s:s:0") << QStringLiteral("language=ger")
             << QStringLiteral("tracks.mkv");
        return run(QStringLiteral("ffmpeg"), args, dir);
    });
}

QString rotated()
{
    return cached(QStringLiteral("rotated.mp4"), [](const QString& dir) {
        QStringList encode = ffmpeg();
        encode << lavfi(QStringLiteral("testsrc=size=160x120:rate=25:duration=1")) << QStringLiteral("-c:v")
               << QStringLiteral("mpeg4") << QStringLiteral("plain.mp4");
        // The muxer writes a display matrix from the tag only when the stream is copied.
        QStringList tag = ffmpeg();
        tag << QStringLiteral("-i") << QStringLiteral("plain.mp4") << QStringLiteral("-c") << QStringLiteral("copy")
            << QStringLiteral("-metadata:s:v:0") << QStringLiteral("rotate=90") << QStringLiteral("rotated.mp4");
        // The second command reads the plain.mp4 of the first, so the order matters and a failed
        // encode skips the copy. Only rotated.mp4 reaches the cache.
        return run(QStringLiteral("ffmpeg"), encode, dir) && run(QStringLiteral("ffmpeg"), tag, dir);
    });
}

QString withCover()
{
    return cached(QStringLiteral("cover.mp3"), [](const QString& dir) {
        QStringList cover = ffmpeg();
        // The colour source has no end of its own; the limit of one frame is what stops this
        // command.
        cover << lavfi(QStringLiteral("color=c=red:size=64x64")) << QStringLiteral("-frames:v") << QStringLiteral("1")
              << QStringLiteral("cover.png");
        QStringList args = ffmpeg();
        // Both inputs are mapped, the tone as 0 and the picture as 1. The "attached_pic"
        // disposition marks the picture as a cover instead of an ordinary video stream.
        args << lavfi(QStringLiteral("sine=frequency=440:duration=1")) << QStringLiteral("-i")
             << QStringLiteral("cover.png") << QStringLiteral("-map") << QStringLiteral("0") << QStringLiteral("-map")
             << QStringLiteral("1") << QStringLiteral("-c:a") << QStringLiteral("libmp3lame") << QStringLiteral("-c:v")
             << QStringLiteral("png") << QStringLiteral("-disposition:v") << QStringLiteral("attached_pic")
             << QStringLiteral("-id3v2_version") << QStringLiteral("3") << QStringLiteral("-metadata")
             << QStringLiteral("title=Song") << QStringLiteral("-metadata") << QStringLiteral("artist=Someone")
             << QStringLiteral("-metadata") << QStringLiteral("track=3/12") << QStringLiteral("cover.mp3");
        return run(QStringLiteral("ffmpeg"), cover, dir) && run(QStringLiteral("ffmpeg"), args, dir);
    });
}

namespace {

// A PAL disc folder of two titles of the given lengths (seconds), the first with a chapter at 1 s.
QString dvdFolderWithTitles(const QString& name, const char* first, const char* second)
{
    // `name` serves as cache entry and as dvdauthor's destination, so the disc folder appears
    // where cached() looks for it. It goes into the XML unescaped and must hold no characters
    // special to XML.
    return cached(name, [&](const QString& dir) {
        auto title = [&](const char* file, const char* seconds, const char* aspect) {
            QStringList args = ffmpeg();
            // The length stays text all the way, so a fraction such as "3.5" reaches ffmpeg
            // unchanged.
            args << lavfi(QStringLiteral("testsrc=size=720x576:rate=25:duration=%1").arg(QLatin1String(seconds)))
                 << lavfi(QStringLiteral("sine=frequency=440:duration=%1").arg(QLatin1String(seconds)))
                 << QStringLiteral("-target") << QStringLiteral("pal-dvd") << QStringLiteral("-aspect")
                 << QLatin1String(aspect) << QLatin1String(file);
            return run(QStringLiteral("ffmpeg"), args, dir);
        };
        // Both titles are program chains of one title set. The chapter list "0,0:01" is fixed
        // whatever the lengths, so the first title must last longer than one second to have its
        // second chapter.
        TestHome::writeFile(dir + QStringLiteral("/dvd.xml"),
                            "<dvdauthor dest=\"" + name.toUtf8() +
                                "\">\n"
                                "  <vmgm><menus><video format=\"pal\"/></menus></vmgm>\n"
                                "  <titleset><titles>\n"
                                "    <video format=\"pal\" aspect=\"16:9\"/>\n"
                                "    <audio lang=\"en\"/>\n"
                                "    <subpicture lang=\"de\"/>\n"
                                "    <pgc><vob file=\"t1.mpg\" chapters=\"0,0:01\"/></pgc>\n"
                                "    <pgc><vob file=\"t2.mpg\"/></pgc>\n"
                                "  </titles></titleset>\n"
                                "</dvdauthor>\n");
        // dvdauthor reads both MPEG files named in the XML, so it has to come last.
        return title("t1.mpg", first, "16:9") && title("t2.mpg", second, "16:9") &&
               run(QStringLiteral("dvdauthor"), {QStringLiteral("-x"), QStringLiteral("dvd.xml")}, dir);
    });
}

QString dvdImageOf(const QString& folder, const QString& name);

} // namespace

QString twoTitleSetDvdFolder()
{
    return cached(QStringLiteral("TWOSETS"), [](const QString& dir) {
        auto title = [&](const char* file, const char* seconds) {
            QStringList args = ffmpeg();
            args << lavfi(QStringLiteral("testsrc=size=720x576:rate=25:duration=%1").arg(QLatin1String(seconds)))
                 << lavfi(QStringLiteral("sine=frequency=440:duration=%1").arg(QLatin1String(seconds)))
                 << QStringLiteral("-target") << QStringLiteral("pal-dvd") << QLatin1String(file);
            return run(QStringLiteral("ffmpeg"), args, dir);
        };
        // Each title gets a title set of its own, so the disc holds files for VTS_01 and VTS_02,
        // unlike dvdFolderWithTitles(), which puts both into one set. The destination must match
        // the name given to cached().
        TestHome::writeFile(dir + QStringLiteral("/dvd.xml"), "<dvdauthor dest=\"TWOSETS\">\n"
                                                              "  <vmgm><menus><video format=\"pal\"/></menus></vmgm>\n"
                                                              "  <titleset><titles><video format=\"pal\"/>\n"
                                                              "    <pgc><vob file=\"t1.mpg\"/></pgc>\n"
                                                              "  </titles></titleset>\n"
                                                              "  <titleset><titles><video format=\"pal\"/>\n"
                                                              "    <pgc><vob file=\"t2.mpg\"/></pgc>\n"
                                                              "  </titles></titleset>\n"
                                                              "</dvdauthor>\n");
        return title("t1.mpg", "4") && title("t2.mpg", "3.5") &&
               run(QStringLiteral("dvdauthor"), {QStringLiteral("-x"), QStringLiteral("dvd.xml")}, dir);
    });
}

QString lowerCaseTwoTitleSetDvdFolder()
{
    const QString upper = twoTitleSetDvdFolder();
    // Without the source disc there is nothing to copy, so its failure is passed on.
    if (upper.isEmpty()) {
        return {};
    }
    return cached(QStringLiteral("twosets-lower"), [&upper](const QString& dir) {
        // The path repeats the cache name because cached() moves that one subfolder out of the
        // work folder.
        const QString videoTS = dir + QStringLiteral("/twosets-lower/video_ts");
        if (!QDir().mkpath(videoTS)) {
            return false;
        }
        const QDir source(upper + QStringLiteral("/VIDEO_TS"));
        for (const QString& name : source.entryList(QDir::Files)) {
            // The cached original is only read. VTS_01_1.VOB, for example, is copied as
            // vts_01_1.vob.
            if (!QFile::copy(source.filePath(name), videoTS + QLatin1Char('/') + name.toLower())) {
                return false;
            }
        }
        return true;
    });
}

namespace {

QString dvdImageOf(const QString& folder, const QString& name)
{
    // An empty folder means the disc itself could not be built, so genisoimage is not started at
    // all.
    if (folder.isEmpty()) {
        return {};
    }
    return cached(name, [&](const QString& dir) {
        // The output name is relative and lands in the work folder. `folder` must be absolute,
        // since the tool does not run in the caller's directory.
        return run(QStringLiteral("genisoimage"),
                   {QStringLiteral("-quiet"), QStringLiteral("-dvd-video"), QStringLiteral("-V"),
                    QStringLiteral("TESTDISC"), QStringLiteral("-o"), name, folder},
                   dir);
    });
}

} // namespace

QString dvdFolder()
{
    return dvdFolderWithTitles(QStringLiteral("DVDFOLDER"), "2", "1");
}

QString dvdImage()
{
    return dvdImageOf(dvdFolder(), QStringLiteral("disc.iso"));
}

QString longTitlesDvdFolder()
{
    // The chapter stays at 1 s, since the XML is shared with dvdFolder(). The names LONGDVD and
    // longdisc.iso keep these entries apart from the short disc in the cache.
    return dvdFolderWithTitles(QStringLiteral("LONGDVD"), "4", "3.5");
}

QString longTitlesDvdImage()
{
    return dvdImageOf(longTitlesDvdFolder(), QStringLiteral("longdisc.iso"));
}

} // namespace QuestrelFixtures
