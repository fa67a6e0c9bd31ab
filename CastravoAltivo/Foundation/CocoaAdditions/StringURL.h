#pragma once

#include <QString>

// URL helpers on texts. Stateless; any thread. A null QString stands for a missing argument
// where the answer depends on it (`urlCompare`).
namespace StringURL {

// Percent-escapes the UTF-8 form, leaving only letters, digits and "-._~" as they are: every one
// of "!*'();:@&=+$,/?%#[]" is escaped too, so the result is safe as one query value.
QString encodeURI(const QString& text);

// Every "+" becomes a blank, then percent escapes are decoded as UTF-8. A "%" that does not start
// a two-digit escape stays as it is.
QString decodeURL(const QString& text);

// Percent-escapes, as UTF-8, what may not appear in a URL: blanks, controls, non-ASCII and
// "\"<>\\^`{|}". Reserved characters (":/?#[]@!$&'()*+,;=") stay, and so does a "%" that already
// starts a two-digit escape, so an escaped link is not escaped twice.
QString UTF8URL(const QString& text);

// How a download link begins, case ignored: "http://" or "https://", "www." (a bare host), or
// neither. The link intake and the URL scheme share this test; each adds its own length rules.
enum class LinkPrefix { None, WebScheme, Www };
LinkPrefix linkPrefix(const QString& text);
// What the link dialogs accept as a link: at least 9 characters and one of the beginnings above.
bool looksLikeDownloadLink(const QString& text);

// YES for a text starting with a known scheme (case and surrounding blanks ignored), else whether
// its last "."-separated part is one of the known top-level names or page extensions (case
// sensitive: "example.COM" is not valid, nor is a host followed by a path).
bool isValidURL(const QString& text);

// The text as a web address: "http://<text>/" unless it has an http, https or file scheme, a
// trailing "/", and "://www." in place of every "://" unless it already has "://www.".
QString httpURL(const QString& text);

// The word that names the site: the second-to-last "."-separated label after a leading
// "http://" or "https://" ("www.example.com" gives "example"); a text without "." is returned whole.
QString urlTitle(const QString& text);

// Scheme (lower case) and host (in the caller's case) without the path. Without a known scheme
// the whole text is lower-cased first.
QString urlDomain(const QString& text);

// Removes a leading "http://", or else a leading "https://" (exact case).
QString removeHttpPrefix(const QString& text);

// NO for a missing `other`; else equality after httpURL, removeHttpPrefix and lower-casing both.
bool urlCompare(const QString& text, const QString& other);

// Whether the address is a bare host (with or without one trailing "/") after removeHttpPrefix.
bool isFirstDomain(const QString& text);

// Each of the characters % : ; , ' ( ) * ! ~ + / = ? & " _ becomes a blank.
QString stringByReplaceSymbolsWithSpace(const QString& text);

// Camel case to words: the text is cut before every upper-case letter after the first character,
// each piece trimmed, the pieces joined with single blanks ("helloWorldFoo" gives
// "hello World Foo", "HTMLParser" gives "H T M L Parser"). A text without any upper-case letter is
// returned unchanged.
QString stringSeparatedByUpperCharacter(const QString& text);

} // namespace StringURL
