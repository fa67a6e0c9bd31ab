/*
 * Turns the paths of one run, handed in by the caller or picked in a file dialog, into work for
 * the media queue or the image loader. A run enters through runSheetForWindow and reaches
 * loadFilesWithType, which sorts its paths by load type into discs, media files and images. Files
 * of a general load then pass the region step and the repair step before performLoadFiles queues
 * them. m_running admits one run at a time until sendDelegateResult clears it and reports the end.
 * The type lists, file chooser, camcorder handler and image loader factory are shared by all
 * loaders.
 */
#include "MainModule/LoadMedia/MediaLoaderCtr.h"

#include "BasicModule/MessageBox/MGMessageBox.h"
#include "Basterra/IM_Logger.h"
#include "Basterra/LoggedValue.h"
#include "Foundation/CocoaControl/Control/MGHoverButton.h"
#include "Foundation/CocoaControl/Control/MGProgressIndicator.h"
#include "Foundation/CocoaControl/View/BackgroundView.h"
#include "Foundation/CocoaControl/Window/ProgressSheet.h"
#include "Foundation/Common/CommonFunUI.h"
#include "Foundation/ThemeKit/ThemeColor.h"
#include "MainModule/LoadMedia/LoadDVDPreferencesWndCtrl.h"
#include "MainModule/LoadMedia/LoadMediaConstants.h"
#include "MainModule/LoadMedia/MediaLoadQueue.h"
#include "MainModule/ToolBox/ImageConverter/ImageIOHelper.h"
#include "MainModule/ToolBox/ImageConverter/QVImageLoader.h"
#include "Platform/AppPaths.h"
#include "Platform/PropertyList.h"
#include "Platform/UserDefaults.h"
#include "Questrel/QVMediaLoader.h"
#include "Questrel/QVMediaRepair.h"
#include "Questrel/QuestrelDisc.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QStandardPaths>
#include <QTimer>

#include <algorithm>

// The lists are searched with a lower-cased suffix and an exact comparison, so their entries have
// to be lower case and without a dot.
QStringList g_VideoTypeArray;
QStringList g_AudioTypeArray;
QStringList g_ImageTypeArray;
// Video and audio types together; image types are kept out of it and are matched against their own
// list.
QStringList g_TypeArray;

