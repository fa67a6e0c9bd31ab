// The download page's link intake: the paste button and its menu, the batch and paste dialogs,
// dropped links, the duplicate question.
#include "BasicModule/DataCollection/ZTDataColleciton.h"
#include "BasicModule/MessageBox/MGMessageBox.h"
#include "Basterra/IM_Logger.h"
#include "Drayfen/DrayfenConstants.h"
#include "Foundation/CocoaAdditions/StringURL.h"
#include "Foundation/CocoaControl/Control/MGPopupButton.h"
#include "Foundation/Common/SecretRedaction.h"
#include "MainModule/Download/BatchURLWndCtrl.h"
#include "MainModule/Download/DownloadViewCtrl.h"
#include "MainModule/Download/Downloading/DownloadingViewCtr.h"
#include "MainModule/Download/PasteURLWndCtrl.h"
#include "MainModule/ToolBox/CMMenu+AddItem.h"
#include "Menvoy/CMMenu.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QRegularExpression>
#include <QUrl>

namespace {

QString localized(const char* text)
{
    return QCoreApplication::translate("Localizable", text);
}

// Blanks (not line breaks) off both ends.
QString trimmedOfBlanks(const QString& text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    const auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (start < end && blank(text.at(start))) {
        ++start;
    }
    while (end > start && blank(text.at(end - 1))) {
        --end;
    }
    return text.mid(start, end - start);
}

// Only MP3 adds an entry; other types get an empty map.
QVariantMap paramsForType(int32_t type)
{
    return type == DownloadViewCtrl::kDownloadTypeMP3
               ? QVariantMap{{DrayfenConstants::kParamContents, DrayfenConstants::kContentAudio}}
               : QVariantMap();
}

} // namespace

void DownloadViewCtrl::pasteUrl()
{
    batchDownload();
}

// Shares m_pasteUrlTime with downloadMP3, so a second call to either within kPasteGuardMs is
// dropped. A dropped call does not renew the stamp, and a clock that has gone back lets the call
// through.
void DownloadViewCtrl::batchDownload()
{
    const uint64_t now = m_clock();
    if (m_pasteUrlTime && now >= *m_pasteUrlTime && now - *m_pasteUrlTime < kPasteGuardMs) {
        return;
    }
    m_pasteUrlTime = now;
    batchDownloadWithType(kDownloadTypeVideo);
}

void DownloadViewCtrl::downloadMP3()
{
    const uint64_t now = m_clock();
    if (m_pasteUrlTime && now >= *m_pasteUrlTime && now - *m_pasteUrlTime < kPasteGuardMs) {
        return;
    }
    m_pasteUrlTime = now;
    batchDownloadWithType(kDownloadTypeMP3);
}

QString DownloadViewCtrl::formatMutiURL(const QString& text)
{
    const QString line = text.section(QLatin1Char('\n'), 0, 0);
    switch (StringURL::linkPrefix(line)) {
    case StringURL::LinkPrefix::WebScheme:
        return line;
    case StringURL::LinkPrefix::Www:
        // Seven characters are too few to be told from "https://".
        return line.size() >= 8 ? QStringLiteral("http://") + line : QString();
    case StringURL::LinkPrefix::None:
        break;
    }
    return {};
}

QStringList DownloadViewCtrl::separatedValidURLs(const QString& text)
{
    static const QRegularExpression lineBreak(QStringLiteral("[\\r\\n\\x{2028}\\x{2029}]"));
    QStringList links;
    for (const QString& line : text.split(lineBreak)) {
        const QString link = formatMutiURL(line);
        if (link.size() >= 9) {
            links << trimmedOfBlanks(link);
        }
    }
    return links;
}

// True means the user declines. Answers 1 and 4 both count as declining; any other answer lets the
// download go ahead.
bool DownloadViewCtrl::askDoNotDownloadAgain()
{
    const int answer = MGMessageBox::questionTitleDefaultButton(
        localized("Are you sure you want to download it again? We detected that the video/audio has been downloaded."),
        QString(), localized("Do not download"), localized("Download again"), QImage(), windowFrame());
    return answer == 1 || answer == 4;
}

// MP3 tasks go without the options dialog, whatever the caller asks for.
void DownloadViewCtrl::handOver(const QString& link, int32_t type, bool isShowOptions, bool isNOPlaylist)
{
    m_downloading->addMediaDownloadTask(link, paramsForType(type), type == kDownloadTypeMP3 ? false : isShowOptions,
                                        isNOPlaylist);
}

