// The sheet's work after sorting: the disc start, the loader's messages, the title filter and
// the end-of-load report.

#include "MainModule/LoadMedia/MediaLoaderCtr.h"

#include "BasicModule/ComponentManager/ZTComponentManager.h"
#include "BasicModule/DataCollection/GA/GaCollectManager.h"
#include "BasicModule/MessageBox/MGMessageBox.h"
#include "BasicModule/Preferences/PreferencesConstants.h"
#include "Basterra/BasterraHelpers.h"
#include "Basterra/IM_Logger.h"
#include "Foundation/CocoaAdditions/ApplicationAppMainWindow.h"
#include "Foundation/CocoaControl/Control/MGCheckButton.h"
#include "Foundation/CocoaControl/Control/MGHoverButton.h"
#include "Foundation/CocoaControl/Control/MGProgressIndicator.h"
#include "Foundation/Common/CommonFunUI.h"
#include "Foundation/GlobalDefine/UsefulFunction.h"
#include "MainModule/LoadMedia/ComDVDWarningWndCtrl.h"
#include "MainModule/LoadMedia/LoadDVDPreferencesWndCtrl.h"
#include "MainModule/LoadMedia/LoadMediaConstants.h"
#include "MainModule/LoadMedia/UIDVDRomDetect.h"
#include "Platform/AppPaths.h"
#include "Platform/PropertyList.h"
#include "Platform/UserDefaults.h"
#include "Questrel/IM_MediaItem.h"
#include "Questrel/QVCodecTable.h"
#include "Questrel/QuestrelDisc.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QTimer>

namespace {

QString localized(const char* text)
{
    return QCoreApplication::translate("Localizable", text);
}

// The region tool gets 40 slices of half a second.
constexpr int kRegionToolTimeoutMs = 20000;
// Disc loads of types 0 and 2 start a moment after the region tool.
constexpr int kDiscLoadDelayMs = 300;
constexpr int kMaxNamedFailures = 20;

QString& regionToolOverride()
{
    static QString path;
    return path;
}

QString lowerSuffix(const QString& path)
{
    return QFileInfo(path).suffix().toLower();
}

int64_t folderSize(const QString& folder)
{
    int64_t size = 0;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        size += it.fileInfo().size();
    }
    return size;
}

// The longest item; a later one wins only when strictly longer.
std::shared_ptr<IM_MediaItem> longestItem(const QList<std::shared_ptr<IM_MediaItem>>& items)
{
    std::shared_ptr<IM_MediaItem> longest;
    for (const auto& item : items) {
        if (item && (!longest || item->length() > longest->length())) {
            longest = item;
        }
    }
    return longest;
}

QVariantList wrapItems(const QList<std::shared_ptr<IM_MediaItem>>& items)
{
    QVariantList out;
    for (const auto& item : items) {
        out << QVariant::fromValue(item);
    }
    return out;
}

QVariantList cancelledOf(const QVLoadingInfo& info)
{
    QVariantList out;
    for (const QString& path : info.cancelItems) {
        out << path;
    }
    return out;
}

// A failed entry's path: "path", else "name", else "FileNameID", else the plain entry.
QString failedName(const QVariant& entry)
{
    if (entry.typeId() == QMetaType::QVariantMap) {
        const QVariantMap map = entry.toMap();
        for (const QString& key : {kLoaderFailPathKey, kLoaderFailNameKey, QStringLiteral("FileNameID")}) {
            if (map.contains(key)) {
                return map.value(key).toString();
            }
        }
        return {};
    }
    return entry.toString();
}

int64_t dvdSizeOf(const QString& path)
{
    const QFileInfo info(path);
    return info.isDir() ? folderSize(path) : info.size();
}

} // namespace

// ---- Rules ----