namespace {

QString localized(const char* text)
{
    return QCoreApplication::translate("Localizable", text);
}

// Load types whose paths come from the open panel, and whose chosen folder is a disc folder.
constexpr uint32_t kOpenPanelTypes = 13758;
// Bit n stands for load type n: 308 is 4 + 16 + 32 + 256, so types 2, 4, 5 and 8 store their
// folder under the DVD key.
constexpr uint32_t kDVDPathTypes = 308;

// The progress window's size and parts.
constexpr int kWindowWidth = 440;
constexpr int kWindowHeight = 120;

// While empty, loadWithOpenPanel shows the dialog of runOpenPanel.
MediaLoaderCtr::FileChooser& fileChooser()
{
    static MediaLoaderCtr::FileChooser chooser;
    return chooser;
}

// Returned by reference so that setAVCHDHandler can replace it. The handler is not owned here, and
// null means camcorder folders are not recognized.
IAVCHDFolderHandler*& avchdHandler()
{
    static IAVCHDFolderHandler* handler = nullptr;
    return handler;
}

std::function<std::unique_ptr<IImageLoader>()>& imageLoaderFactory()
{
    static std::function<std::unique_ptr<IImageLoader>()> factory;
    return factory;
}

bool isDirectory(const QString& path)
{
    return QFileInfo(path).isDir();
}

// Takes what follows the last dot, so "Film.Part1.VOB" gives "vob".
QString lowerSuffix(const QString& path)
{
    return QFileInfo(path).suffix().toLower();
}

// Goes by the name alone, so it also works for a bare entry name without its folder, as the drag
// test uses it.
bool isDiscImageOrPackage(const QString& path)
{
    const QString ext = lowerSuffix(path);
    return ext == QLatin1String("iso") || ext == QLatin1String("dvdmedia");
}

// Every entry of a folder, hidden ones too, without "." and "..".
QStringList folderEntries(const QString& path)
{
    return QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

QString fallbackStartFolder()
{
    const QString movies = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
    return movies.isEmpty() ? QDir::homePath() : movies;
}

// A file dialog whose Open also takes a chosen folder, for the panels that allow both.
class FilesOrFolderDialog : public QFileDialog {
public:
    using QFileDialog::QFileDialog;
    // Filled when accept() takes the selection itself; while it is empty, runOpenPanel asks
    // selectedFiles() instead.
    QStringList chosen;

    void accept() override
    {
        const QStringList selected = selectedFiles();
        const bool allExist = !selected.isEmpty() && std::all_of(selected.begin(), selected.end(),
                                                                 [](const QString& p) { return QFileInfo::exists(p); });
        if (allExist) {
            chosen = selected;
            // Goes past QFileDialog::accept, which in a file mode would enter a chosen folder
            // instead of closing the dialog with it.
            QDialog::accept();
            return;
        }
        // An empty selection or a name that does not exist is left to Qt's own handling.
        QFileDialog::accept();
    }
};

std::optional<QStringList> runOpenPanel(QWidget* parent, const MediaLoaderCtr::OpenPanelOptions& options)
{
    FilesOrFolderDialog dialog(parent, QString(), options.startFolder);
    // The accept() override depends on Qt's own widget dialog.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setFileMode(options.allowsMultipleSelection ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    dialog.setLabelText(QFileDialog::Accept, options.prompt);
    if (!options.allowedFileTypes.isEmpty()) {
        QStringList patterns;
        for (const QString& type : options.allowedFileTypes) {
            // The types iso and dvdmedia become the filter "*.iso *.dvdmedia".
            patterns << QStringLiteral("*.") + type;
        }
        dialog.setNameFilter(patterns.join(QLatin1Char(' ')));
    }
    if (dialog.exec() != QDialog::Accepted) {
        // No value means the user cancelled. An empty list is another answer: the dialog was
        // accepted, but nothing usable was left.
        return std::nullopt;
    }
    QStringList chosen = dialog.chosen.isEmpty() ? dialog.selectedFiles() : dialog.chosen;
    if (!options.canChooseDirectories) {
        // The dialog lets a folder through for every load type, so types that take files alone
        // drop folders here.
        chosen.erase(std::remove_if(chosen.begin(), chosen.end(), isDirectory), chosen.end());
    }
    return chosen;
}

} // namespace

// Accepts two layouts: a folder that holds VIDEO_TS.IFO itself, or one with a VIDEO_TS folder
// inside that does. Either way the folder with the IFO needs at least three entries, hidden ones
// included, so an IFO with just its backup beside it is not enough.
bool IsDVDFolder(const QString& path)
{
    if (path.isEmpty()) {
        return false;
    }
    // A disc mounted with default options, or copied, may spell its names in lower case.
    const auto hasDiscIFO = [](const QString& folder) {
        const QString ifo = DVDEntryIgnoringCase(folder, QStringLiteral("VIDEO_TS.IFO"));
        return !ifo.isEmpty() && QFileInfo(ifo).isFile();
    };
    if (isDirectory(path) && folderEntries(path).size() > 2 && hasDiscIFO(path)) {
        return true;
    }
    const QString videoTS = isDirectory(path) ? DVDEntryIgnoringCase(path, QStringLiteral("VIDEO_TS")) : QString();
    return !videoTS.isEmpty() && isDirectory(videoTS) && folderEntries(videoTS).size() >= 3 && hasDiscIFO(videoTS);
}

void MediaLoaderCtr::initializeTypeArrays()
{
    // Later calls return here. If the resource could not be read, the video list is still empty
    // and the next call tries again.
    if (!g_TypeArray.isEmpty() && !g_VideoTypeArray.isEmpty()) {
        return;
    }
    const QVariantMap types =
        PropertyList::readFile(AppPaths::resourcesDir() + QLatin1Char('/') + kMediaTypeResource).toMap();
    auto list = [&](const QString& key) {
        QStringList out;
        for (const QVariant& v : types.value(key).toList()) {
            out << v.toString();
        }
        return out;
    };
    g_VideoTypeArray = list(kVideoTypeKey);
    g_AudioTypeArray = list(kAudioTypeKey);
    // Image types come from what the image reader supports, not from the property list.
    g_ImageTypeArray = ImageIOHelper::readableExts();
    g_TypeArray = g_VideoTypeArray + g_AudioTypeArray;
}

// An empty filter matches nothing, so a type list that failed to load rejects files instead of
// admitting them all.
bool MediaLoaderCtr::isMediaFile(const QString& path, const QStringList& filterArray)
{
    return !filterArray.isEmpty() && filterArray.contains(lowerSuffix(path));
}

MediaLoaderCtr::MediaLoaderCtr(QObject* parent) : QObject(parent)
{
    initializeTypeArrays();
    buildWindow();
}

MediaLoaderCtr::~MediaLoaderCtr()
{
    // Whatever is still running for this sheet stops here.
    MediaLoadQueue::share().withdrawOwner(this);
    m_vobRepairCanceled = true;
    {
        // The lock must be released before the join below: the batch's thread takes the same mutex
        // to drop its job, and holding it here would leave both waiting.
        std::lock_guard lock(m_repairMutex);
        if (m_mediaRepair) {
            m_mediaRepair->stopRepair();
        }
    }
    // The batch's thread uses members of this object, so they may not be destroyed until it has
    // ended.
    joinRepairThread();
    if (m_regionTool) {
        // Disconnected before the kill, so the end of the process cannot call back into an object
        // that is being destroyed. The wait is limited to one second.
        m_regionTool->disconnect(this);
        m_regionTool->kill();
        m_regionTool->waitForFinished(1000);
        delete m_regionTool;
    }
    if (m_imageLoader && m_imageLoader->mediaLoadState() == 1) {
        m_imageLoader->cancelLoads();
    }
    if (m_window) {
        m_progress->stopAnimation();
    }
    delete m_window;
    delete m_loadDVDPreferences;
}

void MediaLoaderCtr::buildWindow()
{
    const ProgressSheet sheet =
        makeProgressSheet(QSize(kWindowWidth, kWindowHeight), QStringLiteral("MediaLoaderCtr"), localized("Cancel"));
    m_window = sheet.window;
    m_bgView = sheet.background;
    m_lblStartTitle = progressSheetLabel(m_window, 20, 18, 13);
    m_lblImportTitle = progressSheetLabel(m_window, 14, 18, 13);
    m_lblMediaTitle = progressSheetLabel(m_window, 34, 18, 13);
    // Plain text keeps a name with angle brackets from being read as rich text.
    m_lblMediaTitle->setTextFormat(Qt::PlainText);
    // The single start title and the pair of import and media titles take turns; the window begins
    // with the first.
    m_lblImportTitle->hide();
    m_lblMediaTitle->hide();
    m_progress = sheet.progress;
    m_closeBtn = sheet.cancel;
    connect(m_closeBtn, &QAbstractButton::clicked, this, &MediaLoaderCtr::cancelButtonClick);
}

void MediaLoaderCtr::runSheetForWindow(QWidget* parentWindow, int32_t type, const QStringList& paths)
{
    // Without source items, getDisplayName has no names to offer and returns the path.
    beginRun(parentWindow, type, paths, {});
}

void MediaLoaderCtr::runSheetForWindow(QWidget* parentWindow, int32_t type,
                                       const QList<std::shared_ptr<MediaAdderInfo>>& items)
{
    QStringList paths;
    for (const auto& item : items) {
        // Null items give no path but stay in the list that is passed on, which is why
        // getDisplayName tests for them again.
        if (item) {
            paths << item->urlString();
        }
    }
    beginRun(parentWindow, type, paths, items);
}

void MediaLoaderCtr::beginRun(QWidget* parentWindow, int32_t type, const QStringList& paths,
                              const QList<std::shared_ptr<MediaAdderInfo>>& items)
{
    IM_Logger::share().logInfo("%s, filepatharray:%s", __func__, qUtf8Printable(paths.join(QLatin1Char(','))));
    // Tested before anything is stored, so a refused call leaves the items and paths of the
    // current run untouched. The delegate is not told of the refusal.
    if (m_running) {
        IM_Logger::share().logError("%s: the sheet already has a run, the new one is refused", __func__);
        return;
    }
    m_sourceItems = items;
    startRun(parentWindow, type, paths);
}

void MediaLoaderCtr::startRun(QWidget* parentWindow, int32_t type, const QStringList& paths)
{
    m_sourcePaths = paths;
    m_importType = type;
    m_parentWnd = parentWindow;
    // The cast turns a negative type into a huge number, so one comparison rejects both ends: -1
    // becomes 4294967295. Such a type starts no run and leaves m_running false. It also keeps the
    // shift below within the mask.
    if (static_cast<uint32_t>(type) > 14) {
        return;
    }
    m_running = true;
    // 13758 has bits 1, 2, 3, 4, 5, 7, 8, 10, 12 and 13 set. Type 1 therefore asks the user, while
    // types 0 and 6 use the paths they were given. The paths passed in with a panel type are not
    // loaded.
    if ((kOpenPanelTypes >> type) & 1u) {
        loadWithOpenPanel();
    } else {
        loadFilesWithType(type, paths);
    }
}

MediaLoaderCtr::OpenPanelOptions MediaLoaderCtr::openPanelOptionsForType(int32_t type)
{
    initializeTypeArrays();
    enum class Types { Media, Video, Image, Iso, IsoOrPackage, Ifo, Package };
    // What the panel offers for one load type: dvdFolderKey picks the preference that holds the
    // start folder, folders and several set what may be selected, and types names the suffix list.
    struct Row {
        int32_t type;
        bool dvdFolderKey;
        bool folders;
        bool several;
        Types types;
    };
    static constexpr Row rows[] = {
        {1, false, true, true, Types::Media},        {2, true, true, false, Types::IsoOrPackage},
        {3, true, true, false, Types::Iso},          {4, true, true, false, Types::Ifo},
        {5, true, true, false, Types::Package},      {7, false, false, false, Types::Media},
        {8, true, true, false, Types::IsoOrPackage}, {10, false, true, true, Types::Video},
        {12, false, false, false, Types::Video},     {13, false, true, true, Types::Image},
    };
    OpenPanelOptions options;
    options.prompt = localized("Load");
    // A type without a row gets just the prompt and the fallback folder; the other options keep
    // their defaults.
    const Row* row = std::find_if(std::begin(rows), std::end(rows), [type](const Row& r) { return r.type == type; });
    QString stored;
    if (row != std::end(rows)) {
        options.canChooseDirectories = row->folders;
        options.allowsMultipleSelection = row->several;
        switch (row->types) {
        case Types::Media:
            options.allowedFileTypes = g_TypeArray;
            break;
        case Types::Video:
            options.allowedFileTypes = g_VideoTypeArray;
            break;
        case Types::Image:
            options.allowedFileTypes = g_ImageTypeArray;
            break;
        case Types::Iso:
            options.allowedFileTypes = {QStringLiteral("iso")};
            break;
        case Types::IsoOrPackage:
            options.allowedFileTypes = {QStringLiteral("iso"), QStringLiteral("dvdmedia")};
            break;
        case Types::Ifo:
            options.allowedFileTypes = {QStringLiteral("IFO"), QStringLiteral("ifo")};
            break;
        case Types::Package:
            options.allowedFileTypes = {QStringLiteral("dvdmedia")};
            break;
        }
        stored = CommonFunUI::dirForPreferencesKey(row->dvdFolderKey ? DefaultOpenDVDPathKey : DefaultOpenVideoPathKey);
    }
    // A remembered folder may be gone, for instance with an unmounted disc, so it has to exist to
    // be used.
    options.startFolder = !stored.isEmpty() && QFileInfo::exists(stored) ? stored : fallbackStartFolder();
    return options;
}

void MediaLoaderCtr::loadWithOpenPanel()
{
    const OpenPanelOptions options = openPanelOptionsForType(m_importType);
    const std::optional<QStringList> chosen =
        fileChooser() ? fileChooser()(m_parentWnd, options) : runOpenPanel(m_parentWnd, options);
    // A cancelled panel still ends the run through the delegate; otherwise m_running would refuse
    // the next one.
    if (!chosen) {
        sendDelegateResult();
        return;
    }
    if (!chosen->isEmpty()) {
        // The parent of the first choice is remembered, so after picking the folder /films/disc
        // the panel next opens in /films.
        const QString folder = QFileInfo(chosen->first()).absolutePath();
        // Read before the type is changed below: type 4 has its bit set in the mask, type 1, which
        // it becomes, has not.
        const bool dvdKey = (kDVDPathTypes >> m_importType) & 1u;
        CommonFunUI::setDir(folder, dvdKey ? DefaultOpenDVDPathKey : DefaultOpenVideoPathKey);
    }
    // Types 3 and 4 exist for the panel's sake. loadFilesWithType would end a run of either at
    // once, so they go on as 2 and 1.
    if (m_importType == 4) {
        m_importType = 1;
    } else if (m_importType == 3) {
        m_importType = 2;
    }
    loadFilesWithType(m_importType, *chosen);
}

// Every branch has to end in a loader or in sendDelegateResult; a return without either would
// leave m_running set and block later runs.
void MediaLoaderCtr::loadFilesWithType(int32_t type, const QStringList& paths)
{
    if (type > 15 || type < 0 || type == 3 || type == 4 || type == 15) {
        sendDelegateResult();
        return;
    }
    // The disc types and the one-file types take exactly one path.
    const bool onePathType = type == 2 || type == 5 || type == 6 || type == 7 || type == 8 || type == 9;
    // The branches below call paths.first(), which needs this check.
    if (onePathType && paths.size() != 1) {
        sendDelegateResult();
        return;
    }
    switch (type) {
    case 2:
    case 5:
    case 8:
    case 9: {
        const QString path = paths.first();
        if (isDirectory(path)) {
            if (!IsDVDFolder(path)) {
                // The delegate hears of the end first, as the timer fires later from the event
                // loop. If the loader is deleted within the half second, Qt drops the call.
                QTimer::singleShot(500, this, &MediaLoaderCtr::runDVDWarnIngAlert);
                sendDelegateResult();
                return;
            }
            m_sourcePaths = paths;
            loadDVD(path);
            return;
        }
        // A single file that is no disc image ends the run like every other one: with no result.
        if (lowerSuffix(path) != QLatin1String("iso") || type == 5) {
            sendDelegateResult();
            return;
        }
        // Type 2 queues the image like an ordinary file, while types 8 and 9 go through loadISO.
        if (type == 2) {
            m_sourcePaths = paths;
            performLoadFiles(paths);
            return;
        }
        loadISO(path);
        return;
    }
    case 6:
    case 7: {
        const QString path = paths.first();
        if (!isDirectory(path)) {
            // For these two types a file has to be video or audio; a disc image is accepted just
            // as a folder, not as a file.
            if (isMediaFile(path, g_TypeArray)) {
                performLoadFiles(paths);
            } else {
                sendDelegateResult();
            }
            return;
        }
        if (IsDVDFolder(path)) {
            loadDVD(path);
        } else {
            sendDelegateResult();
        }
        return;
    }
    case 13:
    case 14:
        loadImages(paths);
        return;
    default:
        break;
    }

    // General loads: 0, 1, 10, 11, 12.
    const bool videoOnly = type == 10 || type == 11;
    // Types 10 and 11 leave audio files out.
    const QStringList& list = videoOnly ? g_VideoTypeArray : g_TypeArray;
    // These types may load a disc, and then just when it is the sole path of the run.
    const bool discTypes = type == 0 || type == 1 || type == 12;
    QStringList collection;

    // One camcorder folder decides for the whole run: such folders go to the handler and the other
    // paths are passed over.
    const bool camcorder =
        m_allowAvchd && !paths.isEmpty() &&
        std::any_of(paths.begin(), paths.end(), [&](const QString& p) { return isDirectory(p) && isAVCHDFolder(p); });
    if (camcorder) {
        for (const QString& path : paths) {
            if (isDirectory(path) && isAVCHDFolder(path)) {
                // The handler cannot be null here, since isAVCHDFolder is false without one.
                avchdHandler()->addAVCHDFolder(path);
            }
        }
        // The folders are with the handler, so the queue gets a request without files to carry the
        // run on.
        performLoadFiles({});
        return;
    }
    // A disc among several paths ends the run with no result, even when files were already
    // collected: a video followed by an iso image loads neither. An unknown file is merely logged
    // and skipped.
    for (const QString& path : paths) {
        if (!isDirectory(path)) {
            const QString ext = lowerSuffix(path);
            // An IFO file is taken whether or not the type list names it.
            if (isMediaFile(path, list) || ext == QLatin1String("ifo")) {
                collection << path;
            } else if (isDiscImageOrPackage(path)) {
                if (discTypes && paths.size() == 1) {
                    m_sourcePaths = {path};
                    loadDVD(path);
                } else {
                    sendDelegateResult();
                }
                return;
            } else {
                IM_Logger::share().logError("Unrecognized file format: %s", qUtf8Printable(LoggedValue::capped(path)));
            }
            continue;
        }
        if (IsDVDFolder(path)) {
            if (discTypes && paths.size() == 1) {
                m_sourcePaths = {path};
                loadDVD(path);
            } else {
                sendDelegateResult();
            }
            return;
        }
        const QString folder = QDir(path).absolutePath();
        // Looks at the folder's direct entries, in name order; media in deeper folders is not
        // found.
        for (const QString& entry : QDir(path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name)) {
            if (isMediaFile(entry, list)) {
                collection << folder + QLatin1Char('/') + entry;
            }
        }
    }

    // The files of one title set stand for their IFO file, once.
    QStringList mapped;
    for (const QString& path : collection) {
        const QString ext = lowerSuffix(path);
        if (ext == QLatin1String("vob") || ext == QLatin1String("bup")) {
            // Two VOB files that lead to the same IFO leave one entry, at the place of the first.
            // A file without an IFO stays in the list under its own path and may be repaired
            // later.
            const QString ifo = GetCorrespondingIfoFile(path);
            if (!ifo.isEmpty()) {
                if (!mapped.contains(ifo)) {
                    mapped << ifo;
                }
                continue;
            }
        }
        mapped << path;
    }
    QStringList folders;
    for (const QString& path : mapped) {
        if (lowerSuffix(path) == QLatin1String("ifo")) {
            const QString folder = QFileInfo(path).absolutePath();
            // Each folder is noted once, so two title sets in one folder cost a single run of the
            // region tool.
            if (!folders.contains(folder)) {
                folders << folder;
            }
        }
    }
    checkRegionsThenRepair(mapped, folders);
}

// Works through the folders one at a time: each call takes the first, and the tool's callback
// calls again with the rest. With two folders it is entered three times, the last time with an
// empty list that leads on to the repair. The tool's answer is not looked at here, so the chain
// goes on either way.
void MediaLoaderCtr::checkRegionsThenRepair(QStringList collection, QStringList folders)
{
    if (folders.isEmpty()) {
        repairThenLoad(std::move(collection));
        return;
    }
    const QString folder = folders.takeFirst();
    runRegionTool(folder, [this, collection = std::move(collection), folders = std::move(folders)](
                              bool, const QString&) { checkRegionsThenRepair(collection, folders); });
}

void MediaLoaderCtr::repairThenLoad(QStringList collection)
{
    // Also changes the collection, putting current copies in place of their sources, so the
    // positions belong to the list as it is after this call.
    const QList<int> positions = replaceRepairedMediaFiles(collection);
    if (!positions.isEmpty()) {
        showVOBRepairAlert(std::move(collection), positions);
        return;
    }
    performLoadFiles(collection);
}

void MediaLoaderCtr::performLoadFiles(const QStringList& paths)
{
    // Replaces the paths the run began with by the ones really loaded, with IFO files and repaired
    // copies in place.
    m_sourcePaths = paths;
    enqueueRun(paths, false);
}

void MediaLoaderCtr::enqueueRun(const QStringList& files, bool isDVD)
{
    MediaLoadQueue::Request request;
    request.files = files;
    request.isDVD = isDVD;
    request.fastLoadType = 0;
    request.owner = this;
    request.delegate = this;
    // Acts on a refusal alone: the sheet is hidden and the run ended, which frees the loader for
    // the next one.
    request.completion = [this](const QVLoadingInfo&, bool refused) {
        if (refused) {
            hideProgressSheet();
            sendDelegateResult();
        }
    };
    // Kept so that cancelButtonClick can tell whether the request now running is this loader's.
    m_requestId = MediaLoadQueue::share().enqueue(std::move(request));
}

void MediaLoaderCtr::loadImages(const QStringList& paths)
{
    QStringList taken;
    for (const QString& path : paths) {
        const QFileInfo info(path);
        // Missing paths are passed over in silence, and the rest still load.
        if (!info.exists()) {
            continue;
        }
        if (!info.isDir()) {
            if (isMediaFile(path, g_ImageTypeArray)) {
                taken << path;
            }
            continue;
        }
        const QString folder = info.absoluteFilePath();
        // One level deep and files alone, so a folder named like a picture is not taken.
        for (const QFileInfo& entry : QDir(path).entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name)) {
            if (isMediaFile(entry.fileName(), g_ImageTypeArray)) {
                taken << folder + QLatin1Char('/') + entry.fileName();
            }
        }
    }
    if (!m_imageLoader) {
        // Made at the first image run and kept for later ones, so a factory set afterwards does
        // not affect this loader.
        m_imageLoader = imageLoaderFactory() ? imageLoaderFactory()() : std::make_unique<QVImageLoader>();
    }
    m_sourcePaths = taken;
    // A refused run is ended here, since nothing else would report it to the delegate.
    if (!m_imageLoader->loadFiles(taken, 1, this)) {
        IM_Logger::share().logError("%s: the image loader refused the run", __func__);
        sendDelegateResult();
    }
}

