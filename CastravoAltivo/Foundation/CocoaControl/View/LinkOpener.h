#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

// The one gate through which labels and link fields open addresses with the desktop's URL
// opener. Only web and mail links pass: a label's text or a link attribute is outside input, and
// a "file:", custom-scheme or script link must never be run from a click. GUI thread.
class LinkOpener {
public:
    static const QStringList& allowedSchemes(); // "http", "https", "mailto"

    static bool isOpenableURL(const QUrl& url);
    // Opens the address when it passes; false (logged) otherwise or when the desktop refuses.
    static bool openURL(const QUrl& url);
    // A link text: a full address, or a bare web address such as "www.example.com" (taken as
    // http). Anything else is refused.
    static bool openURLString(const QString& text);
    static QUrl urlFromString(const QString& text);
};