QString MediaLoaderCtr::undecodableCodec(const IM_MediaItem& item)
{
    const auto program = item.programInfo();
    if (!program) {
        return {};
    }
    for (size_t i = 0; i < program->videoStreamInfos.count(); ++i) {
        const VideoStreamInfo* stream = program->videoStreamInfos.itemAtIndex(i);
        if (stream && stream->ID == item.iDOfSelectedVideoStream() && !QVCodecTable::hasDecoder(stream->fourCC)) {
            return QVCodecTable::displayName(stream->fourCC);
        }
    }
    for (size_t i = 0; i < program->audioStreamInfos.count(); ++i) {
        const AudioStreamInfo* stream = program->audioStreamInfos.itemAtIndex(i);
        if (stream && stream->ID == item.iDOfSelectedAudioStream() && !QVCodecTable::hasDecoder(stream->fourCC)) {
            return QVCodecTable::displayName(stream->fourCC);
        }
    }
    return {};
}

QString MediaLoaderCtr::sizeSuffix(int64_t bytes)
{
    const double s = double(bytes) / 1024.0 / 1024.0;
    struct Bucket {
        double low, high;
        const char* suffix;
    };
    static constexpr Bucket buckets[] = {{0, 10, "_0-10M"},       {10, 50, "_10-50M"},    {50, 100, "_50-100M"},
                                         {100, 500, "_100-500M"}, {500, 1024, "_500-1G"}, {1024, 2048, "_1-2G"},
                                         {2048, 4096, "_2-4G"}};
    for (const Bucket& b : buckets) {
        if (s > b.low && s < b.high) {
            return QLatin1String(b.suffix);
        }
    }
    return s > 4096 ? QStringLiteral("_4G+") : QStringLiteral("_0");
}

QString MediaLoaderCtr::failedFileUsageLabel(const QString& loadTypeLabel, const QString& path, int64_t size,
                                             const QStringList& audioTypes)
{
    if (loadTypeLabel.isEmpty()) {
        return {};
    }
    if (loadTypeLabel == QLatin1String("DVD")) {
        return QStringLiteral("DVD_D_DVD") + sizeSuffix(size) + QStringLiteral("_F");
    }
    const QString ext = lowerSuffix(path);
    // The kind is told by the extension as one whole entry of the audio list.
    const bool audio = !ext.isEmpty() && audioTypes.contains(ext);
    return loadTypeLabel + (audio ? QStringLiteral("_A_") : QStringLiteral("_V_")) + ext + sizeSuffix(size) +
           QStringLiteral("_F");
}

MediaLoaderCtr::FailureReport MediaLoaderCtr::failureReport(const QVariantList& failed,
                                                            const std::function<QString(QString)>& displayName)
{
    FailureReport report;
    const int count = static_cast<int>(failed.size());
    report.text = localized("Loading completed. %d %@ failed to load! The failed %@:\r\n");
    report.text.replace(QStringLiteral("%d"), QString::number(count));
    report.text.replace(report.text.indexOf(QStringLiteral("%@")), 2,
                        count < 2 ? localized("file") : localized("files"));
    report.text.replace(report.text.indexOf(QStringLiteral("%@")), 2,
                        count < 2 ? localized("file is") : localized("files are"));
    bool drm = false;
    bool silent = false;
    for (int i = 0; i < count && i < kMaxNamedFailures; ++i) {
        const QVariant& entry = failed.at(i);
        const QString name = failedName(entry);
        if (entry.typeId() == QMetaType::QVariantMap) {
            const int type = entry.toMap().value(kLoaderFailErrorTypeKey).toInt();
            drm = drm || type == kLoaderErrorStoreDRM;
            silent = silent || type == kLoaderErrorSilent;
        }
        report.text += QFileInfo(displayName ? displayName(name) : name).fileName();
        if (i != count - 1) {
            report.text += QStringLiteral("\r\n");
        }
    }
    if (count >= kMaxNamedFailures) {
        report.text += QStringLiteral("\r\n......\r\n");
    }
    report.height = count < kMaxNamedFailures ? 17.0 * count + 180.0 : 537.0;
    report.box = drm ? FailureBox::DRM : (silent ? FailureBox::None : FailureBox::List);
    return report;
}

