// The catalogue searcher against a server on 127.0.0.1.

#include "LoopbackHttpServer.h"

#include "Platform/UserDefaults.h"
#include "Tagravel/AudioMediaMetaData.h"
#include "Tagravel/MediaMetaSearcher.h"
#include "Tagravel/TagravelConstants.h"
#include "Tagravel/VideoMediaMetaData.h"

#include <QUrlQuery>

#include <gtest/gtest.h>

#include <future>

namespace {

using Records = QList<std::shared_ptr<MediaMetaData>>;

// Searches must leave the GUI thread.
template <class Search> Records offGuiThread(Search search)
{
    // The async policy forces a new thread. Without it the library may defer the call and run it
    // inside get(), on the thread that the searches have to leave. get() blocks until the records
    // are there.
    return std::async(std::launch::async, search).get();
}

// Takes the second word of the request line and parses what follows the question mark: "GET
// /search?kind=tv HTTP/1.1" gives kind=tv. Without a question mark indexOf returns -1, so the
// whole target is parsed as the query.
QUrlQuery queryOf(const QByteArray& request)
{
    const QByteArray target = request.split(' ').value(1);
    return QUrlQuery(QString::fromLatin1(target.mid(target.indexOf('?') + 1)));
}

// One answer mixes the cases a reader has to stand: numbers given as strings, a key with no
// meaning, an element that is a bare number, and a second record whose pictures are a file URL and
// a local path.
const QByteArray kVideoAnswer = R"([
    {"title": "Pilot", "tvname": "The Show", "releaseDate": "2010-05-12", "actors": ["Ann", "Bob"],
     "season": "2", "episode": "5", "hdVideo": 1, "banner": "https://pictures.example/a.jpg",
     "contentRating": "us-tv|TV-14|500|", "unknown": 3},
    7,
    {"title": "Second", "banner": "file:///etc/passwd", "artworkPath": "/etc/passwd"}
])";
const QByteArray kAudioAnswer = R"([{"title": "Song", "artist": "Singer", "year": 2001, "trackNumber": 3,
    "artworkUrl": "ftp://pictures.example/b.jpg", "rating": "4"}])";

} // namespace

TEST(MediaMetaSearcher, NoAddressGivesNoSearcher)
{
    // This holds only while no address is stored in the defaults, so it has to come before the
    // line that sets one. The second check makes no search, so nothing needs to listen at that
    // address.
    EXPECT_EQ(MediaMetaSearcher::sharedSearcher(), nullptr);
    UserDefaults::standard().setObject(QStringLiteral("http://127.0.0.1:9/search"), kMetaDataCatalogueURLKey);
    EXPECT_NE(MediaMetaSearcher::sharedSearcher(), nullptr);
}

