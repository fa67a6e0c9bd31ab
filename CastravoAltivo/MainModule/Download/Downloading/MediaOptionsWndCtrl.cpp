/*
 * Runs one modal dialog in which the user picks what to download from a video page. loadWindow
 * builds the widgets, reads any cached analysis and queues a sniffing task with this object as
 * observer. The task's completion or failure goes through loadMediaFinish, which hops to the main
 * queue and either fills the tables through showResult or closes the dialog with -1. Two row
 * indexes hold the choice, and the tables are redrawn from them after each click. Every way out
 * passes through closeWindowWithCode, whose first call fixes the answer; the getters keep working
 * afterwards because the widgets live until the destructor.
 */
#include "MainModule/Download/Downloading/MediaOptionsWndCtrl.h"

#include "BasicModule/Preferences/PreferencesConstants.h"
#include "Basterra/BasterraHelpers.h"
#include "Basterra/IM_Logger.h"
#include "Drayfen/Drayfen.h"
#include "Drayfen/QVMediaDownloadTask.h"
#include "Drayfen/QVMediaDownloadTaskDispatcher.h"
#include "Foundation/CocoaAdditions/WindowCommon.h"
#include "Foundation/CocoaControl/Control/MGCheckButton.h"
#include "Foundation/CocoaControl/Control/MGHoverButton.h"
#include "Foundation/CocoaControl/Control/MGPullDownButton.h"
#include "Foundation/CocoaControl/Control/SpinnerIndicator.h"
#include "Foundation/CocoaControl/Window/ModalRunDialog.h"
#include "Foundation/Common/CommonFunUI.h"
#include "Foundation/GlobalDefine/GlobalFunction.h"
#include "Foundation/ThemeKit/ThemeColor.h"
#include "Foundation/UIManager/UIManager.h"
#include "Menvoy/CMMenu.h"
#include "Menvoy/CMMenuItem.h"
#include "Platform/MainQueue.h"
#include "Platform/PropertyList.h"
#include "Platform/UserDefaults.h"
#include "Pocketrin/Utils.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QMutex>
#include <QMutexLocker>
#include <QTableWidget>

#include <algorithm>
#include <cstdlib>

namespace {

QString localized(const char* text)
{
    return QCoreApplication::translate("Localizable", text);
}

const QString kVideoInfosFileName = QStringLiteral("VideoInfos.plist");
const QString kIsCacheSnifferVideoInfo = QStringLiteral("IsCacheSnifferVideoInfo");
const QString kSubtitleDefaultLanguage = QStringLiteral("SubtitleDefaultLanguage");

// The local static is built on first use, which C++ makes thread-safe, so readMediaInfo and
// saveMediaInfo share one lock without depending on the start-up order of globals.
QMutex& videoInfosLock()
{
    static QMutex lock;
    return lock;
}

constexpr int kWidth = 560;
constexpr int kHeight = 520;

// Plain text format matters because the title label shows text taken from a web page; with Qt's
// automatic detection, a title containing tags would be rendered as markup.
QLabel* label(QWidget* parent, const QRect& frame, const QString& text = {})
{
    auto* out = new QLabel(text, parent);
    out->setTextFormat(Qt::PlainText);
    out->setGeometry(frame);
    return out;
}

void colour(QWidget* widget, const ThemeColor& theme)
{
    QPalette colours = widget->palette();
    colours.setColor(QPalette::WindowText, theme.color());
    colours.setColor(QPalette::Text, theme.color());
    widget->setPalette(colours);
}

// The first three columns take 40 + 120 + 140 = 300 pixels and the last one stretches over what is
// left, so a fourth column needs no width of its own. Selection works on whole rows, one at a
// time, to match the single choice that the indexes record.
QTableWidget* table(QWidget* parent, const QRect& frame, int columns)
{
    auto* out = new QTableWidget(0, columns, parent);
    out->setGeometry(frame);
    out->horizontalHeader()->hide();
    out->verticalHeader()->hide();
    out->setSelectionBehavior(QAbstractItemView::SelectRows);
    out->setSelectionMode(QAbstractItemView::SingleSelection);
    out->setEditTriggers(QAbstractItemView::NoEditTriggers);
    out->setShowGrid(false);
    out->horizontalHeader()->setStretchLastSection(true);
    out->setColumnWidth(0, 40);
    out->setColumnWidth(1, 120);
    out->setColumnWidth(2, 140);
    return out;
}

// Column 0 gets the check box and the texts follow from column 1, so a table of four columns takes
// three texts. setItem takes ownership of the new item and deletes the one it replaces, which is
// why rows can be rewritten on each click without clean-up.
void setRow(QTableWidget* table, int row, bool checked, const QStringList& texts)
{
    auto* check = new QTableWidgetItem;
    check->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    check->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    table->setItem(row, 0, check);
    for (int column = 0; column < texts.size(); ++column) {
        auto* item = new QTableWidgetItem(texts.at(column));
        item->setForeground(ThemeColor::commonTextColor().color());
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        table->setItem(row, column + 1, item);
    }
}

} // namespace