std::optional<std::pair<int, int>> MediaLoaderCtr::regionMasks(const QString& output)
{
    if (!output.contains(QLatin1String("discRegion"))) {
        return std::nullopt;
    }
    const QStringList words = output.trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.size() < 2) {
        return std::nullopt;
    }
    auto number = [](const QString& word, bool* ok) {
        const qsizetype colon = word.indexOf(QLatin1Char(':'));
        *ok = false;
        return colon < 0 ? 0 : word.mid(colon + 1).toInt(ok);
    };
    bool okA = false;
    bool okB = false;
    const int a = number(words.at(0), &okA);
    const int b = number(words.at(1), &okB);
    if (!okA || !okB) {
        return std::nullopt;
    }
    return std::make_pair(a, b);
}

bool MediaLoaderCtr::regionsMismatch(int discMask, int userMask)
{
    return discMask != 255 && userMask != 255 && (discMask | userMask) == 255;
}

bool MediaLoaderCtr::isPathOnVolume(const QString& path, const QString& mountPoint)
{
    if (path.isEmpty() || mountPoint.isEmpty()) {
        return false;
    }
    const QString file = QDir::cleanPath(path);
    const QString root = QDir::cleanPath(mountPoint);
    if (root == QLatin1String("/")) {
        return file.startsWith(QLatin1Char('/'));
    }
    return file == root || file.startsWith(root + QLatin1Char('/'));
}

// ---- Region tool ----

void MediaLoaderCtr::setRegionToolPath(const QString& path)
{
    regionToolOverride() = path;
}

QString MediaLoaderCtr::regionToolPath()
{
    if (!regionToolOverride().isEmpty()) {
        return regionToolOverride();
    }
    const QString folder = QCoreApplication::applicationDirPath();
    for (const QString& candidate :
         {folder + QStringLiteral("/Discarel"), folder + QStringLiteral("/../bin/Discarel")}) {
        if (QFileInfo(candidate).isExecutable()) {
            return QFileInfo(candidate).canonicalFilePath();
        }
    }
    return folder + QStringLiteral("/Discarel");
}

void MediaLoaderCtr::runRegionTool(const QString& path, std::function<void(bool finished, const QString& output)> then)
{
    auto* process = new QProcess(this);
    m_regionTool = process;
    process->setProgram(regionToolPath());
    process->setArguments({path});
    process->setProcessChannelMode(QProcess::SeparateChannels);
    auto* timer = new QTimer(process);
    timer->setSingleShot(true);
    auto done = std::make_shared<bool>(false);
    auto finish = [this, process, path, then, done](bool finished) {
        if (*done) {
            return;
        }
        *done = true;
        QString output;
        if (finished) {
            output = QString::fromLatin1(process->readAllStandardOutput());
            IM_Logger::share().logInfo("Discarel return: %s", qUtf8Printable(output));
        }
        process->deleteLater();
        emit regionToolFinished(path, output);
        then(finished, output);
    };
    connect(timer, &QTimer::timeout, this, [process, finish] {
        IM_Logger::share().logError("Discarel timeout!");
        process->disconnect();
        process->kill();
        finish(false);
    });
    connect(process, &QProcess::finished, this, [finish] { finish(true); });
    connect(process, &QProcess::errorOccurred, this, [process, finish](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) {
            IM_Logger::share().logError("Discarel could not start: %s", qUtf8Printable(process->errorString()));
            finish(true);
        }
    });
    timer->start(kRegionToolTimeoutMs);
    process->start();
}

// ---- Disc branch ----

void MediaLoaderCtr::loadDVD(const QString& path)
{
    m_commercialDVDFlag = true;
    m_lastDVDPath = path;
    if (UserDefaults::standard().boolForKey(KUDKeyShowLoadDVDPreferencesWindow) && m_importType != 8) {
        if (!m_loadDVDPreferences) {
            m_loadDVDPreferences = new LoadDVDPreferencesWndCtrl(m_parentWnd);
        }
        m_loadDVDPreferences->beginSheet(m_parentWnd, [this, path](bool load) {
            if (load) {
                startLoadDVD(path);
            } else {
                sendDelegateResult();
            }
        });
        return;
    }
    startLoadDVD(path);
}

