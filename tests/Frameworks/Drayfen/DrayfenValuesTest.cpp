// What the engine decides without a network: link kinds, sites, the tool's argument lists, the
// analysis result's map form, size estimates, tool paths, stored state and redaction.

#include "DrayfenTestSupport.h"

#include "Drayfen/CoreLog.h"
#include "Drayfen/Drayfen.h"
#include "Drayfen/DrayfenConstants.h"
#include "Drayfen/DrayfenPaths.h"
#include "Drayfen/DrayfenTaskInternals.h"
#include "Drayfen/QVMediaSniffingResult.h"
#include "Drayfen/SecretFile.h"
#include "Drayfen/YtdlpCommand.h"
#include "Drayfen/YtdlpOutput.h"

#include "support/TestHome.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

using namespace DrayfenConstants;

// A link's kind is judged from its text alone; nothing is fetched. The result is one content flag,
// or 0 for a link the engine does not take.
TEST(DrayfenValues, LinkKindsNeedNoNetwork)
{
    // A `list` query parameter or a path that is just `/playlist`, in any letter case, makes a
    // link a playlist. A query key called `playlist`, or `playlist` as the second path component
    // as in `/my/playlist`, leaves it a video.
    const struct {
        const char* url;
        // 0 is expected for schemes other than http and https, for text with something in front of
        // the link, and for empty text.
        int32_t kind;
    } cases[] = {
        {"https://video.example.com/watch?v=abc", kContentVideo},
        {"http://127.0.0.1:8080/clip.mp4", kContentVideo},
        {"https://video.example.com/watch?v=abc&list=PL123", kContentPlaylist},
        {"https://video.example.com/playlist?id=9", kContentPlaylist},
        {"HTTPS://video.example.com/Playlist", kContentPlaylist},
        {"https://video.example.com/watch?playlist=1", kContentVideo},
        {"https://video.example.com/my/playlist", kContentVideo},
        {"ftp://video.example.com/clip.mp4", 0},
        {"file:///home/user/clip.mp4", 0},
        {"javascript:alert(1)", 0},
        {"-o/tmp/x https://video.example.com/", 0},
        {"", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(QVMediaDownloadTaskDispatcher::userSelectedContentOfURL(QString::fromUtf8(c.url)), c.kind) << c.url;
    }
}

// A host belongs to a site when it equals the domain or ends with a dot and the domain, whatever
// the letter case. `notyoutube.com` ends with the same letters but has no dot before them, so it
// does not match.
TEST(DrayfenValues, SitesMatchHostsAndDotSuffixesOnly)
{
    const struct {
        const char* host;
        // A leading dot in the domain makes no difference. An empty domain has to be ruled out
        // explicitly, because every string ends with the empty string and a plain suffix test
        // would match any host.
        const char* domain;
        bool match;
    } cases[] = {
        {"youtube.com", "youtube.com", true},
        {"www.youtube.com", "youtube.com", true},
        {"m.WWW.YouTube.com", "youtube.com", true},
        {"notyoutube.com", "youtube.com", false},
        {"youtube.com.evil.net", "youtube.com", false},
        {"youtube.com", ".youtube.com", true},
        {"com", "youtube.com", false},
        {"youtube.com", "", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(QVMediaDownloadTask::isHostOfSite(QString::fromUtf8(c.host), QString::fromUtf8(c.domain)), c.match)
            << c.host << " / " << c.domain;
    }
}

// A selector lists alternatives separated by `/`, and the tool takes the first one it can satisfy:
// wanted height and container, then wanted height in any container, then plain `b`. `<=?` also
// lets through formats whose height is unknown.
TEST(DrayfenValues, FormatSelectorFollowsContentsQualityAndFormat)
{
    const struct {
        // The contents are bit flags. Audio alone gives `ba/b`, but audio together with video
        // gives the full video selector, and the subtitle flag does not change the selector.
        int32_t contents;
        // A quality of 0 means no choice was made and is treated as 720.
        int32_t quality;
        // The format may carry the padding space of a four-character code, as in `mp4 `. Empty
        // text, `mp4v` and `exe; rm` all come out as mp4, so free text does not end up inside the
        // selector.
        const char* format;
        const char* selector;
    } cases[] = {
        {kContentVideo, 720, "mp4 ",
         "bv*[height<=?720][ext=mp4]+ba/b[height<=?720][ext=mp4]/bv*[height<=?720]+ba/b[height<=?720]/b"},
        {kContentVideo | kContentSubtitle, 1080, "webm",
         "bv*[height<=?1080][ext=webm]+ba/b[height<=?1080][ext=webm]/bv*[height<=?1080]+ba/b[height<=?1080]/b"},
        {kContentVideo, 0, "",
         "bv*[height<=?720][ext=mp4]+ba/b[height<=?720][ext=mp4]/bv*[height<=?720]+ba/b[height<=?720]/b"},
        {kContentVideo, 480, "mp4v",
         "bv*[height<=?480][ext=mp4]+ba/b[height<=?480][ext=mp4]/bv*[height<=?480]+ba/b[height<=?480]/b"},
        {kContentVideo, 360, "exe; rm",
         "bv*[height<=?360][ext=mp4]+ba/b[height<=?360][ext=mp4]/bv*[height<=?360]+ba/b[height<=?360]/b"},
        {kContentAudio, 720, "mp3", "ba/b"},
        {kContentAudio | kContentVideo, 240, "mp4",
         "bv*[height<=?240][ext=mp4]+ba/b[height<=?240][ext=mp4]/bv*[height<=?240]+ba/b[height<=?240]/b"},
    };
    for (const auto& c : cases) {
        // Each row passes through both steps, format to container and container to selector, so a
        // wrong result in either one shows as a different selector.
        const QString container = YtdlpCommand::containerFromFormat(QString::fromUtf8(c.format));
        EXPECT_EQ(YtdlpCommand::formatSelector(c.contents, c.quality, container).toStdString(), c.selector)
            << c.contents << " " << c.quality << " " << c.format;
    }
}

// Everything after `--` is positional to the tool, so a link that begins with a dash cannot be
// read as an option. That holds only if `--` comes directly before the link and the link is the
// last argument.
TEST(DrayfenValues, ArgumentListsEndWithTheLinkAfterTheirOptions)
{
    YtdlpCommand::DownloadRequest request;
    // The link is made to look like options on purpose, and it must travel as one single argument,
    // spaces included.
    request.url = QStringLiteral("-U --exec rm");
    request.folder = QStringLiteral("/downloads/.drayfen-1");
    request.ffmpeg = QStringLiteral("/usr/bin/ffmpeg");
    request.formatSelector = QStringLiteral("ba/b");
    request.container = QStringLiteral("mp4");
    // Audio with subtitles, together with the flags below, switches on the optional arguments that
    // the list of expected options looks for.
    request.contents = kContentAudio | kContentSubtitle;
    request.subtitleCode = QStringLiteral("fr");
    request.automaticCaptions = true;
    request.speedup = true;
    request.resume = true;
    // All three credential fields are filled at once, so `--cookies`, `--config-locations` and
    // `--cookies-from-browser` must all appear in the download arguments.
    request.credentials = {QStringLiteral("/run/c"), QStringLiteral("/run/a"), QStringLiteral("firefox")};
    // The checks after the loop pick these lists by index: download, playlist analysis,
    // single-item analysis, login check. Keep the order when adding one.
    const QList<QStringList> lists = {
        YtdlpCommand::downloadArguments(request),
        YtdlpCommand::analysisArguments(request.url, true, request.credentials),
        YtdlpCommand::analysisArguments(request.url, false, {}),
        YtdlpCommand::loginCheckArguments(request.url, QStringLiteral("/run/a")),
    };
    for (const QStringList& arguments : lists) {
        // The shortest valid list is `--ignore-config`, `--` and the link. The assertion also
        // keeps the access to the second-last element within range.
        ASSERT_GE(arguments.size(), 3);
        // This option keeps the tool's own configuration files from adding options to those the
        // engine chose.
        EXPECT_EQ(arguments.first(), QStringLiteral("--ignore-config"));
        EXPECT_EQ(arguments.at(arguments.size() - 2), QStringLiteral("--"));
        EXPECT_EQ(arguments.last(), request.url);
        EXPECT_EQ(arguments.count(QStringLiteral("--")), 1);
        // The link itself is left out of the search. `contains` compares whole arguments, so a
        // separate `-U` here would mean that the link had been split at its spaces.
        EXPECT_FALSE(arguments.mid(0, arguments.size() - 1).contains(QStringLiteral("-U")));
    }
    const QStringList download = lists.first();
    for (const char* expected : {"-x", "--audio-format", "--write-subs", "--sub-langs", "--write-auto-subs",
                                 "--concurrent-fragments", "--continue", "--cookies", "--config-locations",
                                 "--cookies-from-browser", "--ffmpeg-location", "--newline"}) {
        EXPECT_TRUE(download.contains(QString::fromLatin1(expected))) << expected;
    }
    EXPECT_TRUE(lists[1].contains(QStringLiteral("--flat-playlist")));
    EXPECT_TRUE(lists[2].contains(QStringLiteral("--no-playlist")));
    EXPECT_TRUE(lists[3].contains(QStringLiteral("--simulate")));
}

// The Debian tool is what runs: every option the engine passes must be one it knows.
TEST(DrayfenValues, EveryOptionPassedExistsInTheInstalledTool)
{
    QProcess help;
    help.start(QStringLiteral("/usr/bin/yt-dlp"), {QStringLiteral("--ignore-config"), QStringLiteral("--help")});
    // The help text is the reference for everything below, so the test stops here if the tool
    // cannot be started or takes longer than a minute.
    ASSERT_TRUE(help.waitForFinished(60000));
    const QString text = QString::fromUtf8(help.readAllStandardOutput());
    ASSERT_FALSE(text.isEmpty());
    YtdlpCommand::DownloadRequest request;
    request.url = QStringLiteral("https://example.com/");
    request.ffmpeg = QStringLiteral("/usr/bin/ffmpeg");
    request.contents = kContentAudio | kContentSubtitle;
    request.subtitleCode = QStringLiteral("en");
    request.automaticCaptions = request.speedup = request.resume = true;
    request.credentials = {QStringLiteral("c"), QStringLiteral("a"), QStringLiteral("firefox")};
    // Audio and video requests take different options, so the same request is turned into
    // arguments twice, with its contents changed in between. The analysis lists are likewise built
    // with and without playlists.
    QStringList all = YtdlpCommand::downloadArguments(request);
    request.contents = kContentVideo;
    all += YtdlpCommand::downloadArguments(request);
    all += YtdlpCommand::analysisArguments(request.url, true, request.credentials);
    all += YtdlpCommand::analysisArguments(request.url, false, request.credentials);
    all += YtdlpCommand::loginCheckArguments(request.url, QStringLiteral("a"));
    // Only arguments that start with a dash count as options; their values, such as paths and
    // language codes, are skipped, and so is the separator `--`. The set drops options that
    // several lists share.
    const QSet<QString> options = [&] {
        QSet<QString> set;
        for (const QString& argument : all) {
            if (argument.startsWith(QLatin1Char('-')) && argument != QLatin1String("--")) {
                set.insert(argument);
            }
        }
        return set;
    }();
    for (const QString& option : options) {
        // The option has to stand alone in the help text: after a line start, white space or a
        // comma, and before white space, a comma, `=` or a line end. `-x` is thus found in `-x,
        // --extract-audio` but not inside a longer option. The multiline option makes `^` and `$`
        // work at each line.
        const QRegularExpression listed(
            QStringLiteral("(^|[\\s,])%1([\\s,=]|$)").arg(QRegularExpression::escape(option)),
            QRegularExpression::MultilineOption);
        EXPECT_TRUE(listed.match(text).hasMatch()) << qPrintable(option);
    }
}

TEST(DrayfenValues, AnalysisJsonGivesCandidatesAndPlaylistEntries)
{
    // The four formats cover one case each: sound only, which gives no candidate; an exact size;
    // an approximate size used when there is no exact one; and an entry without codec, height or
    // size, which is kept with zeros.
    const QByteArray video = R"({"title":"Clip","duration":12.6,"thumbnail":"http://h/t.jpg","ext":"mp4",
        "formats":[{"vcodec":"none","ext":"m4a","filesize":10},
                   {"vcodec":"avc1","ext":"mp4","height":720,"filesize":5000},
                   {"vcodec":"vp9","ext":"webm","height":1080,"filesize_approx":9000},
                   {"ext":"mp4"}],
        "subtitles":{"en":[],"live_chat":[]},"automatic_captions":{"de":[]}})";
    const auto analysis = YtdlpOutput::parseAnalysis(video, true);
    ASSERT_TRUE(analysis);
    EXPECT_FALSE(analysis->isPlaylist);
    EXPECT_EQ(analysis->result.mediaTitle(), QStringLiteral("Clip"));
    // The fraction is cut off, not rounded: 12.6 seconds become 12.
    EXPECT_EQ(analysis->result.duration(), 12);
    const QList<QVMediaSniffingCandidate> expected = {
        {720, QVMediaSniffingCandidate::fourCCFromExtension(QStringLiteral("mp4")), 5000},
        {1080, QVMediaSniffingCandidate::fourCCFromExtension(QStringLiteral("webm")), 9000},
        {0, QVMediaSniffingCandidate::fourCCFromExtension(QStringLiteral("mp4")), 0}};
    EXPECT_EQ(analysis->result.candidateMedias(), expected);
    // Real subtitles come before automatic captions, and `live_chat` is left out although the tool
    // lists it among the subtitles.
    EXPECT_EQ(analysis->result.candidateSubtitles(), (QStringList{"en", "de"}));
    // The code holds one ASCII character per byte, first character highest, padded with a space:
    // `m` 6D, `p` 70, `4` 34, space 20. The way back drops the padding.
    EXPECT_EQ(QVMediaSniffingCandidate::fourCCFromExtension(QStringLiteral("mp4")), 0x6D703420u);
    EXPECT_EQ(QVMediaSniffingCandidate::extensionFromFourCC(0x6D703420u), QStringLiteral("mp4"));

    // An entry's link is taken from `url` or from `webpage_url`. The third entry has neither and
    // is dropped, so three entries give two.
    const QByteArray list = R"({"_type":"playlist","title":"Two","entries":[
        {"url":"http://h/a.mp4","title":"A","duration":3},{"webpage_url":"http://h/b","title":"B"},{"title":"none"}]})";
    const auto playlist = YtdlpOutput::parseAnalysis(list, false);
    ASSERT_TRUE(playlist);
    EXPECT_TRUE(playlist->isPlaylist);
    ASSERT_EQ(playlist->entries.size(), 2);
    EXPECT_EQ(playlist->entries[0].pageUrl, QStringLiteral("http://h/a.mp4"));
    EXPECT_EQ(playlist->entries[1].pageUrl, QStringLiteral("http://h/b"));
    // Valid JSON that is not an object is refused just like text that is not JSON at all.
    EXPECT_FALSE(YtdlpOutput::parseAnalysis("[1,2]", false));
    EXPECT_FALSE(YtdlpOutput::parseAnalysis("not json", false));
}