MediaOptionsWndCtrl::MediaOptionsWndCtrl(QVMediaDownloadTaskDispatcher* dispatcher, QObject* parent)
    : QObject(parent), m_dispatcher(dispatcher)
{
}

// The task is shared and can outlive this dialog, so the observer has to be withdrawn here or the
// task would call a destroyed object. The QPointer is null if the window has already gone, and
// deleting null does nothing; deleting the window also frees its child widgets.
MediaOptionsWndCtrl::~MediaOptionsWndCtrl()
{
    if (m_curTask) {
        m_curTask->removeObserver(this);
    }
    delete m_window.data();
}

// Reads the code from its highest byte down, so 0x6D703476 gives 'm', 'p', '4', 'v', that is
// "mp4v". Zero bytes are skipped and padding spaces trimmed, so shorter codes come out without
// filler and a code of 0 gives an empty string.
QString MediaOptionsWndCtrl::formatName(uint32_t fourCC)
{
    QString name;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const char c = char((fourCC >> shift) & 0xFF);
        if (c != 0) {
            name.append(QLatin1Char(c));
        }
    }
    return name.trimmed();
}

QString MediaOptionsWndCtrl::containerDisplayName(uint32_t fourCC)
{
    const QString name = formatName(fourCC);
    return name.toLower() == QLatin1String("mp4v") ? QStringLiteral("MP4") : name.toUpper();
}

// Changes its argument: an estimated size is written back into the candidate, so that
// mediaSizeWithQuality later finds it there.
QStringList MediaOptionsWndCtrl::sortResolutionArray(QVMediaSniffingResult& result)
{
    QStringList out;
    for (QVMediaSniffingCandidate& candidate : result.candidateMedias()) {
        if (uint32_t(candidate.mediaQuality()) < 240) {
            continue;
        }
        if (candidate.fileSize() == 0) {
            // With neither a size nor a duration there is nothing to estimate from, so the
            // candidate is not offered.
            if (result.duration() == 0) {
                continue;
            }
            candidate.setFileSize(Drayfen().filesizeofResolution(candidate.mediaQuality(), result.duration()));
        }
        out.append(QString::number(candidate.mediaQuality()));
    }
    // The entries are texts, so they are compared as numbers; as text, "720" would sort above
    // "1080".
    std::stable_sort(out.begin(), out.end(), [](const QString& a, const QString& b) { return a.toInt() > b.toInt(); });
    return out;
}