void MediaLoaderCtr::startLoadDVD(const QString& path)
{
    runRegionTool(path, [this, path](bool, const QString&) {
        m_sourcePaths = {path};
        if (m_importType == 0 || m_importType == 2) {
            QTimer::singleShot(kDiscLoadDelayMs, this, [this, path] { enqueueRun({path}, true); });
        } else {
            enqueueRun({path}, true);
        }
    });
}

void MediaLoaderCtr::loadISO(const QString& path)
{
    m_commercialDVDFlag = true;
    const QFileInfo info(path);
    if (!info.exists() || info.isDir() || info.suffix().toLower() != QLatin1String("iso")) {
        // A missing image still ends the run once.
        sendDelegateResult();
        return;
    }
    tagMediaInfo record;
    record.path = info.absoluteFilePath();
    auto item = std::make_shared<IM_MediaItem>(record);
    item->setDisplayName(info.completeBaseName());
    item->setDstName(item->displayName());
    item->initVideoImage();
    sendDelegateResult({QVariant::fromValue(item)});
}

// ---- Loader messages ----

void MediaLoaderCtr::showProgressSheet()
{
    if (!m_window) {
        return;
    }
    m_lblStartTitle->setText(localized("Loading file..."));
    m_lblStartTitle->show();
    m_lblImportTitle->hide();
    m_lblMediaTitle->hide();
    m_closeBtn->show();
    if (m_parentWnd && m_window->parentWidget() != m_parentWnd) {
        m_window->setParent(m_parentWnd, m_window->windowFlags());
    }
    m_window->setWindowModality(Qt::WindowModal);
    m_window->open();
    m_progress->startAnimation();
    m_closeBtn->setEnabled(true);
}

void MediaLoaderCtr::hideProgressSheet()
{
    if (!m_window) {
        return;
    }
    m_progress->stopAnimation();
    m_window->hide();
}

void MediaLoaderCtr::mediaLoaderDidStartLoad(QVMediaLoader*, const QVLoadingInfo& info)
{
    if (m_importType != 5 && m_importType != 6 && m_importType != 7) {
        IM_Logger::share().logInfo("mediaLoaderDidStartLoad  userInfo %d file(s)", info.allLoadFilesCount);
        showProgressSheet();
    }
    if (m_delegate) {
        m_delegate->mediaLoaderDidStartLoad(this, m_sourcePaths);
    }
}

void MediaLoaderCtr::mediaLoaderDidStartAnalysisDVD(QVMediaLoader*, const QVLoadingInfo&)
{
    if (!m_window) {
        return;
    }
    m_lblStartTitle->setText(localized("Analyzing IFO files..."));
    m_lblStartTitle->show();
    m_lblImportTitle->hide();
    m_lblMediaTitle->hide();
}

void MediaLoaderCtr::mediaLoaderDidStartLoadFile(QVMediaLoader*, const QVLoadingInfo& info)
{
    if (info.currentFile.isEmpty() || !m_window) {
        return;
    }
    m_lblStartTitle->hide();
    m_lblImportTitle->show();
    m_lblMediaTitle->show();
    m_lblMediaTitle->setText(QFileInfo(getDisplayName(info.currentFile)).fileName());
    // Loaded first, then the total.
    m_lblImportTitle->setText(localized("Loading files(%d/%d):")
                                  .replace(QStringLiteral("%d/%d"), QStringLiteral("%1/%2"))
                                  .arg(info.loadedFileCount)
                                  .arg(info.allLoadFilesCount));
}

QString MediaLoaderCtr::mediaLoaderLoadPathForFile(QVMediaLoader*, const QString& file, const QVLoadingInfo&)
{
    if (file.isEmpty()) {
        return {};
    }
    const QString ext = lowerSuffix(file);
    if (ext == QLatin1String("vob") || ext == QLatin1String("bup")) {
        const QString ifo = GetCorrespondingIfoFile(file);
        if (!ifo.isEmpty()) {
            return ifo;
        }
    }
    if (ext == QLatin1String("m4p") || ext == QLatin1String("aa") || ext == QLatin1String("aax")) {
        return {};
    }
    // Asked on the GUI thread, so the test runs here.
    if ((ext == QLatin1String("m4a") || ext == QLatin1String("m4b") || ext == QLatin1String("m4v")) &&
        isDRMProtected(file)) {
        return {};
    }
    return file;
}