TEST(DrayfenValues, ProgressLines)
{
    // The fields after the prefix are bytes so far, total, a second total, speed and state. The
    // first total is `NA`, so the second is used and cut from 400.5 to 400.
    const auto step = YtdlpOutput::parseProgress(QStringLiteral("DRAYFEN-PROGRESS 100 NA 400.5 25.0 downloading"));
    ASSERT_TRUE(step);
    EXPECT_EQ(step->downloaded, 100);
    EXPECT_EQ(step->total, 400);
    EXPECT_EQ(step->speed, 25);
    EXPECT_FALSE(step->finished);
    EXPECT_TRUE(YtdlpOutput::parseProgress(QStringLiteral("DRAYFEN-PROGRESS 4 4 NA NA finished"))->finished);
    // A progress line in the tool's own wording lacks the prefix and gives nothing.
    EXPECT_FALSE(YtdlpOutput::parseProgress(QStringLiteral("[download] 10%")));
    // The rest of the line after the prefix is the path, so spaces in it survive.
    EXPECT_EQ(YtdlpOutput::parseFinishedFile(QStringLiteral("DRAYFEN-FILE /a b/media.mp4")),
              QStringLiteral("/a b/media.mp4"));
}

TEST(DrayfenValues, SniffingResultMapsRoundTripAndBadMapsGiveNothing)
{
    QVMediaSniffingResult result;
    result.setMediaTitle(QStringLiteral("Title"));
    result.setDuration(200);
    // The first size does not fit into 32 bits, so the round trip also shows that sizes keep their
    // full width.
    result.setCandidateMedias({{1080, 0x6D703420u, 123456789012}, {360, 0x7765626Du, 0}});
    result.setCandidateSubtitles({QStringLiteral("en"), QStringLiteral("fr")});
    const QVariantMap map = result.toVariantMap();
    EXPECT_EQ(QVMediaSniffingResult::fromVariantMap(map), result);

    // Starts from a copy of the valid map and replaces a single key, so that a refusal can only
    // come from that key.
    const auto changed = [&](const QString& key, const QVariant& value) {
        QVariantMap copy = map;
        copy[key] = value;
        return copy;
    };
    // Replaces the whole candidate list with this one candidate.
    const auto withCandidate = [&](const QVariantMap& candidate) {
        return changed(QStringLiteral("candidateMedias"), QVariantList{candidate});
    };
    // The counterpart to the bad candidates, which differ from it in one field. It must be
    // accepted at the end; otherwise they might be refused for some reason they all share.
    const QVariantMap good{{"mediaQuality", 720}, {"mediaFormat", 1}, {"fileSize", 5}};
    // Values are checked by type and range and are not converted: the text `12` is no duration,
    // 720.5 is no quality, and 1 << 40 and 1 << 33 are too large for 32-bit fields. Negative
    // numbers and a missing field refuse the whole map.
    const QList<QVariantMap> bad = {
        {},
        changed(QStringLiteral("mediaTitle"), 5),
        changed(QStringLiteral("duration"), -1),
        changed(QStringLiteral("duration"), QStringLiteral("12")),
        changed(QStringLiteral("duration"), qlonglong(1) << 40),
        changed(QStringLiteral("candidateMedias"), QStringLiteral("x")),
        changed(QStringLiteral("candidateSubtitles"), QVariantList{1}),
        withCandidate({{"mediaQuality", -720}, {"mediaFormat", 1}, {"fileSize", 5}}),
        withCandidate({{"mediaQuality", 720}, {"mediaFormat", qlonglong(1) << 33}, {"fileSize", 5}}),
        withCandidate({{"mediaQuality", 720}, {"mediaFormat", 1}, {"fileSize", -5}}),
        withCandidate({{"mediaQuality", 720.5}, {"mediaFormat", 1}, {"fileSize", 5}}),
        withCandidate({{"mediaQuality", 720}, {"fileSize", 5}}),
    };
    for (qsizetype i = 0; i < bad.size(); ++i) {
        // The maps have no names, so the message gives the row's position in the list.
        EXPECT_FALSE(QVMediaSniffingResult::fromVariantMap(bad[i])) << "case " << i;
    }
    EXPECT_TRUE(QVMediaSniffingResult::fromVariantMap(withCandidate(good)));
}

