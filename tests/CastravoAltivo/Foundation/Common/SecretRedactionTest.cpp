#include "Foundation/Common/SecretRedaction.h"

#include <gtest/gtest.h>

namespace {

TEST(SecretRedaction, RemovesSecretValuesAndKeepsTheRest)
{
    const struct {
        const char* in;
        const char* out;
    } rows[] = {
        {"Cookie: SID=abc; HSID=def", "Cookie: [REDACTED]"},
        {"set-cookie:  a=1; Path=/\nnext line", "set-cookie:  [REDACTED]\nnext line"},
        {"Authorization: Basic dXNlcjpwYXNz", "Authorization: [REDACTED]"},
        {"Proxy-Authorization: Bearer abc.def.ghi", "Proxy-Authorization: [REDACTED]"},
        {"https://x.example.com/v?id=3&password=pw1&access_token=tk9",
         "https://x.example.com/v?id=3&password=[REDACTED]&access_token=[REDACTED]"},
        {"{\"cookies\": \"a=b; c=d\", \"passwd\":'x y', \"title\": \"Clip\"}",
         "{\"cookies\": \"[REDACTED]\", \"passwd\":'[REDACTED]', \"title\": \"Clip\"}"},
        {"<key>Cookie</key>", "<key>Cookie</key>"},
        {"yt-dlp -u me -p s3cret --video-password=v1d url",
         "yt-dlp -u me -p [REDACTED] --video-password=[REDACTED] url"},
        {"--password \"two words\" next", "--password [REDACTED] next"},
        {"sending Bearer eyJhbGciOiJIUzI1NiJ9 now", "sending Bearer [REDACTED] now"},
        {"ftp://user:pa55@host.example.com/file", "ftp://host.example.com/file"},
        {"http://host.example.com:8080/path@x", "http://host.example.com:8080/path@x"},
        {"session_id=42 sessionid: 43", "session_id=[REDACTED] sessionid: [REDACTED]"},
        {"jwt=eyJ0.eyJz.c2ln JSESSIONID=1A2B", "jwt=[REDACTED] JSESSIONID=[REDACTED]"},
        {"download 45% at 2 MB/s, token count 3", "download 45% at 2 MB/s, token count 3"},
        {"", ""},
        // Cookie and authorization values are removed whole, whatever their form.
        {"Cookies: SID=abc; HSID=def", "Cookies: [REDACTED]"},
        {"cookies=SID=abc; HSID=def", "cookies=[REDACTED]"},
        {"params {Cookies = \"SID=abc; HSID=def\";}", "params {Cookies = \"[REDACTED]\";}"},
        {"-QV-GUES-cookies=HSID=def; APISID=xyz", "-QV-GUES-cookies=[REDACTED]"},
        {"-QV-GUES-cookies=HSID=def; APISID=xyz-QV-GUES-url=https://v.example.com/a",
         "-QV-GUES-cookies=[REDACTED]-QV-GUES-url=https://v.example.com/a"},
        {"curl -H 'Cookie: a=b; c=d' https://v.example.com/a", "curl -H 'Cookie: [REDACTED]' https://v.example.com/a"},
        {"Authorization: Digest username=\"me\", response=\"6629fae4\"", "Authorization: [REDACTED]"},
        // Command-line cookies.
        {"--cookie foo=bar", "--cookie [REDACTED]"},
        {"curl --cookie \"a=b; c=d\" https://v.example.com/a", "curl --cookie [REDACTED] https://v.example.com/a"},
        {"curl -b SID=abc; HSID=def https://v.example.com/a", "curl -b [REDACTED] https://v.example.com/a"},
        {"--cookie=SID=abc", "--cookie=[REDACTED]"},
        // Quoted values after unquoted names.
        {"password=\"hunter2\"", "password=\"[REDACTED]\""},
        {"password = 'p w' next", "password = '[REDACTED]' next"},
        {"cookies=\"a=b\" title=Clip", "cookies=\"[REDACTED]\" title=Clip"},
        {"password=\"unclosed\nnext", "password=\"[REDACTED]\"\nnext"},
        // Header names that end in -token, -key or -secret.
        {"X-Auth-Token: tk-123\nX-Goog-Api-Key: AIzaSy0\nX-Client-Secret: s3",
         "X-Auth-Token: [REDACTED]\nX-Goog-Api-Key: [REDACTED]\nX-Client-Secret: [REDACTED]"},
        {"X-Request-Id: 7", "X-Request-Id: 7"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(SecretRedaction::redact(QString::fromUtf8(row.in)).toStdString(), row.out) << row.in;
    }
}

TEST(SecretRedaction, IsStableWhenAppliedTwice)
{
    for (const char* text :
         {"Cookie: a=1\npassword=x https://u:p@h.example.com/", "params {Cookies = \"SID=abc\";}",
          "-QV-GUES-cookies=a=b-QV-GUES-x", "curl -H 'Cookie: a=b' --cookie \"c=d\" -b e=f; g=h", "password='x'"}) {
        const QString once = SecretRedaction::redact(QString::fromUtf8(text));
        EXPECT_EQ(SecretRedaction::redact(once), once) << text;
    }
}

// Web addresses as the link lookup and the link labels log them.
TEST(SecretRedaction, AddressesLoseUserInformationAndSecretQueryValues)
{
    const struct {
        const char* in;
        const char* out;
    } rows[] = {
        {"https://me:hunter2@example.com/a?b=1", "https://example.com/a?b=1"},
        {"https://me@example.com:8443/", "https://example.com:8443/"},
        {"302  https://cdn.example.com/v.mp4?X-Amz-Signature=abc123&X-Amz-Credential=AKIA%2F1&expires=60",
         "302  https://cdn.example.com/v.mp4?X-Amz-Signature=[REDACTED]&X-Amz-Credential=[REDACTED]&expires=60"},
        {"https://example.com/watch?v=dQw4&sig=ff00&key=AIza&auth=x&session=s1&sessionid=s2",
         "https://example.com/watch?v=dQw4&sig=[REDACTED]&key=[REDACTED]&auth=[REDACTED]&session=[REDACTED]&"
         "sessionid=[REDACTED]"},
        {"https://example.com/cb#access_token=tok&state=3", "https://example.com/cb#access_token=[REDACTED]&state=3"},
        {"https://example.com/p?api%5Fkey=1;signature=2",
         "https://example.com/p?api%5Fkey=[REDACTED];signature=[REDACTED]"},
        {"https://example.com/p?token=&page=2", "https://example.com/p?token=&page=2"},
        {"open https://example.com/plain/path now", "open https://example.com/plain/path now"},
        {"http://host.example.com:8080/path@x?q=a@b", "http://host.example.com:8080/path@x?q=a@b"},
        {"two: http://a:b@one.example.com/ and https://two.example.com/?password=p",
         "two: http://one.example.com/ and https://two.example.com/?password=[REDACTED]"},
        // Signed-in and signed addresses: a token as "jwt", a session as a path parameter, a
        // signed policy; other path parameters stay.
        {"https://example.com/v.m3u8?jwt=eyJ0.eyJz.c2ln&q=1", "https://example.com/v.m3u8?jwt=[REDACTED]&q=1"},
        {"https://example.com/app/watch;jsessionid=1A2B3C?v=7",
         "https://example.com/app/watch;jsessionid=[REDACTED]?v=7"},
        {"https://example.com/a;type=i;JSESSIONID=9/b.mp4", "https://example.com/a;type=i;JSESSIONID=[REDACTED]/b.mp4"},
        {"https://d1.example.net/v.mp4?Policy=eyJTdGF0ZW1lbnQi&Signature=abc~&Key-Pair-Id=K2",
         "https://d1.example.net/v.mp4?Policy=[REDACTED]&Signature=[REDACTED]&Key-Pair-Id=[REDACTED]"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(SecretRedaction::redact(QString::fromUtf8(row.in)).toStdString(), row.out) << row.in;
        EXPECT_EQ(SecretRedaction::redact(QString::fromUtf8(row.out)).toStdString(), row.out) << "twice: " << row.in;
    }
}

} // namespace