QString MediaLoaderCtr::mediaLoaderMediaNameForFile(QVMediaLoader*, const QString& file, const QVLoadingInfo&)
{
    const QString name = getDisplayName(file);
    return name == file ? QString() : name;
}

bool MediaLoaderCtr::mediaLoaderShouldLoadFileHasCSSProtectWithLoadingInfo(QVMediaLoader*, const QVLoadingInfo&)
{
    if (UserDefaults::standard().boolForKey(KUDKeyShowCommercialDVDWaringWindow) && m_commercialDVDFlag) {
        ComDVDWarningWndCtrl notice;
        notice.runModal(ApplicationAppMainWindow::applicationMainWindow());
        if (notice.chkbDontShow()->state() == 1) {
            UserDefaults::standard().setBool(false, KUDKeyShowCommercialDVDWaringWindow);
        }
        m_commercialDVDFlag = false;
    }
    return true;
}

QList<std::shared_ptr<IM_MediaItem>>
MediaLoaderCtr::mediaLoaderItemsShouldLoadFromItems(QVMediaLoader*, const QList<std::shared_ptr<IM_MediaItem>>& items,
                                                    const QVLoadingInfo& info)
{
    return itemsShouldLoad(items, info.isDVD || info.currentIsDisc);
}

QList<std::shared_ptr<IM_MediaItem>> MediaLoaderCtr::itemsShouldLoad(const QList<std::shared_ptr<IM_MediaItem>>& items,
                                                                     bool isDVD)
{
    IM_Logger::share().logInfo("itemsShouldLoadFromItems %d item(s)", static_cast<int>(items.size()));
    const int64_t exportContent = UserDefaults::standard().integerForKey(KUDKeyConvertExportContent);
    if (isDVD && (exportContent == 0 || m_importType == 8 || m_importType == 9)) {
        const auto longest = longestItem(items);
        if (longest && longest->hasVideo() && longest->length() >= 3.0) {
            return {longest};
        }
        return {};
    }
    if (m_importType == 13) {
        return items;
    }
    QList<std::shared_ptr<IM_MediaItem>> kept;
    for (const auto& item : items) {
        if (!item) {
            continue;
        }
        if ((m_importType == 10 || m_importType == 11) && !item->hasVideo()) {
            continue;
        }
        const double minimum = item->mediaType() != 0 ? 3.0 : 0.2;
        if (item->length() > 0 && item->length() < minimum) {
            continue;
        }
        if (m_importType == 0 || m_importType == 1) {
            item->setEncodeParam(nullptr);
        }
        kept << item;
    }
    return kept;
}

void MediaLoaderCtr::mediaLoaderDidEndLoad(QVMediaLoader*, const QVLoadingInfo& info)
{
    hideProgressSheet();
    m_requestId = 0;
    if (m_importType == 8 || m_importType == 9) {
        endDiscAsOneItem(info);
        return;
    }
    endGeneralLoad(info);
}

void MediaLoaderCtr::endDiscAsOneItem(const QVLoadingInfo& info)
{
    const QVariantList cancelled = cancelledOf(info);
    if (info.isCancel) {
        sendDelegateResult({}, cancelled);
        return;
    }
    if (!info.loadedItems.isEmpty()) {
        auto chosen = info.loadedItems.first();
        if (UserDefaults::standard().integerForKey(KUDKeyConvertExportContent) == 0) {
            chosen = longestItem(info.loadedItems);
        }
        tagMediaInfo record = *chosen->mediaInfo();
        record.path = info.dvdPath;
        auto item = std::make_shared<IM_MediaItem>(record, kMediaTypeDVDTitle);
        item->setDisplayName(info.dvdPath.isEmpty() ? localized("Unknown")
                                                    : QFileInfo(info.dvdPath).completeBaseName());
        item->initVideoImage();
        sendDelegateResult({QVariant::fromValue(item)}, cancelled);
        return;
    }
    const QString label = QStringLiteral("DVD_D_DVD") + sizeSuffix(dvdSizeOf(info.dvdPath)) + QStringLiteral("_F");
    GaCollectManager::shareNewGaCollectManager().sendCollectActionLabelLabValue(
        QStringLiteral("Convert"), QStringLiteral("LoadTypeState"), label, QString());
    const QString text = localized("Loading completed. Failed to load %@")
                             .replace(QStringLiteral("%@"), QFileInfo(info.dvdPath).fileName());
    MGMessageBox::beginSheetMessageNoteNoteUrlDefaultButtonImage(
        text, localized("For more information, please click here to contact our support team."),
        ZTComponentManager::share().supportUrl(), localized("OK"), QImage(), QSizeF(600, 197), m_parentWnd);
    sendDelegateResult({}, cancelled);
}