TEST(DrayfenValues, SizeEstimates)
{
    // The estimate is bit rate times duration. For 720 that is 2628 × 1000 / 8 = 328,500 bytes a
    // second, and 65,700,000 bytes for 200 seconds.
    const Drayfen engine;
    // (2500 + 128) kb/s for 200 s.
    EXPECT_EQ(engine.filesizeofResolution(720, 200), int64_t(2628) * 1000 / 8 * 200);
    // A height between two known steps uses the lower one, so 1079 counts as 720. Heights below
    // 240 or above 2160 use the nearest end of the table.
    EXPECT_EQ(engine.filesizeofResolution(1079, 10), engine.filesizeofResolution(720, 10));
    EXPECT_EQ(engine.filesizeofResolution(100, 10), engine.filesizeofResolution(240, 10));
    EXPECT_EQ(engine.filesizeofResolution(4320, 10), engine.filesizeofResolution(2160, 10));
    EXPECT_GT(engine.filesizeofResolution(1080, 10), engine.filesizeofResolution(720, 10));
    EXPECT_EQ(engine.filesizeofResolution(720, 0), 0);
}

// `toolRefusal` answers with the reason for refusing a tool, and empty text means that the tool
// may be run.
TEST(DrayfenValues, ToolsOthersMayChangeAreRefused)
{
    const QString tool = DrayfenTest::fakeTool(QStringLiteral("exit 0"));
    EXPECT_TRUE(DrayfenPaths::toolRefusal(tool).isEmpty());
    EXPECT_TRUE(DrayfenPaths::toolRefusal(QStringLiteral("/usr/bin/yt-dlp")).isEmpty());

    // Write permission for the group alone is enough for a refusal.
    QFile::setPermissions(tool, QFile::permissions(tool) | QFileDevice::WriteGroup);
    EXPECT_TRUE(DrayfenPaths::toolRefusal(tool).contains(QStringLiteral("others may write to it")));

    const QString open = DrayfenTest::folder(QStringLiteral("open"));
    const QString inOpen = open + QStringLiteral("/tool");
    TestHome::writeFile(inOpen, "#!/bin/sh\n");
    // The tool itself is readable and executable by its owner only, so the refusal can come only
    // from the folder, which is opened to others next. Whoever can write to the folder could
    // replace the file.
    QFile::setPermissions(inOpen, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    QFile::setPermissions(open, QFile::permissions(open) | QFileDevice::WriteOther | QFileDevice::ExeOther);
    EXPECT_TRUE(DrayfenPaths::toolRefusal(inOpen).contains(QStringLiteral("others may write to it")));
    // A link into a folder others may write is judged by where it leads.
    const QString link = DrayfenTest::folder(QStringLiteral("links")) + QStringLiteral("/NimbrelCmd");
    // The test leaves the permissions of the link's own folder alone, so the refusal has to come
    // from the link's target.
    QFile::link(inOpen, link);
    EXPECT_FALSE(DrayfenPaths::toolRefusal(link).isEmpty());
    EXPECT_TRUE(DrayfenPaths::toolRefusal(QStringLiteral("/nonexistent/NimbrelCmd"))
                    .contains(QStringLiteral("does not exist")));
}

TEST(DrayfenValues, ResumeDataRoundTripsAndRefusesDamage)
{
    DrayfenTaskInternals internals;
    internals.isDirect = true;
    internals.partialFolder = QStringLiteral("/d/.drayfen-x");
    internals.etag = QStringLiteral("\"e1\"");
    // Each segment is a start, an end and a progress number, and all three must come back
    // unchanged.
    internals.segments = {{0, 100, 40}, {100, 200, 100}};
    internals.fetchAnew = true;
    internals.queuePosition = 3;
    // Cookies stay out of the stored data. Only the fact that there were some is kept, as
    // `hasCookies`, so that a restored task can tell it had them.
    internals.cookies = QStringLiteral("sid=secret");
    const QByteArray data = internals.resumeData(QStringLiteral("List"), QStringLiteral("u-1"), 2);
    EXPECT_FALSE(data.contains("secret"));
    // The result is a pair: the restored internals, and the values that were passed to
    // `resumeData` beside them.
    const auto back = DrayfenTaskInternals::fromResumeData(data);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->first.segments, internals.segments);
    EXPECT_EQ(back->first.isDirect, std::optional<bool>(true));
    EXPECT_TRUE(back->first.hasCookies);
    EXPECT_EQ(back->second.index, 2);
    EXPECT_EQ(back->second.name, QStringLiteral("List"));
    EXPECT_TRUE(back->first.fetchAnew);
    // A file of unknown length is one range open to its end, as the engine writes it.
    DrayfenTaskInternals open;
    // An end of -1 means that the length is unknown. It is the only negative end accepted: -2 is
    // among the damaged rows below.
    open.segments = {{0, -1, 5000}};
    const auto openBack = DrayfenTaskInternals::fromResumeData(open.resumeData({}, {}, 0));
    ASSERT_TRUE(openBack);
    EXPECT_EQ(openBack->first.segments, open.segments);
    EXPECT_FALSE(openBack->first.fetchAnew);
    // Damage means broken or empty JSON, a version other than 1, a value of the wrong type, or
    // impossible numbers, such as progress 20 in a range that ends at 10. One bad value refuses
    // the whole record.
    for (const QByteArray& damaged :
         {QByteArray("{"), QByteArray("{\"version\":2}"), QByteArray(), QByteArray("{\"version\":1,\"etag\":5}"),
          QByteArray("{\"version\":1,\"segments\":[[0,10,20]]}"), QByteArray("{\"version\":1,\"queuePosition\":-1}"),
          QByteArray("{\"version\":1,\"segments\":[[0,-2,0]]}"),
          QByteArray("{\"version\":1,\"segments\":[[0,-1,-3]]}")}) {
        EXPECT_FALSE(DrayfenTaskInternals::fromResumeData(damaged)) << damaged.constData();
    }
}

