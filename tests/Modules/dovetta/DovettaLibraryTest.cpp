/*
 * Checks the library as a loaded binary: where it was found, which symbols it exports, and that a
 * conversion works when no callback is given. Both tests go through the shared dovetta() object
 * and stop at once if it is incomplete.
 */
#include "DovettaLibrary.h"
#include "DavFixtures.h"

#include "support/TestHome.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSet>

#include <gtest/gtest.h>

TEST(DovettaLibrary, LoadsFromTheLibFolderAndExportsOnlyItsInterface)
{
    const DovettaLibrary& library = dovetta();
    ASSERT_TRUE(library.isComplete()) << qPrintable(library.error);
    // Found by name through the caller's run path, in the build tree's lib/ folder.
    EXPECT_EQ(QFileInfo(library.loadedPath).canonicalFilePath(),
              QFileInfo(QStringLiteral(DOVETTA_BUILT_LIBRARY)).canonicalFilePath());
    EXPECT_EQ(QFileInfo(library.loadedPath).dir().dirName(), QLatin1String("lib"));

    // Everything but the three exports stays hidden.
    QProcess nm;
    // Lists the names of defined dynamic symbols, one per line, which is what another program
    // could link to.
    nm.start(QStringLiteral("nm"),
             {QStringLiteral("-D"), QStringLiteral("--defined-only"), QStringLiteral("-j"), library.loadedPath});
    // Only the export check is skipped; the path checks above have already run.
    if (!nm.waitForFinished(30000) || nm.exitCode() != 0) {
        GTEST_SKIP() << "nm is not available to list the exports";
    }
    QSet<QString> exported;
    for (const QByteArray& line : nm.readAllStandardOutput().split('\n')) {
        const QString name = QString::fromLatin1(line.trimmed());
        // The toolchain may add _init and _fini to a shared library, so they do not count as
        // exports.
        if (!name.isEmpty() && name != QLatin1String("_init") && name != QLatin1String("_fini")) {
            exported.insert(name);
        }
    }
    EXPECT_EQ(exported, (QSet<QString>{QStringLiteral("ConvertDavToMP4"), QStringLiteral("FindSPSPPSStart"),
                                       QStringLiteral("ParseExtraData")}));
}

TEST(DovettaLibrary, ConvertsWithoutACallback)
{
    ASSERT_TRUE(dovetta().isComplete()) << qPrintable(dovetta().error);
    const QString stream = DavFixtures::rawStream(30);
    ASSERT_FALSE(stream.isEmpty());
    const QString output = TestHome::path() + QStringLiteral("/quiet.mp4");
    // The log is null, so both the callback and its user data are null. A result of 1 is expected.
    EXPECT_EQ(convertDavToMP4(stream, output, 25, 1, nullptr), 1);
    const DavFixtures::Probe probe = DavFixtures::probe(output);
    EXPECT_TRUE(probe.error.isEmpty()) << qPrintable(probe.error);
    // The stream is encoded at 30 frames per second and converted at 25/1, but the number of
    // frames must stay the same.
    EXPECT_EQ(probe.decodedFrames, DavFixtures::kFrames);
}