// A single link on the clipboard is started at once; with none or several, the batch dialog opens
// and its text decides.
void DownloadViewCtrl::batchDownloadWithType(int32_t type)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    const QString pasted = trimmedOfBlanks(clipboard->text());
    const QStringList links = separatedValidURLs(pasted);
    if (links.size() == 1) {
        const QString& link = links.first();
        if (isHasDownload(link, type) && askDoNotDownloadAgain()) {
            // Declining shows the existing item instead and leaves the clipboard as it was.
            seleteDownloadItemByUrl(link);
            return;
        }
        changeToDownloadingView();
        handOver(link, type, true, false);
        clipboard->clear();
        return;
    }

    BatchURLWndCtrl dialog;
    // One link has been dealt with above, so this fills the dialog only when the clipboard holds
    // two or more.
    if (!links.isEmpty()) {
        dialog.setBatchURLText(pasted);
    }
    if (dialog.showModal() != 1) {
        return;
    }
    const QString text = dialog.batchURLText();
    QStringList urls = separatedValidURLs(text);
    if (text == pasted) {
        clipboard->clear();
    }
    // One link may be a playlist and gets the options dialog; several are single videos.
    const bool isShowOptions = urls.size() < 2;
    const bool isNOPlaylist = urls.size() >= 2;
    QStringList known;
    for (const QString& url : std::as_const(urls)) {
        if (isHasDownload(url, type)) {
            known << url;
        }
    }
    // One question covers the whole batch. Declining drops every known link, while the new ones
    // are still downloaded.
    if (!known.isEmpty() && askDoNotDownloadAgain()) {
        urls.removeIf([&known](const QString& url) { return known.contains(url); });
    }
    for (const QString& url : std::as_const(urls)) {
        handOver(url, type, isShowOptions, isNOPlaylist);
    }
}

// Unlike batchDownloadWithType, this asks no duplicate question and handles one link. The dialog
// opens only when the clipboard's first line gives no valid link.
void DownloadViewCtrl::downloadWithType(int32_t type)
{
    changeToDownloadingView();
    // Escaping comes before the strict QUrl check, which would reject characters such as raw
    // spaces.
    const auto escaped = [](const QString& text) { return StringURL::UTF8URL(formatMutiURL(text)); };
    QString link = escaped(QGuiApplication::clipboard()->text().trimmed());
    if (link.size() < 9 || !QUrl(link, QUrl::StrictMode).isValid()) {
        PasteURLWndCtrl dialog;
        if (dialog.showModal() != 1) {
            return;
        }
        link = escaped(dialog.getURL());
        if (link.isEmpty()) {
            IM_Logger::share().logError("downloadWithType: the pasted text is no link");
            return;
        }
    }
    if (type == kDownloadTypeMP3) {
        m_downloading->addMediaDownloadTask(link, paramsForType(type));
    } else {
        m_downloading->addMediaDownloadTask(link, {}, true);
    }
}

// A link known to the downloading list counts for either type. A finished file counts for video
// whatever its suffix, but for MP3 only if it is an mp3: with clip.mp4 finished, asking for MP3
// gives false.
bool DownloadViewCtrl::isHasDownload(const QString& link, int32_t type) const
{
    if (m_downloading->isHasDownloaded(link)) {
        return true;
    }
    const QString path = finishedFileOfUrl(link);
    if (path.isEmpty()) {
        return false;
    }
    return type == kDownloadTypeVideo || QFileInfo(path).suffix().toLower() == QLatin1String("mp3");
}

void DownloadViewCtrl::seleteDownloadItemByUrl(const QString& link)
{
    // The downloading list is tried first, and the view switches only if the item is found there;
    // otherwise the finished list is searched.
    if (m_downloading->seleteDownloadItemByUrl(link)) {
        changeToDownloadingView();
        return;
    }
    selectFinishedItemByUrl(link);
}

void DownloadViewCtrl::clickPopupButton()
{
    // Held in a member so that the menu outlives this call.
    m_pasteListMenu = std::make_shared<CMMenu>();
    const auto add = [this](const char* title, void (DownloadViewCtrl::*action)()) {
        CMMenuAddItem::addActionItem(*m_pasteListMenu, localized(title), this, [this, action] { (this->*action)(); });
    };
    add("Download Video", &DownloadViewCtrl::batchDownload);
    add("Download MP3", &DownloadViewCtrl::downloadMP3);
    add("Batch Download", &DownloadViewCtrl::batchDownload);
    QWidget* parent = m_psateUrlBtn->parentWidget();
    // geometry() is in the parent's coordinates, so the parent is passed along with the point.
    m_pasteListMenu->popUpContextMenuAtLocation(QPointF(m_psateUrlBtn->geometry().bottomLeft()), parent);
    m_psateUrlBtn->update();
}

void DownloadViewCtrl::dragURLtoApp(const QVariant& object)
{
    QString text;
    // QUrl is tested before the string case because a QUrl variant can convert to a string as
    // well. Of several dropped URLs, only the first is used.
    if (object.typeId() == QMetaType::QUrl) {
        text = object.toUrl().toString();
    } else if (auto* data = qobject_cast<QMimeData*>(object.value<QObject*>())) {
        text = data->hasUrls() && !data->urls().isEmpty() ? data->urls().first().toString() : data->text();
    } else if (object.canConvert<QString>()) {
        text = object.toString();
    }
    const QString link = formatMutiURL(text);
    // The same limit as in separatedValidURLs, at least 9 characters. Only accepted drops are
    // counted in the statistics.
    if (link.size() > 8) {
        m_downloading->addMediaDownloadTask(link, {});
        ZTDataColleciton::share().commIncreaseDataCollect(QStringLiteral("Id_Download"),
                                                          QStringLiteral("Id_Download_Drag"));
    } else {
        IM_Logger::share().logError("dragURLtoApp dragUrl is not valid.");
    }
}