void MediaLoaderCtr::endGeneralLoad(const QVLoadingInfo& info)
{
    QList<std::shared_ptr<IM_MediaItem>> items = info.loadedItems;
    const QVariantList cancelled = cancelledOf(info);
    const bool discWithTitles = info.isDVD && !items.isEmpty();
    if (discWithTitles && (UserDefaults::standard().integerForKey(KUDKeyConvertExportContent) == 0 ||
                           m_importType == 5 || m_importType == 6)) {
        items = {longestItem(items)};
    }
    for (const auto& item : items) {
        const QString name = getDisplayName(item->mediaPath());
        if (name != item->mediaPath()) {
            item->setDstTitle(name);
        }
    }
    if (!info.isCancel && !info.failedFiles.isEmpty() && !discWithTitles) {
        reportFailures(info.failedFiles, [this, items, cancelled] { finishWithItems(items, cancelled); });
        return;
    }
    finishWithItems(items, cancelled);
}

void MediaLoaderCtr::reportFailures(const QVariantList& failed, std::function<void()> then)
{
    // A failed file on an inserted disc may be a region mismatch: the region tool decides.
    QString discPath;
    const QStringList discs = UIDVDRomDetect::defaultDVDRomDetect().getDVDList();
    for (const QVariant& entry : failed) {
        if (entry.typeId() != QMetaType::QVariantMap) {
            continue;
        }
        const QString name = failedName(entry);
        for (const QString& disc : discs) {
            if (isPathOnVolume(name, disc)) {
                discPath = disc;
                break;
            }
        }
        if (!discPath.isEmpty()) {
            break;
        }
    }
    if (discPath.isEmpty()) {
        sendFailedEvents(failed);
        showFailureList(failed, QString());
        then();
        return;
    }
    runRegionTool(discPath, [this, failed, discPath, then](bool finished, const QString& output) {
        const auto masks = finished ? regionMasks(output) : std::nullopt;
        if (masks && regionsMismatch(masks->first, masks->second)) {
            MGMessageBox::beginSheetMessageDefaultButton(
                localized("Your imported DVD region code does not match your area, please modify and try again."),
                localized("OK"), QImage(), QSizeF(600, 180), m_parentWnd);
        } else {
            sendFailedEvents(failed);
            showFailureList(failed, discPath);
        }
        then();
    });
}

void MediaLoaderCtr::sendFailedEvents(const QVariantList& failed)
{
    if (m_strLoadType.isEmpty()) {
        return;
    }
    for (const QVariant& entry : failed) {
        if (entry.typeId() != QMetaType::QVariantMap) {
            continue;
        }
        const QString path = failedName(entry);
        const bool dvd = m_strLoadType == QLatin1String("DVD");
        const int64_t size = dvd ? folderSize(QFileInfo(path).absolutePath()) : QFileInfo(path).size();
        GaCollectManager::shareNewGaCollectManager().sendCollectActionLabelLabValue(
            QStringLiteral("Convert"), QStringLiteral("LoadTypeState"),
            failedFileUsageLabel(m_strLoadType, path, size, g_AudioTypeArray), QString());
        if (dvd) {
            break;
        }
    }
}

