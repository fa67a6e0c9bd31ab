/*
 * Builds a link as one format over the whole text, in the anchor form that linkRuns looks for.
 */
#include "Foundation/CocoaAdditions/AttributedString.h"

AttributedString AttributedString::hyperlinkFromString(const QString& text, const QUrl& url)
{
    QTextCharFormat link;
    link.setAnchor(true);
    link.setAnchorHref(url.toString(QUrl::FullyEncoded));
    link.setForeground(kSystemBlueColor);
    link.setFontUnderline(true);
    return AttributedString(text, link);
}
