/*
 * Turns link text into a URL and hands it to the common opener. Parsing only settles the form of
 * the address; whether its scheme may be opened is decided later, in CommonFunUI::openURL.
 */
#include "Foundation/CocoaControl/View/LinkOpener.h"

#include "Foundation/Common/CommonFunUI.h"

#include "Basterra/IM_Logger.h"

QUrl LinkOpener::urlFromString(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        return {};
    }
    QUrl url(trimmed, QUrl::TolerantMode);
    // Text that already parses with a scheme is kept as it is; only text without one gets the http
    // prefix.
    if (url.scheme().isEmpty()) {
        // Bare addresses only; paths and other forms are not links.
        if (trimmed.startsWith(QLatin1Char('/')) || trimmed.startsWith(QLatin1Char('.')) ||
            trimmed.startsWith(QLatin1Char('~'))) {
            return {};
        }
        url = QUrl(QStringLiteral("http://") + trimmed, QUrl::TolerantMode);
    }
    return url;
}

bool LinkOpener::openURL(const QUrl& url)
{
    return CommonFunUI::openURL(url);
}

bool LinkOpener::openURLString(const QString& text)
{
    const QUrl url = urlFromString(text);
    // Reached for blank text and for path-like text such as "~/notes", both of which urlFromString
    // turns into an empty URL.
    if (url.isEmpty()) {
        IM_Logger::share().logDebug("openURL urlStr is nil.");
        return false;
    }
    return openURL(url);
}
