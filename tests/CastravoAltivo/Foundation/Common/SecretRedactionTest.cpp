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
        {"ftp://user:pa55@host.example.com/file", "ftp://user:[REDACTED]@host.example.com/file"},
        {"http://host.example.com:8080/path@x", "http://host.example.com:8080/path@x"},
        {"session_id=42 sessionid: 43", "session_id=[REDACTED] sessionid: [REDACTED]"},
        {"download 45% at 2 MB/s, token count 3", "download 45% at 2 MB/s, token count 3"},
        {"", ""},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(SecretRedaction::redact(QString::fromUtf8(row.in)), QString::fromUtf8(row.out)) << row.in;
    }
}

TEST(SecretRedaction, IsStableWhenAppliedTwice)
{
    const QString once = SecretRedaction::redact(QStringLiteral("Cookie: a=1\npassword=x https://u:p@h.example.com/"));
    EXPECT_EQ(SecretRedaction::redact(once), once);
}

} // namespace