void MediaLoaderCtr::showFailureList(const QVariantList& failed, const QString& discPath)
{
    const FailureReport report = failureReport(failed, [this](const QString& p) { return getDisplayName(p); });
    if (report.box == FailureBox::None) {
        return;
    }
    if (report.box == FailureBox::DRM) {
        const char* text =
            failed.size() < 2
                ? "This file was downloaded from iTunes and has DRM Protection which can't be removed. "
                : "These files were downloaded from iTunes and has DRM Protection which can't be removed. ";
        MGMessageBox::beginSheetMessageDefaultButton(localized(text), localized("OK"), QImage(), QSizeF(), m_parentWnd);
        return;
    }
    const QString link = discPath.isEmpty() ? ZTComponentManager::share().supportUrl()
                                            : CommonFunUI::mainBundleInfoForKey(kInfoDVDIFOLoadURL).toString();
    QPointer<MediaLoaderCtr> self(this);
    MGMessageBox::beginSheetMessageNoteNoteUrlDefaultButtonOtherButton(
        report.text, localized("For more information, please click here to contact our support team."), link,
        localized("OK"), QString(), QString(), QImage(), QSizeF(600, report.height),
        [self](int code) {
            if (self) {
                self->failureSheetDidEnd(code);
            }
        },
        m_parentWnd);
}

void MediaLoaderCtr::failureSheetDidEnd(int code)
{
    if (code == 1 || code == 2) {
        GaCollectManager::shareNewGaCollectManager().sendCollectActionLabelLabValue(
            QStringLiteral("CStrigger"), QStringLiteral("Loadingissue"),
            code == 1 ? QStringLiteral("OK") : QStringLiteral("Feedback"), QString());
    }
}

void MediaLoaderCtr::finishWithItems(QList<std::shared_ptr<IM_MediaItem>> items, const QVariantList& cancelFiles)
{
    // Only a stream the media libraries cannot decode keeps a file out; the user is told which.
    QStringList refused;
    for (auto it = items.begin(); it != items.end();) {
        if (const QString codec = undecodableCodec(**it); !codec.isEmpty()) {
            refused << QStringLiteral("%1 (%2)").arg(QFileInfo((*it)->mediaPath()).fileName(), codec);
            it = items.erase(it);
        } else {
            ++it;
        }
    }
    if (!refused.isEmpty()) {
        MGMessageBox::beginSheetMessageDefaultButton(
            localized("These files cannot be loaded: the media libraries on this computer have no decoder for "
                      "their codec.") +
                QStringLiteral("\r\n") + refused.join(QStringLiteral("\r\n")),
            localized("OK"), QImage(), QSizeF(600, 180 + 17 * std::min<qsizetype>(refused.size(), 20)), m_parentWnd);
    }
    noteRepairCopiesInUse(items);
    sendDelegateResult(wrapItems(items), cancelFiles);
}

// ---- Images ----

void MediaLoaderCtr::imageLoaderDidStartLoad(IImageLoader*)
{
    showProgressSheet();
    if (m_delegate) {
        m_delegate->mediaLoaderDidStartLoad(this, m_sourcePaths);
    }
}

void MediaLoaderCtr::imageLoaderDidEndLoad(IImageLoader*, const QVariantMap& userInfo)
{
    hideProgressSheet();
    const QVariantList failed = userInfo.value(kLoaderFailLoadFilesKey).toList();
    if (!userInfo.value(kLoaderIsCancelKey).toBool() && !failed.isEmpty()) {
        QVariantList named;
        for (const QVariant& entry : failed) {
            if (entry.typeId() == QMetaType::QVariantMap) {
                QVariantMap map = entry.toMap();
                map.remove(kLoaderFailErrorTypeKey);
                named << map;
            }
        }
        const FailureReport report = failureReport(named, {});
        MGMessageBox::beginSheetMessageNoteNoteUrlDefaultButtonOtherButton(
            report.text, localized("For more information, please click here to contact our support team."),
            ZTComponentManager::share().supportUrl(), localized("OK"), QString(), QString(), QImage(),
            QSizeF(600, report.height), {}, m_parentWnd);
    }
    sendDelegateResult(userInfo.value(kLoaderLoadedItemsKey).toList(), userInfo.value(kLoaderCancelItemsKey).toList());
}