bool MediaLoaderCtr::isAVCHDFolder(const QString& path) const
{
    return avchdHandler() && avchdHandler()->isAVCHDFolder(path);
}

bool MediaLoaderCtr::isShouldAcceptDragWithType(int32_t type, const QList<std::shared_ptr<MediaAdderInfo>>& items)
{
    QStringList paths;
    for (const auto& item : items) {
        if (item) {
            paths << item->urlString();
        }
    }
    return isShouldAcceptDragWithType(type, paths);
}

bool MediaLoaderCtr::isShouldAcceptDragWithType(int32_t type, const QStringList& paths)
{
    initializeTypeArrays();
    if (type == 15) {
        if (paths.size() != 1) {
            return false;
        }
        // A folder has to be a DVD folder; a file is judged by its suffix.
        const QString& path = paths.first();
        return isDirectory(path) ? IsDVDFolder(path) : isDiscImageOrPackage(path);
    }
    if (paths.isEmpty()) {
        return false;
    }
    if (type == 9 || type == 6) {
        // An empty list was turned away above, so exactly one path is left for first().
        if (paths.size() > 1) {
            return false;
        }
        const QString& path = paths.first();
        if (isDirectory(path)) {
            return IsDVDFolder(path);
        }
        return type == 9 ? isDiscImageOrPackage(path) : isMediaFile(path, g_TypeArray);
    }
    // Beyond the types handled above, just 0 and 11 accept a drop.
    if (type != 0 && type != 11) {
        return false;
    }
    const QStringList& list = type == 0 ? g_TypeArray : g_VideoTypeArray;
    // The first path that settles the question gives the answer. An unknown or missing file is
    // passed over, so a text file followed by a video is accepted; an existing folder settles it
    // either way, so an empty folder before the same video is refused.
    for (const QString& path : paths) {
        const QFileInfo info(path);
        if (!info.exists()) {
            continue;
        }
        if (info.isDir()) {
            if (avchdHandler() && avchdHandler()->isAVCHDFolder(path)) {
                return true;
            }
            if (IsDVDFolder(path)) {
                // Matches loadFilesWithType, which loads a disc for type 0 only when it comes
                // alone.
                return type == 0 && paths.size() == 1;
            }
            for (const QString& entry : QDir(path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
                if (isMediaFile(entry, list) || (type == 0 && isDiscImageOrPackage(entry))) {
                    return true;
                }
            }
            return false;
        }
        if (isMediaFile(path, list)) {
            return true;
        }
        if (isDiscImageOrPackage(path)) {
            return type == 0;
        }
    }
    return false;
}

void MediaLoaderCtr::cancelButtonClick()
{
    if (m_vobRepairing) {
        IM_Logger::share().logInfo("Cancel VobRepairing");
        // Set before the lock is taken: if the job is not published yet, the batch's thread still
        // sees the flag before starting it.
        m_vobRepairCanceled = true;
        std::lock_guard lock(m_repairMutex);
        if (m_mediaRepair) {
            m_mediaRepair->stopRepair();
        }
        // Nothing of this run is queued while a repair is on. The batch ends by itself and
        // repairBatchEnded hides the sheet.
        return;
    }
    IM_Logger::share().logInfo("cancle load files");
    // The queue's loader is shared, so it is stopped only while it works on this loader's own
    // request; otherwise another owner's load would be cut off.
    if (MediaLoadQueue::share().isRunning(m_requestId)) {
        MediaLoadQueue::share().loader().cancelLoads();
    }
    if (m_imageLoader && m_imageLoader->mediaLoadState() == 1) {
        m_imageLoader->cancelLoads();
    }
}

void MediaLoaderCtr::sendDelegateResult(const QVariantList& result, const QVariantList& cancelFiles)
{
    // Cleared before the delegate is called, so the delegate may start the next run from within
    // its callback.
    m_running = false;
    m_requestId = 0;
    if (m_delegate) {
        m_delegate->importFileDidEnd(this, result, cancelFiles);
    }
}

void MediaLoaderCtr::runDVDWarnIngAlert()
{
    MGMessageBox::beginSheetMessageDefaultButton(localized("Please select a standard DVD Folder"), localized("OK"),
                                                 QImage(), QSizeF(), m_parentWnd);
}

QString MediaLoaderCtr::getDisplayName(const QString& path) const
{
    // The first item with the same path and a name that is not empty wins; with no match, the path
    // itself is shown.
    for (const auto& item : m_sourceItems) {
        if (item && item->urlString() == path && !item->displayName().isEmpty()) {
            return item->displayName();
        }
    }
    return path;
}

void MediaLoaderCtr::setFileChooser(FileChooser chooser)
{
    // Applies to all loaders; an empty function brings back the built-in dialog.
    fileChooser() = std::move(chooser);
}

void MediaLoaderCtr::setAVCHDHandler(IAVCHDFolderHandler* handler)
{
    // The pointer is stored as it is, so the handler must outlive its use here or be reset to null
    // first.
    avchdHandler() = handler;
}

void MediaLoaderCtr::setImageLoaderFactory(std::function<std::unique_ptr<IImageLoader>()> factory)
{
    imageLoaderFactory() = std::move(factory);
}
