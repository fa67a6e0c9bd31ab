#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

// How labels and link fields open what they show, through CommonFunUI::openURL, the one gate
// that lets only web and mail links pass. GUI thread.
class LinkOpener {
public:
    // Opens the address when it passes; false (logged) otherwise or when the desktop refuses.
    static bool openURL(const QUrl& url);
    // A link text: a full address, or a bare web address such as "www.example.com" (taken as
    // http). Anything else is refused.
    static bool openURLString(const QString& text);
    static QUrl urlFromString(const QString& text);
};