TEST(DrayfenValues, SecretsAreRedactedAndHandedOverInPrivateFiles)
{
    // One line holds a cookie, an authorization header, a user and password inside a link, the
    // value of a password option, and a bare word.
    const QString line =
        QStringLiteral("Cookie: sid=abc123; Authorization: Bearer xyz https://u:pw@h/ --password hunter22 "
                       "mysecretvalue");
    // Nothing around the bare word marks it as secret, so it can be found only because the caller
    // passes it in the list.
    const QString clean = CoreLog::redact(line, {QStringLiteral("mysecretvalue")});
    for (const char* secret : {"abc123", "xyz", "u:pw", "hunter22", "mysecretvalue"}) {
        EXPECT_FALSE(clean.contains(QLatin1String(secret))) << secret << " in " << qPrintable(clean);
    }
    SecretFile file;
    ASSERT_TRUE(file.write(SecretFile::accountConfigContent(QStringLiteral("me"), QStringLiteral("it's"))));
    // Qt reports the owner's rights and the current user's rights as separate flags, so a file
    // that only its owner may read and write shows all four.
    EXPECT_EQ(QFile::permissions(file.path()),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
    // Inside single quotes a quote cannot be escaped. `it's` therefore closes the quotes, adds an
    // escaped quote and opens them again: `'it'\''s'`.
    EXPECT_EQ(DrayfenTest::readFile(file.path()), QByteArray("--username 'me'\n--password 'it'\\''s'\n"));
    // The path is copied first so that it can still be checked once the file is gone.
    const QString path = file.path();
    file.remove();
    EXPECT_FALSE(QFile::exists(path));
    // A cookie is split at its first `=` only, so `b=x=y` gives the name `b` and the value `x=y`.
    // The leading dot and the first `TRUE` extend the cookie to subdomains, and an expiry of 0
    // makes it a session cookie.
    EXPECT_EQ(SecretFile::cookieFileContent(QStringLiteral("a=1; b=x=y"), QStringLiteral("h.example")),
              QByteArray("# Netscape HTTP Cookie File\n.h.example\tTRUE\t/\tFALSE\t0\ta\t1\n"
                         ".h.example\tTRUE\t/\tFALSE\t0\tb\tx=y\n"));
}

// A free name is found by counting up: with `clip.mp4` and `clip (1).mp4` taken, the next is `clip
// (2).mp4`.
TEST(DrayfenValues, FreeNamesNeverReplaceAFile)
{
    const QString dir = DrayfenTest::folder(QStringLiteral("names"));
    EXPECT_EQ(DrayfenPaths::freeFileName(dir, QStringLiteral("clip"), QStringLiteral("mp4")), dir + "/clip.mp4");
    TestHome::writeFile(dir + "/clip.mp4", "1");
    TestHome::writeFile(dir + "/clip (1).mp4", "2");
    EXPECT_EQ(DrayfenPaths::freeFileName(dir, QStringLiteral("clip"), QStringLiteral("mp4")), dir + "/clip (2).mp4");
    // Slashes and line breaks become underscores and the leading dots are dropped, so a title
    // cannot lead out of the download folder. A title of blanks only falls back to `media`.
    EXPECT_EQ(DrayfenPaths::fileNameFromTitle(QStringLiteral("../a/b\nc")), QStringLiteral("_a_b_c"));
    EXPECT_EQ(DrayfenPaths::fileNameFromTitle(QStringLiteral("  ")), QStringLiteral("media"));
}

// The sentence comes from the first `ERROR:` line, without that prefix. Warnings and later errors
// are ignored, the tool's advice is cut off, and a full stop is added unless the text already ends
// a sentence, as with `Unsupported URL!`.
TEST(DrayfenValues, ToolErrorsReachTheUserAsOneSentenceWithoutTheToolsAdvice)
{
    // The advice is attached after a semicolon in this row and follows as a sentence of its own in
    // others; both forms have to go.
    const QString report =
        QStringLiteral("; please report this issue on  https://example.invalid/issues?q= , filling out "
                       "the appropriate issue template. Confirm you are on the latest version using "
                       " NimbrelCmd -U");
    const struct {
        // Without an `ERROR:` line, as in the traceback row, the last line is used. No lines at
        // all give an empty sentence, not a lone full stop.
        QStringList lines;
        const char* sentence;
    } cases[] = {
        {{QStringLiteral("WARNING: slow"),
          QStringLiteral("ERROR: [generic] Unable to download webpage: HTTP Error 404") + report,
          QStringLiteral("ERROR: a later line")},
         "[generic] Unable to download webpage: HTTP Error 404."},
        {{QStringLiteral("ERROR: Giving up after 10 retries")}, "Giving up after 10 retries."},
        {{QStringLiteral("ERROR: Unsupported URL! Please report this issue on  https://example.invalid")},
         "Unsupported URL!"},
        {{QStringLiteral("ERROR: No video formats found. Make sure you are using the latest version; see  "
                         "https://example.invalid/#update  on how to update.")},
         "No video formats found."},
        {{QStringLiteral("Traceback (most recent call last):"), QStringLiteral("KeyError: 'id'")}, "KeyError: 'id'."},
        {{}, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(YtdlpOutput::errorSentence(c.lines), QString::fromUtf8(c.sentence)) << c.sentence;
    }
}