TEST(MediaMetaSearcher, SearchesEachKindAndKeepsOnlyWebPictures)
{
    // Every kind but music gets the video answer. The TV, film and music video searches therefore
    // parse the same bytes, and differences between their records come from the search that was
    // called.
    LoopbackHttpServer server([](const QByteArray& request) {
        const QString kind = queryOf(request).queryItemValue(QStringLiteral("kind"));
        return LoopbackHttpServer::Response{200, kind == QLatin1String("music") ? kAudioAnswer : kVideoAnswer};
    });
    ASSERT_NE(server.port(), 0);
    UserDefaults::standard().setObject(QString::fromLatin1(server.address()), kMetaDataCatalogueURLKey);
    UserDefaults::standard().setObject(QStringLiteral("secret-key"), kMetaDataCatalogueKeyKey);
    MediaMetaSearcher* searcher = MediaMetaSearcher::sharedSearcher();
    ASSERT_NE(searcher, nullptr);
    searcher->setLanguage(QStringLiteral("fr"));

    // The ampersand in the keyword must be escaped in the address. Sent as it is, it would end the
    // parameter and the server would see "The Show " alone.
    const Records tv = offGuiThread([&] {
        return searcher->searchTVSeriesWithKeyword(QStringLiteral("The Show & Co"), QStringLiteral("2"), QStringLiteral("5"));
    });
    ASSERT_EQ(tv.size(), 2); // the element that is no object is skipped
    // The list holds base class pointers. The cast proves that a video record was built and gives
    // access to fields the base may not have.
    const auto* pilot = dynamic_cast<VideoMediaMetaData*>(tv.at(0).get());
    ASSERT_NE(pilot, nullptr);
    // The answer carries no media type, so it is set by the kind of search: 10 for TV here, then 9
    // for films, 6 for music videos and 1 for music further down.
    EXPECT_EQ(pilot->mediaType(), 10);
    EXPECT_EQ(pilot->fileType(), 2);
    EXPECT_EQ(pilot->tvname(), QStringLiteral("The Show"));
    EXPECT_EQ(pilot->actors(), (QStringList{QStringLiteral("Ann"), QStringLiteral("Bob")}));
    EXPECT_EQ(pilot->hdVideo(), 1);
    EXPECT_EQ(pilot->banner(), QStringLiteral("https://pictures.example/a.jpg"));
    // Asking hasProperty, not the getter, tells a picture that was dropped from one that was
    // stored as an empty string.
    EXPECT_FALSE(tv.at(1)->hasProperty(QStringLiteral("banner")));
    EXPECT_FALSE(tv.at(1)->hasProperty(QStringLiteral("artworkPath")));

    const QUrlQuery query = queryOf(server.requests().at(0));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("kind")), QStringLiteral("tv"));
    // FullyDecoded is needed because the default form keeps an escaped ampersand as %26, and the
    // comparison would then fail.
    EXPECT_EQ(query.queryItemValue(QStringLiteral("keyword"), QUrl::FullyDecoded), QStringLiteral("The Show & Co"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("language")), QStringLiteral("fr"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("season")), QStringLiteral("2"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("episode")), QStringLiteral("5"));
    EXPECT_TRUE(server.requests().at(0).contains("X-Catalogue-Key: secret-key"));

    const Records movies = offGuiThread([&] { return searcher->searchMoviesWithKeyword(QStringLiteral("Film")); });
    ASSERT_EQ(movies.size(), 2);
    EXPECT_EQ(movies.at(0)->mediaType(), 9);
    // The TV search ran first on the same searcher, so this also shows that its season does not
    // leak into the next request. Requests are kept in order of arrival: 0 is the TV search and 1
    // the film search.
    EXPECT_FALSE(queryOf(server.requests().at(1)).hasQueryItem(QStringLiteral("season")));
    const Records clips = offGuiThread([&] { return searcher->searchMusicVideoWithKeyword(QStringLiteral("Clip")); });
    ASSERT_EQ(clips.size(), 2);
    EXPECT_EQ(clips.at(0)->mediaType(), 6);

    const Records music = offGuiThread([&] { return searcher->searchMusicWithKeyword(QStringLiteral("Song")); });
    ASSERT_EQ(music.size(), 1);
    const auto* song = dynamic_cast<AudioMediaMetaData*>(music.at(0).get());
    ASSERT_NE(song, nullptr);
    EXPECT_EQ(song->mediaType(), 1);
    EXPECT_EQ(song->artist(), QStringLiteral("Singer"));
    EXPECT_EQ(song->year(), 2001);
    EXPECT_EQ(song->trackNumber(), 3);
    EXPECT_FALSE(song->hasProperty(QStringLiteral("artworkUrl"))); // ftp is no web address here
}

TEST(MediaMetaSearcher, BadAnswersAndGuiThreadCallsGiveNothing)
{
    struct Case {
        const char* name;
        LoopbackHttpServer::Response response;
    };
    // The bodies are JSON cut off in the middle, an object where a list is expected, a list padded
    // with 3 << 20 = 3,145,728 spaces, and a well-formed list sent with status 500.
    const QList<Case> cases{
        {"malformed", {200, "[{\"title\": "}},
        {"not a list", {200, "{\"title\": \"x\"}"}},
        {"oversized", {200, "[" + QByteArray(3 << 20, ' ') + "]"}},
        {"status", {500, "[]"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The server lives for one pass of the loop and its handler holds the case by reference,
        // so both last until the search has returned. The stored address is replaced in each pass
        // to point at the current server.
        LoopbackHttpServer server([&](const QByteArray&) { return c.response; });
        UserDefaults::standard().setObject(QString::fromLatin1(server.address()), kMetaDataCatalogueURLKey);
        MediaMetaSearcher* searcher = MediaMetaSearcher::sharedSearcher();
        ASSERT_NE(searcher, nullptr);
        EXPECT_TRUE(offGuiThread([&] { return searcher->searchMoviesWithKeyword(QStringLiteral("x")); }).isEmpty());
    }
    // This server would give a good answer, so an empty result can only come from the call being
    // refused on the test's own thread. The empty request list shows that the refusal comes before
    // anything is sent.
    LoopbackHttpServer server([](const QByteArray&) { return LoopbackHttpServer::Response{200, kVideoAnswer}; });
    UserDefaults::standard().setObject(QString::fromLatin1(server.address()), kMetaDataCatalogueURLKey);
    EXPECT_TRUE(MediaMetaSearcher::sharedSearcher()->searchMoviesWithKeyword(QStringLiteral("x")).isEmpty());
    EXPECT_TRUE(server.requests().isEmpty());
}
