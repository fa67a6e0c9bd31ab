// The finished list's filter: the page's search field, trimmed, rebuilds the rows at each change.
#include "Foundation/CocoaControl/Cell/SearchField.h"
#include "MainModule/Download/Downloaded/DownloadedViewCtrl.h"

void DownloadedViewCtrl::setSearchFeild(SearchField* field)
{
    if (m_searchFeild) {
        disconnect(m_searchFeild, nullptr, this, nullptr);
    }
    m_searchFeild = field;
    if (field) {
        connect(field, &SearchField::searchTextChanged, this, [this] { refreshDownloadedTableView(); });
    }
}

QString DownloadedViewCtrl::getSearchStr() const
{
    if (!m_searchFeild) {
        return QString();
    }
    // Blanks and tabs only; the text is then matched literally (MediaListFiles::fileNameMatches).
    QString text = m_searchFeild->stringValue();
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && (text.at(begin) == u' ' || text.at(begin) == u'\t')) {
        ++begin;
    }
    while (end > begin && (text.at(end - 1) == u' ' || text.at(end - 1) == u'\t')) {
        --end;
    }
    return end > begin ? text.mid(begin, end - begin) : QString();
}