// For 1080, 720, 480 the distances are 360, 0, 240 and the result is row 1. For 960, 480 both
// distances are 240, and the strict comparison keeps row 0, the higher resolution in a list sorted
// by sortResolutionArray.
int64_t MediaOptionsWndCtrl::select720PResolution(const QStringList& resolutions)
{
    int64_t best = 0;
    int bestDistance = INT32_MAX;
    for (int i = 0; i < resolutions.size(); ++i) {
        const int distance = std::abs(resolutions.at(i).toInt() - 720);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return best;
}

// At "320" the division gives 40 kilobytes per second, so 600 seconds make 40 * 600 / 1024, shown
// as "23.4MB". The division by 8 is done in integers, and a bit rate that is not a number counts
// as 0.
QString MediaOptionsWndCtrl::audioSizeText(const QString& bitrate, int64_t duration)
{
    return QString::asprintf("%.1fMB", double(bitrate.toInt() / 8) * double(duration) / 1024.0);
}

// The first candidate of that quality decides. The engine's estimate is used only when no
// candidate matches, and without any result the size is 0.
int64_t MediaOptionsWndCtrl::mediaSizeWithQuality(int32_t resolution) const
{
    if (!m_snifferResult) {
        return 0;
    }
    for (const QVMediaSniffingCandidate& candidate : m_snifferResult->candidateMedias()) {
        if (candidate.mediaQuality() == resolution) {
            return candidate.fileSize();
        }
    }
    return Drayfen().filesizeofResolution(resolution, m_snifferResult->duration());
}

// Takes the first candidate of that quality, as mediaSizeWithQuality does, so the format and the
// size in a row describe the same candidate. Without a match it falls back to the code for "mp4".
uint32_t MediaOptionsWndCtrl::mediaFormatWithQuality(int32_t resolution) const
{
    if (m_snifferResult) {
        for (const QVMediaSniffingCandidate& candidate : m_snifferResult->candidateMedias()) {
            if (candidate.mediaQuality() == resolution) {
                return candidate.mediaFormat();
            }
        }
    }
    return QVMediaSniffingCandidate::fourCCFromExtension(QStringLiteral("mp4"));
}

// Empty when there is no cache folder; readMediaInfo and saveMediaInfo then act as if the cache
// were switched off.
QString MediaOptionsWndCtrl::videoInfosPath()
{
    const QString folder = Utils::localTempPath();
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + kVideoInfosFileName;
}

// The cache is on unless the bundle's information holds the key with a false value; a missing key
// means on.
bool MediaOptionsWndCtrl::isCacheSnifferVideoInfo()
{
    const QVariant value = CommonFunUI::mainBundleInfoForKey(kIsCacheSnifferVideoInfo);
    return !value.isValid() || value.toBool();
}

std::optional<QVMediaSniffingResult> MediaOptionsWndCtrl::readMediaInfo(const QString& url)
{
    const QString path = videoInfosPath();
    if (url.isEmpty() || !isCacheSnifferVideoInfo() || path.isEmpty()) {
        return std::nullopt;
    }
    QMutexLocker lock(&videoInfosLock());
    const QVariantMap entries = PropertyList::readFile(path).toMap();
    const QVariant entry = entries.value(url);
    // A bad entry counts as none.
    return entry.typeId() == QMetaType::QVariantMap ? QVMediaSniffingResult::fromVariantMap(entry.toMap())
                                                    : std::nullopt;
}

bool MediaOptionsWndCtrl::saveMediaInfo(const QString& url, const QVMediaSniffingResult& result)
{
    const QString path = videoInfosPath();
    if (url.isEmpty() || !isCacheSnifferVideoInfo() || path.isEmpty()) {
        return false;
    }
    // The lock spans the read, the check and the write. The whole file is rewritten each time, so
    // a second save running in between would otherwise lose its entry.
    QMutexLocker lock(&videoInfosLock());
    QVariantMap entries = PropertyList::readFile(path).toMap();
    if (entries.contains(url)) {
        return false;
    }
    entries.insert(url, result.toVariantMap());
    const bool written = PropertyList::writeFile(path, entries);
    IM_Logger::share().logDebug("saveMediaInfo:%d", int(written));
    return written;
}

// Creates the widgets and connects them, but shows no data. The subtitle controls start disabled
// until selectSubtitleCodes finds languages, and the Download button stays disabled until an
// analysis has ended. Must run before anything that touches the widgets, such as startAnimation or
// showResult.
void MediaOptionsWndCtrl::buildWindow()
{
    m_window = new ModalRunDialog(0);
    ModalRunDialog* window = m_window.data();
    window->setObjectName(QStringLiteral("MediaOptionsWndCtrl"));
    window->setWindowTitle(localized("Download"));
    window->setFixedSize(kWidth, kHeight);
    window->setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    window->setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    // The close box goes through closeWindowWithCode as well, so the observer is withdrawn and the
    // answer recorded just as for the button.
    window->onCloseBox = [this] { closeWindowWithCode(0); };
    QPalette background = window->palette();
    background.setColor(QPalette::Window, ThemeColor::backgroundColor().color());
    background.setColor(QPalette::Base, ThemeColor::backgroundColor().color());
    window->setPalette(background);
    window->setAutoFillBackground(true);

    m_lblMediaTitle = label(window, QRect(20, 14, kWidth - 40, 22), m_url);
    m_lblMediaDuration = label(window, QRect(20, 38, 200, 18));
    m_lblMediaDuration->hide();
    colour(m_lblMediaTitle, ThemeColor::textFieldColor());
    colour(m_lblMediaDuration, ThemeColor::textFieldColor());

    // Places one heading relative to y: the icon at y, the title one pixel higher and the
    // separating line eight above. For y = 72 that is 72, 71 and 64.
    const auto section = [window](int y, const char* slice, const char* text) {
        auto* image = new QLabel(window);
        image->setGeometry(20, y, 16, 16);
        image->setPixmap(QPixmap::fromImage(UIManager::sliceNamedInMain(QString::fromLatin1(slice))));
        QLabel* title = label(window, QRect(42, y - 1, 300, 18), localized(text));
        colour(title, ThemeColor::commonTextColor());
        auto* line = new QFrame(window);
        line->setGeometry(20, y - 8, kWidth - 40, 1);
        line->setAutoFillBackground(true);
        QPalette lineColours = line->palette();
        lineColours.setColor(QPalette::Window, ThemeColor::mediaInfoboxLineColor().color());
        line->setPalette(lineColours);
    };
    section(72, "Slice-picture-453_", "Download Video");
    m_tvVideoSelect = table(window, QRect(20, 94, kWidth - 40, 150), 4);
    section(262, "Slice-picture-455_", "Download Audio");
    m_tblvAudioSelect = table(window, QRect(20, 284, kWidth - 40, 32), 4);
    section(334, "Slice-picture-457_", "Download Subtitles");
    m_chkBtnSubtitle = new MGCheckButton(window);
    m_chkBtnSubtitle->setGeometry(42, 358, 180, 20);
    m_chkBtnSubtitle->setTitle(localized("Original Subtitles"));
    m_chkBtnSubtitle->setTextColor(ThemeColor::commonTextColor());
    colour(label(window, QRect(240, 358, 80, 20), localized("Language:")), ThemeColor::commonTextColor());
    m_pullBtnLanguage = new MGPullDownButton(window);
    m_pullBtnLanguage->setGeometry(320, 356, 180, 24);
    m_pullBtnLanguage->setTitle(localized("English"));
    m_chkBtnSubtitle->setEnabled(false);
    m_pullBtnLanguage->setEnabled(false);

    m_chkDefault720P = new MGCheckButton(window);
    m_chkDefault720P->setGeometry(20, kHeight - 44, 360, 20);
    m_chkDefault720P->setTitle(localized("Set my choices as default and don't show me again."));
    m_chkDefault720P->setTextColor(ThemeColor::commonTextColor());
    m_btnDownload = new MGHoverButton(window);
    m_btnDownload->setButtonDisplayType(MGHoverButtonDisplayTypePage);
    m_btnDownload->setText(localized("Download"));
    m_btnDownload->setGeometry(kWidth - 20 - 110, kHeight - 48, 110, 28);
    m_btnDownload->setEnabled(false);
    m_busyIndicator = new SpinnerIndicator(window);
    m_busyIndicator->setGeometry(kWidth / 2 - 16, 150, 32, 32);
    m_busyIndicator->setDisplayedWhenStopped(false);

    connect(m_btnDownload, &QAbstractButton::clicked, this, &MediaOptionsWndCtrl::clickDownload);
    // Listens to clicked, which Qt emits for user clicks and not for state changes made in code,
    // so setting the box from code stores no preference.
    connect(m_chkDefault720P, &QAbstractButton::clicked, this,
            [this] { clickYouTubeAutoMode(m_chkDefault720P->state() != 0); });
    connect(m_tvVideoSelect, &QTableWidget::cellClicked, this, [this](int row, int) { selectVideoRow(row); });
    connect(m_tblvAudioSelect, &QTableWidget::cellClicked, this, [this](int row, int) { selectAudioRow(row); });
}

// The order matters: the window must exist before the spinner starts, and the cached result must
// be in place before the task is queued, because completion replaces it with a fresh result or
// falls back on it. m_isWinClose and m_code are not reset here, so one object serves one link.
void MediaOptionsWndCtrl::loadWindow(const QString& url, const QString& browser)
{
    m_url = url;
    m_browser = browser;
    buildWindow();
    startAnimation();
    m_snifferResult = readMediaInfo(url);
    // Without a dispatcher (the gallery, tests) the dialog waits for a result handed to it.
    if (m_dispatcher) {
        m_curTask = m_dispatcher->addMediaSnifferTask(url, browser, {this});
        // No task means no observer call will ever come, so the failure is reported here;
        // otherwise the spinner would turn until the user closed the dialog.
        if (!m_curTask) {
            loadMediaFinish(-1);
        }
    }
}

// Blocks until the dialog is closed and returns the code given to closeWindowWithCode. The chosen
// values are then read through the getters while this object is still alive.
int64_t MediaOptionsWndCtrl::showModalWithURL(const QString& url, const QString& browser)
{
    loadWindow(url, browser);
    // Looked up before exec, while the active window is still the one behind the dialog; it can be
    // null, and an empty rectangle is passed then.
    QWidget* main = QApplication::activeWindow();
    WindowCommon::moveWindowToCenter(m_window, main ? main->frameGeometry() : QRect());
    // The analysis may already have closed the dialog. Running it now would open a window that
    // closeWindowWithCode refuses to close, since it acts only once.
    if (!m_isWinClose) {
        m_window->exec();
    }
    return m_code;
}

void MediaOptionsWndCtrl::startAnimation()
{
    m_busyIndicator->show();
    m_busyIndicator->startAnimation();
}

void MediaOptionsWndCtrl::stopAnimation()
{
    m_busyIndicator->stopAnimation();
    m_busyIndicator->hide();
}

void MediaOptionsWndCtrl::mediaDownloadSniffingDidStarted(QVMediaDownloadTask* /*task*/)
{
    IM_Logger::share().logInfo("options dialog: analysis started");
}

void MediaOptionsWndCtrl::mediaDownloadSniffingDidCanceled(QVMediaDownloadTask* /*task*/)
{
    IM_Logger::share().logInfo("options dialog: analysis cancelled");
}

// A fresh result replaces the cached one; if the task brings none, the entry read in loadWindow is
// judged instead. A usable result needs both a title and at least one candidate.
void MediaOptionsWndCtrl::mediaDownloadSniffingDidCompleted(QVMediaDownloadTask* task)
{
    if (m_isWinClose) {
        return;
    }
    if (task && task->sniffingResult()) {
        m_snifferResult = task->sniffingResult();
    }
    if (m_snifferResult && !m_snifferResult->mediaTitle().isEmpty() && !m_snifferResult->candidateMedias().isEmpty()) {
        // Sorting comes before saving because it fills in estimated sizes, which then go into the
        // cache with the result.
        m_resolutionArray = sortResolutionArray(*m_snifferResult);
        saveMediaInfo(m_url, *m_snifferResult);
        loadMediaFinish(0);
    } else {
        loadMediaFinish(-1);
    }
}

// An explicit failure closes the dialog with -1 even when a cached result was loaded; the cache
// helps only in the completion path.
void MediaOptionsWndCtrl::mediaDownloadSniffingDidFailed(QVMediaDownloadTask* /*task*/, const QString& /*error*/)
{
    loadMediaFinish(-1);
}

// Posts the ending to the main queue, so the widgets are touched there and not inside the observer
// call. By the time the block runs the dialog may have been destroyed or closed: the QPointer
// covers the first case, the flag the second. Code -1 closes the dialog, any other code shows the
// result.
void MediaOptionsWndCtrl::loadMediaFinish(int code)
{
    MainQueue::async([self = QPointer<MediaOptionsWndCtrl>(this), code] {
        if (!self || self->m_isWinClose) {
            return;
        }
        self->stopAnimation();
        self->m_btnDownload->setEnabled(true);
        if (code == -1) {
            IM_Logger::share().logError("asyncLoadMediaURLData error.");
            self->closeWindowWithCode(-1);
            return;
        }
        self->showResult();
    });
}

// Can also be called directly after setSnifferResult, without an analysis, so it repeats the work
// of loadMediaFinish on the spinner and the button. Does nothing without a result.
void MediaOptionsWndCtrl::showResult()
{
    if (!m_snifferResult) {
        return;
    }
    // The list is still empty when the result was handed in from outside. Sorting fills in sizes,
    // so the altered copy is stored back for the table to use.
    if (m_resolutionArray.isEmpty()) {
        QVMediaSniffingResult copy = *m_snifferResult;
        m_resolutionArray = sortResolutionArray(copy);
        m_snifferResult = copy;
    }
    stopAnimation();
    m_btnDownload->setEnabled(true);
    if (!m_snifferResult->mediaTitle().isEmpty()) {
        m_lblMediaTitle->setText(m_snifferResult->mediaTitle());
    }
    if (m_snifferResult->duration() > 0) {
        m_lblMediaDuration->setText(GetTimeString(double(m_snifferResult->duration())));
        m_lblMediaDuration->show();
    }
    m_tableViewCheckIndex = select720PResolution(m_resolutionArray);
    reloadTables();
    // With no resolutions the preferred row is 0 and the row count is 0, so nothing is selected;
    // the audio row can still be chosen.
    if (m_tableViewCheckIndex < m_tvVideoSelect->rowCount()) {
        m_tvVideoSelect->selectRow(int(m_tableViewCheckIndex));
    }
    selectSubtitleCodes();
}

// Rebuilds both tables from the two indexes. An index of -1 matches no row, so clearing one index
// is what removes the check marks from its table.
void MediaOptionsWndCtrl::reloadTables()
{
    m_tvVideoSelect->setRowCount(int(m_resolutionArray.size()));
    for (int row = 0; row < m_resolutionArray.size(); ++row) {
        const int32_t resolution = m_resolutionArray.at(row).toInt();
        setRow(m_tvVideoSelect, row, row == m_tableViewCheckIndex,
               {containerDisplayName(mediaFormatWithQuality(resolution)),
                QStringLiteral("%1P").arg(m_resolutionArray.at(row)),
                convertSizeToStandardString(mediaSizeWithQuality(resolution))});
    }
    const int64_t duration = m_snifferResult ? m_snifferResult->duration() : 0;
    m_tblvAudioSelect->setRowCount(int(m_bitrateArray.size()));
    for (int row = 0; row < m_bitrateArray.size(); ++row) {
        setRow(m_tblvAudioSelect, row, row == m_tableViewAudioCheckIndex,
               {QStringLiteral("MP3"), QStringLiteral("%1Kbps").arg(m_bitrateArray.at(row)),
                audioSizeText(m_bitrateArray.at(row), duration)});
    }
}

// Video and audio exclude each other: choosing a row in one table sets the other's index to -1.
// clearSelection removes only the highlight; the check marks change in reloadTables.
void MediaOptionsWndCtrl::selectVideoRow(int row)
{
    if (row < 0) {
        return;
    }
    m_tableViewCheckIndex = row;
    m_tableViewAudioCheckIndex = -1;
    m_tblvAudioSelect->clearSelection();
    reloadTables();
}

void MediaOptionsWndCtrl::selectAudioRow(int row)
{
    if (row < 0) {
        return;
    }
    m_tableViewAudioCheckIndex = row;
    m_tableViewCheckIndex = -1;
    m_tvVideoSelect->clearSelection();
    reloadTables();
}

// Fills the language menu and ticks the subtitle box. The language from the settings is
// preselected if the menu has it, otherwise the first item. Also runs when the default box is
// unticked, so it must be able to start over from the result alone.
void MediaOptionsWndCtrl::selectSubtitleCodes()
{
    const QStringList codes = m_snifferResult ? m_snifferResult->candidateSubtitles() : QStringList();
    if (codes.isEmpty()) {
        m_chkBtnSubtitle->setEnabled(false);
        m_pullBtnLanguage->setEnabled(false);
        return;
    }
    m_chkBtnSubtitle->setEnabled(true);
    m_pullBtnLanguage->setEnabled(true);
    m_chkBtnSubtitle->setState(1);
    auto menu = std::make_shared<CMMenu>();
    for (int i = 0; i < codes.size(); ++i) {
        // QLocale falls back to the C locale for a code it does not know; such codes get no menu
        // item.
        const QString name = QLocale(codes.at(i)).language() == QLocale::C
                                 ? QString()
                                 : QLocale::languageToString(QLocale(codes.at(i)).language());
        if (name.isEmpty()) {
            continue;
        }
        auto item = CMMenuItem::menuItemWithTitle(name);
        // The tag is the position in the code list, not in the menu, because skipped codes make
        // the two differ: if the first of three codes is skipped, the first menu item carries tag
        // 1. getSubtitleCode relies on this.
        item->setTag(i);
        menu->addItem(item);
    }
    m_pullBtnLanguage->setCmmenu(menu);
    const QString preferredCode = UserDefaults::standard().stringForKey(kSubtitleDefaultLanguage);
    const QString preferred =
        preferredCode.isEmpty() ? QString() : QLocale::languageToString(QLocale(preferredCode).language());
    QString title;
    if (menu->itemWithTitle(preferred)) {
        title = preferred;
    } else if (menu->numberOfItems() > 0) {
        title = menu->itemAtIndex(0)->title();
    }
    if (!title.isEmpty()) {
        m_pullBtnLanguage->selectItemWithTitle(title);
        m_pullBtnLanguage->setTitle(title);
    }
}

// Returns -1 for audio, the line count for a video row and 0 when no valid row is chosen. With
// 1080 and 720 offered and row 1 checked, the result is 720.
int64_t MediaOptionsWndCtrl::getVideoResolution() const
{
    if (m_tableViewAudioCheckIndex >= 0) {
        return -1;
    }
    if (m_tableViewCheckIndex >= 0 && m_tableViewCheckIndex < m_resolutionArray.size()) {
        return m_resolutionArray.at(m_tableViewCheckIndex).toLongLong();
    }
    return 0;
}

// Any resolution below 1 gives "mp3", which covers audio as well as no choice. For video it is the
// container code as text, such as "mp4v", not the display name shown in the table.
QString MediaOptionsWndCtrl::getVideoFormat() const
{
    const int64_t resolution = getVideoResolution();
    if (resolution < 1) {
        return QStringLiteral("mp3");
    }
    return formatName(mediaFormatWithQuality(int32_t(resolution)));
}

// Goes from the button's title to the menu item and from its tag to the code. Gives "none" before
// the window is built, with the box unticked, without subtitles, or when the title matches no item
// or the tag lies outside the list.
QString MediaOptionsWndCtrl::getSubtitleCode() const
{
    const QStringList codes = m_snifferResult ? m_snifferResult->candidateSubtitles() : QStringList();
    if (!m_chkBtnSubtitle || m_chkBtnSubtitle->state() == 0 || codes.isEmpty()) {
        return QStringLiteral("none");
    }
    const auto item = m_pullBtnLanguage->itemWithTitle(m_pullBtnLanguage->title());
    if (!item || item->tag() < 0 || item->tag() >= codes.size()) {
        return QStringLiteral("none");
    }
    return codes.at(int(item->tag()));
}

bool MediaOptionsWndCtrl::isAutoDownload() const
{
    return m_chkDefault720P && m_chkDefault720P->state() != 0;
}

// With the default box ticked, stores the current choice before closing: row 720 is kept as
// "Video" and "720P" with its subtitle setting. An audio choice writes only "Audio" and leaves the
// stored resolution and subtitle language as they were.
void MediaOptionsWndCtrl::clickDownload()
{
    if (isAutoDownload()) {
        UserDefaults& settings = UserDefaults::standard();
        const int64_t resolution = getVideoResolution();
        if (resolution >= 1) {
            settings.setObject(QStringLiteral("Video"), kUDKeyDesiredDownloadFormat);
            settings.setObject(QStringLiteral("%1P").arg(resolution), KUDKeyDesiredVideoResolution);
            if (m_chkBtnSubtitle->state() == 0) {
                settings.setObject(QStringLiteral("None"), kDefaultSubtitleLanguageCode);
            } else if (!getSubtitleCode().isEmpty()) {
                settings.setObject(getSubtitleCode(), kDefaultSubtitleLanguageCode);
            }
        } else {
            settings.setObject(QStringLiteral("Audio"), kUDKeyDesiredDownloadFormat);
        }
        settings.setInteger(1, kUDKeyYouTubeAutoDownloadMode);
    }
    closeWindowWithCode(1);
}

// Freezes the choice while the box is ticked. Unticking goes through selectSubtitleCodes, so the
// subtitle controls come back only if there are languages, with the box ticked and the language
// picked afresh. The mode is stored at the click, before the dialog is answered.
void MediaOptionsWndCtrl::clickYouTubeAutoMode(bool checked)
{
    m_tvVideoSelect->setEnabled(!checked);
    m_tblvAudioSelect->setEnabled(!checked);
    if (checked) {
        m_chkBtnSubtitle->setEnabled(false);
        m_pullBtnLanguage->setEnabled(false);
    } else {
        selectSubtitleCodes();
    }
    UserDefaults& settings = UserDefaults::standard();
    settings.setInteger(checked ? 1 : 0, kUDKeyYouTubeAutoDownloadMode);
    settings.synchronize();
}

// Only the first call counts; later ones cannot change the answer. The flag is set before done(),
// so a nested call returns at once. m_curTask is kept, because the caller reads it after the
// dialog has closed.
void MediaOptionsWndCtrl::closeWindowWithCode(int code)
{
    if (m_isWinClose) {
        return;
    }
    m_isWinClose = true;
    m_code = code;
    if (m_curTask) {
        m_curTask->removeObserver(this);
    }
    if (m_window) {
        m_window->done(code);
        m_window->hide();
    }
}
