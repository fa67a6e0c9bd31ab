#include "Foundation/CocoaControl/View/LinkOpener.h"

#include "Basterra/IM_Logger.h"

#include <QDesktopServices>

const QStringList& LinkOpener::allowedSchemes()
{
    static const QStringList schemes{QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("mailto")};
    return schemes;
}

bool LinkOpener::isOpenableURL(const QUrl& url)
{
    if (!url.isValid() || !allowedSchemes().contains(url.scheme().toLower())) {
        return false;
    }
    // A web link needs a host to go to; a mail link needs an address.
    return url.scheme().compare(QLatin1String("mailto"), Qt::CaseInsensitive) == 0 ? !url.path().isEmpty()
                                                                                   : !url.host().isEmpty();
}

QUrl LinkOpener::urlFromString(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        return {};
    }
    QUrl url(trimmed, QUrl::TolerantMode);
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
    if (!isOpenableURL(url)) {
        IM_Logger::share().logError("A link with a scheme other than http, https or mailto was not opened: %s",
                                    qUtf8Printable(url.toDisplayString()));
        return false;
    }
    if (!QDesktopServices::openUrl(url)) {
        IM_Logger::share().logError("The desktop could not open %s", qUtf8Printable(url.toDisplayString()));
        return false;
    }
    return true;
}

bool LinkOpener::openURLString(const QString& text)
{
    const QUrl url = urlFromString(text);
    if (url.isEmpty()) {
        IM_Logger::share().logDebug("openURL urlStr is nil.");
        return false;
    }
    return openURL(url);
}
