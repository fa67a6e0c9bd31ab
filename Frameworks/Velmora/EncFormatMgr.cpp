/*
 * Holds the formats a conversion can choose from: the built-in catalogue, which is loaded once,
 * and the user's own formats, which are kept in a JSON file and hung into the same category tree.
 * A custom format is a built-in base plus stored settings, checked field by field when it is
 * loaded or added. Changes are written to disk first and taken over in memory only when that
 * succeeded. m_mutex guards the custom entries and the recent list, while sharedMutex() guards the
 * one shared instance and those waiting for it.
 */
#include "Velmora/EncFormatMgr.h"

#include "Velmora/FormatCatalogue.h"
#include "Velmora/FormatCategory.h"
#include "Velmora/FormatItem.h"

#include "Basterra/BasterraHelpers.h"
#include "Basterra/IM_Logger.h"
#include "Platform/PlacedFile.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Written as the file's "format" value and required again on reading, so other JSON is not taken
// for a format list.
constexpr const char* kCustomFormat = "velmora-custom-formats";
// The highest version read here; a file with a higher one is locked rather than rewritten.
constexpr int kCustomVersion = 1;
// Also the limit for the recent list and for files that are only searched for ids.
constexpr qint64 kMaxCustomFileSize = 1024 * 1024;
constexpr int kMaxRecent = 10;
constexpr int kMaxTitleLength = 100;

// Callers hold sharedMutex() while they touch the slot.
std::unique_ptr<EncFormatMgr>& sharedSlot()
{
    static std::unique_ptr<EncFormatMgr> instance;
    return instance;
}

std::mutex& sharedMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Turns the common write errors into the manager's own codes and passes others through. An errno
// of 0 becomes EIO, so a failure never carries code 0.
int codeForErrno(int error)
{
    switch (error) {
    case EACCES:
    case EPERM:
        return kEncFormatMgrErrorNoPermission;
    case EROFS:
        return kEncFormatMgrErrorReadOnly;
    case ENOSPC:
        return kEncFormatMgrErrorDiskFull;
    default:
        return error ? error : EIO;
    }
}

// The message is logged even when the caller passes no `error`.
void fail(EncFormatMgrError* error, int code, const QString& message)
{
    IM_Logger::share().logError("%s", qUtf8Printable(message));
    if (error) {
        error->domain = kEncFormatMgrErrorDomain;
        error->code = code;
        error->message = message;
    }
}

// The errno of a failed write into `folder`; asks the file system when the call left none.
int writeErrno(const QString& folder, int seen)
{
    if (seen) {
        return seen;
    }
    if (::access(QFile::encodeName(folder).constData(), W_OK) != 0) {
        return errno;
    }
    return EIO;
}

// Writes `data` through a temporary file and a rename, so a crash or a full disk leaves the old
// file whole. `privateFiles` (the manager's own files) makes the folder and the file readable by the owner
// only; an export into a folder the user chose leaves the folder's and the umask's modes alone. `backup`
// copies the old file to "<path>.bak".
bool writeAtomically(const QString& path, const QByteArray& data, bool backup, bool privateFiles,
                     EncFormatMgrError* error)
{
    const QString folder = QFileInfo(path).absolutePath();
    // Cleared so that an errno left by some earlier call is not taken for the reason of this one.
    errno = 0;
    if (!QDir().mkpath(folder)) {
        // The folder itself does not exist, so its parent is the one asked about write permission.
        const int e = writeErrno(QFileInfo(folder).absolutePath(), errno);
        fail(error, codeForErrno(e),
             QStringLiteral("The folder %1 cannot be made: %2.").arg(folder, QString::fromLocal8Bit(std::strerror(e))));
        return false;
    }
    if (privateFiles) {
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    // Written whole with the right permissions; on failure `file` holds the errno and the reason.
    const auto place = [privateFiles](const QByteArray& bytes, PlacedFile& file) {
        // For an export, 0666 is what the umask then narrows; the manager's own files start at
        // 0600.
        if (!file.open(privateFiles ? 0600 : 0666)) {
            return false;
        }
        if (privateFiles) {
            ::fchmod(file.fd(), 0600); // a file that was readable by others no longer is
        }
        return file.write(bytes) && file.commit();
    };
    // The copy is made before the new data goes in place, while `path` still holds the old
    // content. A missing file leaves an existing backup as it is.
    if (backup && QFileInfo::exists(path)) {
        // Through a placed file too: a failed copy leaves the previous backup whole.
        const QString backupPath = path + kCustomFormatBackupSuffix;
        QFile old(path);
        PlacedFile copy(backupPath);
        bool copied = old.open(QIODevice::ReadOnly);
        if (copied) {
            const QByteArray previous = old.readAll();
            copied = old.error() == QFileDevice::NoError && place(previous, copy);
        }
        // A failed backup is logged but does not stop the save.
        if (!copied) {
            IM_Logger::share().logError("The backup %s cannot be written: %s", qUtf8Printable(backupPath),
                                        qUtf8Printable(copy.errorString()));
        }
    }
    PlacedFile file(path);
    if (!place(data, file)) {
        // The placed file's own errno comes first; only when it has none is the folder asked.
        const int e = codeForErrno(file.error() ? file.error() : writeErrno(folder, errno));
        fail(error, e, QStringLiteral("%1 cannot be written: %2.").arg(path, file.errorString()));
        return false;
    }
    return true;
}

// Returns an empty string for a usable title, else a phrase that callers put into their own
// sentence. The length counts UTF-16 units, so a character outside the basic plane counts as two.
QString titleProblem(const QString& title)
{
    if (title.isEmpty() || title.size() > kMaxTitleLength) {
        return QStringLiteral("a title needs 1 to %1 characters").arg(kMaxTitleLength);
    }
    for (QChar c : title) {
        if (c.category() == QChar::Other_Control || c == QLatin1Char('/') || c.isNull()) {
            return QStringLiteral("a title may not hold control characters or \"/\"");
        }
    }
    return {};
}

// The keys are the ones makeCustomItem() reads back; a key changed here must change there too, or
// new formats are refused for a missing value.
QJsonObject settingsToJson(const tagEncodeParamEx& param)
{
    QJsonObject video{{QStringLiteral("enc"), FourCCToString(param.video.fourCC)},
                      {QStringLiteral("w"), param.video.width},
                      {QStringLiteral("h"), param.video.height},
                      {QStringLiteral("fps"), param.video.frameRate},
                      {QStringLiteral("bps"), param.video.bitRate},
                      {QStringLiteral("profile"), param.video.h264.profile},
                      {QStringLiteral("level"), param.video.h264.level}};
    QJsonObject audio{{QStringLiteral("enc"), FourCCToString(param.audio.fourCC)},
                      {QStringLiteral("sr"), param.audio.sampleRate},
                      {QStringLiteral("ch"), param.audio.channels},
                      {QStringLiteral("bps"), param.audio.bitRate}};
    return QJsonObject{{QStringLiteral("container"), FourCCToString(param.containerFourCC)},
                       {QStringLiteral("videoDisable"), param.VideoDisable},
                       {QStringLiteral("audioDisable"), param.AudioDisable},
                       {QStringLiteral("v"), video},
                       {QStringLiteral("a"), audio},
                       {QStringLiteral("auto"), int(param.EncAutoFlag)},
                       {QStringLiteral("use2Dto3D"), param.bUse2Dto3D != 0},
                       {QStringLiteral("type2Dto3D"), param.type2Dto3D},
                       {QStringLiteral("offset2Dto3D"), param.offset2Dto3D}};
}

} // namespace

// A failed load leaves a manager without a catalogue: lookups return null or empty lists, adding a
// format is refused, and the custom format file is not read at all. The reason stays in
// m_loadError.
EncFormatMgr::EncFormatMgr(const QString& builtInFile, const QString& customFormatFile) : m_customFile(customFormatFile)
{
    QElapsedTimer timer;
    timer.start();
    m_catalogue = FormatCatalogue::load(builtInFile, &m_loadError);
    if (!m_catalogue) {
        IM_Logger::share().logError("%s", qUtf8Printable(m_loadError));
        return;
    }
    adoptCatalogue();
    IM_Logger::share().logInfo("load format items cost %f", timer.nsecsElapsed() / 1e9);
}

EncFormatMgr::EncFormatMgr(std::shared_ptr<const FormatCatalogue> catalogue, const QString& customFormatFile)
    : m_catalogue(std::move(catalogue)), m_customFile(customFormatFile)
{
    if (!m_catalogue) {
        m_loadError = QStringLiteral("The built-in format catalogue is not loaded.");
        return;
    }
    adoptCatalogue();
}

// Points the built-in items at this manager and then reads the user's files. m_nextId starts at
// the catalogue's base, and the loaders only ever raise it.
void EncFormatMgr::adoptCatalogue()
{
    m_nextId = m_catalogue->customIdBase();
    for (const auto& category : m_catalogue->categories()) {
        for (const auto& sub : category->children()) {
            for (const auto& item : sub->formatItems()) {
                item->setEncFileFormatMgr(this);
            }
        }
    }
    // The order matters: loadRecent() keeps only ids it can find, so custom formats must be in
    // place first or they would drop out of the recent list.
    if (!m_customFile.isEmpty()) {
        loadCustomFormats();
        loadRecent();
    }
}

EncFormatMgr::~EncFormatMgr()
{
    // Custom items live in the built-in tree; take them out so the tree holds built-in formats only.
    for (const CustomEntry& entry : m_custom) {
        if (entry.item && entry.item->category()) {
            entry.item->category()->removeFormatItem(entry.item.get());
        }
    }
}

namespace {

// The files a background load was asked for, until the instance is made.
struct PendingLoad {
    QString builtInFile;
    QString customFormatFile;
    // Stays joinable after its work has ended, until waitForBackgroundLoad() joins it. That has to
    // happen before the program exits, since destroying a joinable std::thread ends the process
    // abnormally.
    std::thread worker;
};

PendingLoad& pendingLoad()
{
    static PendingLoad pending;
    return pending;
}

// Who waits for the instance to be made; guarded by sharedMutex().
std::vector<std::function<void(EncFormatMgr&)>>& madeListeners()
{
    static std::vector<std::function<void(EncFormatMgr&)>> listeners;
    return listeners;
}

} // namespace

// Makes the instance on the first call that has a file to load, either its own argument or the one
// set by setSharedManagerFiles(). Later calls ignore their arguments and return the same instance.
// Null when no file is known yet. The load runs under sharedMutex(), so other callers wait for it
// and nothing in the constructor may ask for the shared manager.
EncFormatMgr* EncFormatMgr::sharedManager(const QString& builtInFile, const QString& customFormatFile)
{
    std::vector<std::function<void(EncFormatMgr&)>> listeners;
    EncFormatMgr* manager = nullptr;
    {
        std::lock_guard lock(sharedMutex());
        std::unique_ptr<EncFormatMgr>& slot = sharedSlot();
        // Tells the call that made the instance from the later ones, so waiting listeners are
        // taken over and called once.
        const bool wasMade = bool(slot);
        if (!slot && !builtInFile.isEmpty()) {
            slot = std::make_unique<EncFormatMgr>(builtInFile, customFormatFile);
        } else if (!slot && !pendingLoad().builtInFile.isEmpty()) {
            slot = std::make_unique<EncFormatMgr>(pendingLoad().builtInFile, pendingLoad().customFormatFile);
        }
        manager = slot.get();
        if (manager && !wasMade) {
            // The swap empties the shared list, leaving this call the only owner of the listeners.
            // They run on the thread that made the instance, which may be the background worker.
            listeners.swap(madeListeners());
        }
    }
    // Outside the lock: a listener may ask for the instance again.
    for (const auto& listener : listeners) {
        listener(*manager);
    }
    return manager;
}

// Never starts a load, but waits when one is under way, because the loading thread holds the
// mutex.
EncFormatMgr* EncFormatMgr::sharedManagerIfMade()
{
    std::lock_guard lock(sharedMutex());
    return sharedSlot().get();
}

// Calls the listener at once, on the caller's thread, when the instance exists. The test and the
// entry into the list share one lock, so an instance made in between cannot be missed.
void EncFormatMgr::whenSharedManagerMade(std::function<void(EncFormatMgr&)> listener)
{
    EncFormatMgr* manager = nullptr;
    {
        std::lock_guard lock(sharedMutex());
        manager = sharedSlot().get();
        if (!manager) {
            madeListeners().push_back(std::move(listener));
            return;
        }
    }
    listener(*manager);
}

// Only notes the files; nothing is loaded yet. Without effect once the instance exists.
void EncFormatMgr::setSharedManagerFiles(const QString& builtInFile, const QString& customFormatFile)
{
    std::lock_guard lock(sharedMutex());
    if (!sharedSlot()) {
        pendingLoad().builtInFile = builtInFile;
        pendingLoad().customFormatFile = customFormatFile;
    }
}

// Does nothing, and does not call `whenLoaded`, when the instance exists, no file was set, or a
// load was started before and not yet joined. Otherwise `whenLoaded` runs on the worker thread,
// also when the catalogue could not be read, since the manager exists even then.
void EncFormatMgr::loadSharedManagerInBackground(std::function<void(EncFormatMgr&)> whenLoaded)
{
    {
        std::lock_guard lock(sharedMutex());
        if (sharedSlot() || pendingLoad().builtInFile.isEmpty() || pendingLoad().worker.joinable()) {
            return;
        }
    }
    pendingLoad().worker = std::thread([whenLoaded = std::move(whenLoaded)] {
        if (EncFormatMgr* manager = sharedManager(); manager && whenLoaded) {
            whenLoaded(*manager);
        }
    });
}

// Joins without holding sharedMutex(): the worker needs that mutex to make the instance, so
// holding it here would block both. Not to be called from the worker itself.
void EncFormatMgr::waitForBackgroundLoad()
{
    if (pendingLoad().worker.joinable()) {
        pendingLoad().worker.join();
    }
}

// The empty names make the other overload use the files set beforehand, if there are any.
EncFormatMgr* EncFormatMgr::sharedManager()
{
    return sharedManager(QString(), QString());
}

// The recent list lies beside the custom format file; without such a file there is none, and the
// list lives in memory only.
QString EncFormatMgr::recentFormatsFile() const
{
    if (m_customFile.isEmpty()) {
        return {};
    }
    return QFileInfo(m_customFile).absoluteDir().filePath(kRecentFormatsFileName);
}

QList<std::shared_ptr<FormatCategory>> EncFormatMgr::formatCategorys() const
{
    return m_catalogue ? m_catalogue->categories() : QList<std::shared_ptr<FormatCategory>>();
}

// The caller holds m_mutex. Entries without an item, which were read but could not be used, are
// passed over.
std::shared_ptr<FormatItem> EncFormatMgr::customItemLocked(int32_t iD) const
{
    for (const CustomEntry& entry : m_custom) {
        if (entry.item && entry.item->iD() == iD) {
            return entry.item;
        }
    }
    return nullptr;
}

// Built-in formats are searched first and without a lock; only the custom entries need m_mutex. As
// the method takes that mutex itself, the other methods call it before locking or after letting
// go.
std::shared_ptr<FormatItem> EncFormatMgr::formatItemForID(int32_t iD) const
{
    if (!m_catalogue) {
        return nullptr;
    }
    if (auto item = m_catalogue->itemForID(iD)) {
        return item;
    }
    std::lock_guard lock(m_mutex);
    return customItemLocked(iD);
}

// Titles are compared exactly, case included, and a built-in format comes before a custom one.
std::shared_ptr<FormatItem> EncFormatMgr::formatItemForTitle(const QString& title) const
{
    if (!m_catalogue) {
        return nullptr;
    }
    for (const auto& item : m_catalogue->items()) {
        if (item->title() == title) {
            return item;
        }
    }
    std::lock_guard lock(m_mutex);
    for (const CustomEntry& entry : m_custom) {
        if (entry.item && entry.item->title() == title) {
            return entry.item;
        }
    }
    return nullptr;
}

std::shared_ptr<FormatItem> EncFormatMgr::defaultFormatItem() const
{
    return m_catalogue ? formatItemForID(m_catalogue->defaultFormatId()) : nullptr;
}

QList<std::shared_ptr<FormatItem>> EncFormatMgr::customFormats() const
{
    std::lock_guard lock(m_mutex);
    QList<std::shared_ptr<FormatItem>> items;
    for (const CustomEntry& entry : m_custom) {
        if (entry.item) {
            items.append(entry.item);
        }
    }
    return items;
}

// Copies the ids under the lock and looks them up afterwards, because formatItemForID() locks too.
// An id that no longer leads to a format is left out of the result but stays in the list.
QList<std::shared_ptr<FormatItem>> EncFormatMgr::recently() const
{
    QList<int32_t> ids;
    {
        std::lock_guard lock(m_mutex);
        ids = m_recent;
    }
    QList<std::shared_ptr<FormatItem>> items;
    for (int32_t id : ids) {
        if (auto item = formatItemForID(id)) {
            items.append(item);
        }
    }
    return items;
}

std::shared_ptr<FormatItem> EncFormatMgr::setRecentlyFormatForID(int32_t iD)
{
    std::shared_ptr<FormatItem> item = formatItemForID(iD);
    if (!item) {
        IM_Logger::share().logError("setRecentlyFormatForID: no format %d", iD);
        return nullptr;
    }
    {
        std::lock_guard lock(m_mutex);
        // Removing before prepending moves a known id to the front instead of listing it twice: 9
        // chosen in [5, 3, 9] gives [9, 5, 3]. An eleventh id pushes out the oldest.
        m_recent.removeAll(iD);
        m_recent.prepend(iD);
        while (m_recent.size() > kMaxRecent) {
            m_recent.removeLast();
        }
    }
    // Outside the lock, since saveRecent() takes it again.
    saveRecent();
    return item;
}

void EncFormatMgr::deleteRecentlyFormatWithId(int32_t iD)
{
    {
        std::lock_guard lock(m_mutex);
        // An id that was not listed costs no write.
        if (!m_recent.removeAll(iD)) {
            return;
        }
    }
    saveRecent();
}

// The recent list is a convenience: a missing, oversized or foreign file is ignored without a
// message, and the list stays empty.
void EncFormatMgr::loadRecent()
{
    QFile file(recentFormatsFile());
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxCustomFileSize) {
        return;
    }
    const QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
    if (root.value(QLatin1String("version")).toInt() != 1) {
        return;
    }
    QList<int32_t> ids;
    for (const QJsonValue& value : root.value(QLatin1String("ids")).toArray()) {
        const int32_t id = value.toInt(-1);
        // Keeps the stored order, newest first, while dropping repeats, ids of formats that are
        // gone, and whatever comes after the tenth.
        if (!ids.contains(id) && formatItemForID(id) && ids.size() < kMaxRecent) {
            ids.append(id);
        }
    }
    std::lock_guard lock(m_mutex);
    m_recent = ids;
}

// Copies the ids under the lock and writes without it. A failed write is only logged, as no caller
// could do anything about it; the list in memory keeps the change.
void EncFormatMgr::saveRecent()
{
    if (m_customFile.isEmpty()) {
        return;
    }
    QJsonArray ids;
    {
        std::lock_guard lock(m_mutex);
        for (int32_t id : m_recent) {
            ids.append(id);
        }
    }
    const QJsonObject root{{QStringLiteral("version"), 1}, {QStringLiteral("ids"), ids}};
    writeAtomically(recentFormatsFile(), QJsonDocument(root).toJson(QJsonDocument::Compact), false, true, nullptr);
}

// Reads both kinds of file: "nextId" and "formats" come from a custom format file, "ids" from the
// recent list. A "nextId" of 1005 means that 1004 may have been given out, hence the minus one. A
// file that is missing, too large or not JSON yields 0.
int32_t EncFormatMgr::highestIdIn(const QString& path) const
{
    int32_t highest = 0;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly) && file.size() <= kMaxCustomFileSize) {
        const QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
        highest = std::max(highest, root.value(QLatin1String("nextId")).toInt() - 1);
        for (const QJsonValue& value : root.value(QLatin1String("formats")).toArray()) {
            highest = std::max(highest, value.toObject().value(QLatin1String("id")).toInt());
        }
        for (const QJsonValue& value : root.value(QLatin1String("ids")).toArray()) {
            highest = std::max(highest, value.toInt());
        }
    }
    return highest;
}

// Puts a damaged custom format file out of the way under a new name, so the next save can start
// afresh without destroying it. As the file is then gone, that first save makes no backup copy and
// the existing ".bak" survives it.
void EncFormatMgr::renameAside(const QString& reason)
{
    // UTC time down to the millisecond keeps the names of several broken files apart;
    // QFile::rename() refuses a name that is taken.
    const QString aside = m_customFile + QStringLiteral(".broken-") +
                          QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddTHHmmsszzzZ"));
    if (QFile::rename(m_customFile, aside)) {
        IM_Logger::share().logError("%s: %s; moved to %s", qUtf8Printable(m_customFile), qUtf8Printable(reason),
                                    qUtf8Printable(aside));
    } else {
        // Never overwrite what could not be moved: lock the file instead.
        m_customLocked = true;
        IM_Logger::share().logError("%s: %s; it cannot be moved aside and stays untouched",
                                    qUtf8Printable(m_customFile), qUtf8Printable(reason));
    }
    // Ids are never reused: start above anything the backup or the recent list still knows.
    const int32_t highest =
        std::max(highestIdIn(m_customFile + kCustomFormatBackupSuffix), highestIdIn(recentFormatsFile()));
    // If the backup's highest id is 1004 and the recent list's is 1007, the next format gets 1008,
    // so an old reference to 1007 cannot come to mean a different format.
    m_nextId = std::max(m_nextId, highest + 1);
}

// Ends in one of four ways: no file means no custom formats; an unreadable or newer file is locked
// against saving; a damaged one is moved aside; anything else is read entry by entry, where one
// bad entry does not spoil the others.
void EncFormatMgr::loadCustomFormats()
{
    QFile file(m_customFile);
    if (!file.exists()) {
        return;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        m_customLocked = true;
        IM_Logger::share().logError("%s cannot be read: %s", qUtf8Printable(m_customFile),
                                    qUtf8Printable(file.errorString()));
        return;
    }
    if (file.size() > kMaxCustomFileSize) {
        // Closed first, because the file is about to be renamed.
        file.close();
        renameAside(QStringLiteral("larger than 1 MiB"));
        return;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
    file.close();
    const QJsonObject root = document.object();
    const QJsonValue version = root.value(QLatin1String("version"));
    // toInt() gives 0 for a number that is not whole or does not fit, so the comparison refuses a
    // version such as 1.5.
    if (!document.isObject() || root.value(QLatin1String("format")).toString() != QLatin1String(kCustomFormat) ||
        !version.isDouble() || version.toDouble() != double(version.toInt())) {
        renameAside(parseError.error != QJsonParseError::NoError ? parseError.errorString()
                                                                 : QStringLiteral("not a custom format file"));
        return;
    }
    if (version.toInt() <= kCustomVersion && !root.value(QLatin1String("formats")).isArray()) {
        // Loading it as empty would let the next save drop whatever it holds.
        renameAside(QStringLiteral("its \"formats\" is not a list"));
        return;
    }
    // A newer file may hold things this code does not know and would lose on saving, so it is
    // neither read nor moved.
    if (version.toInt() > kCustomVersion) {
        m_customLocked = true;
        IM_Logger::share().logError("%s is of a newer version (%d); it is left untouched", qUtf8Printable(m_customFile),
                                    version.toInt());
        return;
    }
    // One below the base, so that an empty list makes the base itself the next id.
    int32_t highest = m_catalogue->customIdBase() - 1;
    QSet<int32_t> ids;
    QSet<QString> titles;
    for (const QJsonValue& value : root.value(QLatin1String("formats")).toArray()) {
        const QJsonObject entry = value.toObject();
        const int32_t id = entry.value(QLatin1String("id")).toInt(-1);
        // Keeps the entry exactly as read. If no item can be made from it, it stays in m_custom
        // with a null item, and saveCustomFormats() writes it back unchanged.
        CustomEntry custom{value, nullptr};
        QString reason;
        // Ids below the base belong to built-in formats. Of two entries with one id, the first is
        // shown.
        if (id < m_catalogue->customIdBase() || ids.contains(id)) {
            reason = QStringLiteral("the id is out of range or used twice");
        } else if (titles.contains(entry.value(QLatin1String("title")).toString())) {
            reason = QStringLiteral("the title is used twice");
        } else {
            custom.item = makeCustomItem(entry, &reason);
        }
        // Counts the id even of an entry that is not shown, since it stays in the file and must
        // not be given to a new format.
        if (id >= m_catalogue->customIdBase()) {
            ids.insert(id);
            highest = std::max(highest, id);
        }
        if (custom.item) {
            // Only shown formats take up a title, so a refused entry does not block a later one of
            // the same name.
            titles.insert(custom.item->title());
            custom.item->category()->addFormatItem(custom.item);
        } else {
            IM_Logger::share().logError("custom format %d is not shown: %s", id, qUtf8Printable(reason));
        }
        m_custom.append(custom);
    }
    // The stored "nextId" can be above the highest id when the last formats were deleted: with ids
    // up to 1003 and a "nextId" of 1006, the next format gets 1006.
    m_nextId = std::max({m_nextId, highest + 1, root.value(QLatin1String("nextId")).toInt()});
}

// Builds an item from a stored entry without adding it to its category; the caller does that once
// the entry is accepted. Null with `reason` when the base is unknown or the title cannot be used.
// The id and clashes with other custom formats are the caller's to check. Settings that do not fit
// are replaced by the base's, or refuse the whole entry when `refuseFallbacks` is set. It takes no
// lock, as addCustomFormatFromItem() calls it with m_mutex held.
std::shared_ptr<FormatItem> EncFormatMgr::makeCustomItem(const QJsonObject& entry, QString* reason,
                                                         bool refuseFallbacks) const
{
    const int32_t id = entry.value(QLatin1String("id")).toInt(-1);
    const QString title = entry.value(QLatin1String("title")).toString();
    // Searched in the catalogue only, so a custom format cannot be the base of another.
    const std::shared_ptr<FormatItem> base = m_catalogue->itemForID(entry.value(QLatin1String("baseId")).toInt(-1));
    if (!base) {
        *reason = QStringLiteral("its base format is unknown");
        return nullptr;
    }
    if (const QString problem = titleProblem(title); !problem.isEmpty()) {
        *reason = problem;
        return nullptr;
    }
    for (const auto& item : m_catalogue->items()) {
        if (item->title() == title) {
            *reason = QStringLiteral("a built-in format has its title");
            return nullptr;
        }
    }
    // Start from the base's record; each stored field replaces it when valid.
    tagEncodeParamEx param;
    base->getDefaultSettings(&param);
    const QJsonObject settings = entry.value(QLatin1String("settings")).toObject();
    const QJsonObject v = settings.value(QLatin1String("v")).toObject();
    const QJsonObject a = settings.value(QLatin1String("a")).toObject();
    const FormatCatalogue& catalogue = *m_catalogue;
    QStringList fallbacks;
    // Assigns a value that passes its test. A missing or refused one leaves the base's value in
    // `param` and notes the field's name, so that all problems can be reported together.
    auto take = [&](const QJsonValue& value, auto valid, auto assign, const char* name) {
        if (value.isUndefined() || !valid(value)) {
            fallbacks.append(QLatin1String(name));
            return;
        }
        assign(value);
    };
    auto inRange = [](double low, double high) {
        return [=](const QJsonValue& value) {
            return value.isDouble() && value.toDouble() >= low && value.toDouble() <= high;
        };
    };
    // toInt() yields 0 for a fraction or a string, which lies below both lower limits used here. A
    // width of 1280 passes; 1279 is odd and 1280.5 is not whole, so both are refused.
    auto evenInRange = [](int low, int high) {
        return [=](const QJsonValue& value) {
            return value.isDouble() && value.toInt() >= low && value.toInt() <= high && value.toInt() % 2 == 0;
        };
    };
    // For an audio format the stored video fields are not looked at and do not count as fallbacks.
    if (base->data().hasVideo) {
        take(
            v.value(QLatin1String("enc")),
            [&](const QJsonValue& value) { return base->getVideoEncList().contains(StringToFourCC(value.toString())); },
            [&](const QJsonValue& value) { param.video.fourCC = StringToFourCC(value.toString()); }, "video encoder");
        take(
            v.value(QLatin1String("w")), evenInRange(128, 4096),
            [&](const QJsonValue& value) { param.video.width = value.toInt(); }, "width");
        take(
            v.value(QLatin1String("h")), evenInRange(96, 4096),
            [&](const QJsonValue& value) { param.video.height = value.toInt(); }, "height");
        take(
            v.value(QLatin1String("fps")), inRange(1, 120),
            [&](const QJsonValue& value) { param.video.frameRate = value.toDouble(); }, "frame rate");
        // 0 leaves the rate to the encoder's quality mode.
        take(
            v.value(QLatin1String("bps")),
            [](const QJsonValue& value) {
                return value.isDouble() &&
                       (value.toDouble() == 0 || (value.toDouble() >= 1000 && value.toDouble() <= 200000000.0));
            },
            [&](const QJsonValue& value) { param.video.bitRate = value.toInt(); }, "video bit rate");
        take(
            v.value(QLatin1String("profile")),
            [](const QJsonValue& value) {
                // 0 is a valid choice here, so -1 stands for a value that is not a whole number
                // and falls through the list.
                return QList<int>{0, 66, 77, 100}.contains(value.toInt(-1));
            },
            [&](const QJsonValue& value) { param.video.h264.profile = value.toInt(); }, "profile");
        take(
            v.value(QLatin1String("level")),
            [](const QJsonValue& value) { return QList<int>{0, 30, 31, 40, 41, 42, 50, 51}.contains(value.toInt(-1)); },
            [&](const QJsonValue& value) { param.video.h264.level = value.toInt(); }, "level");
        take(
            settings.value(QLatin1String("videoDisable")),
            [](const QJsonValue& value) {
                // Here -1 is itself allowed, so a value outside the list, 9, marks anything that
                // is not a whole number.
                return QList<int>{0, -1, 1}.contains(value.toInt(9));
            },
            [&](const QJsonValue& value) { param.VideoDisable = value.toInt(); }, "video switch");
    }
    take(
        a.value(QLatin1String("enc")),
        [&](const QJsonValue& value) { return base->getAudioEncList().contains(StringToFourCC(value.toString())); },
        [&](const QJsonValue& value) { param.audio.fourCC = StringToFourCC(value.toString()); }, "audio encoder");
    // Looked up after the encoder has been settled, because the sample rate and the channels are
    // judged by it. When the catalogue does not know the encoder, this is null and both tests
    // fail.
    const FormatCodecInfo* audio = catalogue.codec(param.audio.fourCC);
    take(
        a.value(QLatin1String("sr")),
        [&](const QJsonValue& value) {
            // A rate the encoder and the base's container both take.
            const FormatContainerInfo* container = catalogue.container(base->container());
            const int rate = value.toInt();
            // An empty container list sets no limit, while a list for this encoder narrows it
            // further. If the encoder takes 44100 and 48000 and the container lists only 48000 for
            // it, 44100 is refused.
            return audio && audio->sampleRates.contains(rate) && container &&
                   (container->sampleRates.isEmpty() || container->sampleRates.contains(rate)) &&
                   (!container->codecSampleRates.contains(audio->fourCC) ||
                    container->codecSampleRates.value(audio->fourCC).contains(rate));
        },
        [&](const QJsonValue& value) { param.audio.sampleRate = value.toInt(); }, "sample rate");
    take(
        a.value(QLatin1String("ch")),
        [&](const QJsonValue& value) {
            const int count = value.toInt();
            return (count == 1 || count == 2 || count == 6) && audio && count <= audio->maxChannels;
        },
        [&](const QJsonValue& value) { param.audio.channels = value.toInt(); }, "channels");
    take(
        a.value(QLatin1String("bps")), inRange(0, 200000000.0),
        [&](const QJsonValue& value) { param.audio.bitRate = value.toInt(); }, "audio bit rate");
    take(
        settings.value(QLatin1String("audioDisable")),
        [](const QJsonValue& value) {
            return QList<int>{0, -1, 1}.contains(value.toInt(9));
        },
        [&](const QJsonValue& value) { param.AudioDisable = value.toInt(); }, "audio switch");
    // The mask 126 keeps bits 1 to 6 and clears bit 0, so a stored 5 becomes 4.
    take(
        settings.value(QLatin1String("auto")), inRange(0, 126),
        [&](const QJsonValue& value) { param.EncAutoFlag = uint32_t(value.toInt()) & 126u; }, "automatic bits");
    // A missing switch counts as off and is not listed as a fallback.
    param.bUse2Dto3D = settings.value(QLatin1String("use2Dto3D")).toBool() ? 1 : 0;
    take(
        settings.value(QLatin1String("type2Dto3D")), inRange(0, 2),
        [&](const QJsonValue& value) { param.type2Dto3D = value.toInt(); }, "2D-to-3D kind");
    take(
        settings.value(QLatin1String("offset2Dto3D")), inRange(-1000, 1000),
        [&](const QJsonValue& value) { param.offset2Dto3D = value.toInt(); }, "2D-to-3D offset");
    if (!fallbacks.isEmpty() && refuseFallbacks) {
        *reason = QStringLiteral("these values are out of range: %1").arg(fallbacks.join(QStringLiteral(", ")));
        return nullptr;
    }
    // An entry from the file stays usable with its base's values; the log names the fields. The
    // stored entry itself is not corrected.
    if (!fallbacks.isEmpty()) {
        IM_Logger::share().logInfo("custom format %d takes the defaults of its base for: %s", id,
                                   qUtf8Printable(fallbacks.join(QStringLiteral(", "))));
    }
    // The container follows the base whatever the entry says, since the encoder lists and sample
    // rates above were checked against the base.
    param.containerFourCC = base->container();

    // Starts as a copy of the base's data, so whatever a custom format cannot set, such as the
    // video fields of an audio format, carries over.
    FormatItemData data = base->data();
    data.iD = id;
    data.title = title;
    data.isCustomFormat = true;
    data.baseId = base->iD();
    data.pixID = data.hasVideo ? QStringLiteral("IconVideoCustom") : QStringLiteral("IconAudioCustom");
    if (data.hasVideo) {
        data.videoFourCC = param.video.fourCC;
        data.width = param.video.width;
        data.height = param.video.height;
        data.frameRate = param.video.frameRate;
        // Bits per second in the record, thousands of them in the item: 2500000 becomes 2500.
        data.videoBitrate = param.video.bitRate / 1000.0;
        data.profile = param.video.h264.profile;
        data.level = param.video.h264.level;
        data.videoDisable = param.VideoDisable;
    }
    data.audioFourCC = param.audio.fourCC;
    data.sampleRate = param.audio.sampleRate;
    data.channel = param.audio.channels;
    data.audioBitrate = param.audio.bitRate / 1000.0;
    data.audioDisable = param.AudioDisable;
    data.use2Dto3D = param.bUse2Dto3D;
    data.type2Dto3D = param.type2Dto3D;
    data.offset2Dto3D = param.offset2Dto3D;
    data.autoFlag = param.EncAutoFlag & 126u;
    // A custom format has settings of its own, even when its base takes them from the source.
    data.sameAsSource = false;
    // The item gets the catalogue as a bare pointer, which m_catalogue keeps valid while the
    // manager lives.
    auto item = std::make_shared<FormatItem>(std::move(data), m_catalogue.get(), base->category());
    item->setEncFileFormatMgr(const_cast<EncFormatMgr*>(this));
    return item;
}

// Writes the list the caller proposes, not m_custom, so the caller can give it up when the write
// fails. Both callers hold m_mutex from copying the list until the result is taken over, which
// keeps two changes from overwriting each other.
bool EncFormatMgr::saveCustomFormats(const QList<CustomEntry>& entries, int32_t nextId, EncFormatMgrError* error)
{
    if (m_customFile.isEmpty()) {
        fail(error, kEncFormatMgrErrorReadOnly, QStringLiteral("No custom format file is set."));
        return false;
    }
    // Refused here, before any write, so a file that could not be read or understood is left as it
    // is.
    if (m_customLocked) {
        fail(error, kEncFormatMgrErrorReadOnly,
             QStringLiteral("%1 cannot be changed: it was written by a newer version or cannot be read.")
                 .arg(m_customFile));
        return false;
    }
    QJsonArray formats;
    for (const CustomEntry& entry : entries) {
        // The raw entry goes out, not one rebuilt from the item, so entries that are not shown
        // survive each save.
        formats.append(entry.raw);
    }
    const QJsonObject root{{QStringLiteral("format"), QLatin1String(kCustomFormat)},
                           {QStringLiteral("version"), kCustomVersion},
                           {QStringLiteral("nextId"), nextId},
                           {QStringLiteral("formats"), formats}};
    return writeAtomically(m_customFile, QJsonDocument(root).toJson(QJsonDocument::Indented), true, true, error);
}

// Adds a format made from `item` and `settings`, or replaces `item` when it is a custom format
// that keeps its title. Everything is prepared on copies: check, build the item, save the file,
// and only then change the category tree, m_custom and m_nextId. On failure null is returned and
// the formats are as before.
std::shared_ptr<FormatItem> EncFormatMgr::addCustomFormatFromItem(const std::shared_ptr<FormatItem>& item,
                                                                  const QString& title,
                                                                  const tagEncodeParamEx* settings,
                                                                  const QVariant& quickTimeProfile,
                                                                  EncFormatMgrError* error)
{
    Q_UNUSED(quickTimeProfile); // QuickTime options are never shown here
    if (!m_catalogue || !item || !settings) {
        fail(error, EINVAL, QStringLiteral("A custom format needs a format and a record."));
        return nullptr;
    }
    if (const QString problem = titleProblem(title); !problem.isEmpty()) {
        fail(error, EINVAL, QStringLiteral("The title \"%1\" cannot be used: %2.").arg(title, problem));
        return nullptr;
    }
    // A format made from a custom one refers to the same built-in base, so no chain of custom
    // formats arises.
    const int32_t baseId = item->isCustomFormat() ? item->baseId() : item->iD();
    std::unique_lock lock(m_mutex);
    int32_t id = 0;
    qsizetype replaceIndex = -1;
    // Saving "Phone" again as "Phone" keeps its id and its place in the list; saving it as "Phone
    // 2" adds a second format.
    if (item->isCustomFormat() && item->title() == title) {
        id = item->iD();
        for (qsizetype i = 0; i < m_custom.size(); ++i) {
            if (m_custom.at(i).item && m_custom.at(i).item->iD() == id) {
                replaceIndex = i;
            }
        }
    }
    for (const CustomEntry& entry : m_custom) {
        // The format being replaced may keep its own title. For a new one, `id` is still 0 here,
        // which is below the range of custom ids, so each custom format with that title is a
        // clash.
        if (entry.item && entry.item->title() == title && entry.item->iD() != id) {
            lock.unlock();
            fail(error, EEXIST, QStringLiteral("A custom format named \"%1\" exists already.").arg(title));
            return nullptr;
        }
    }
    int32_t nextId = m_nextId;
    // Also taken when `item` has been deleted from the list in the meantime: it then comes back
    // under a new id. The number is drawn from a local copy, so a failed save does not use it up.
    if (replaceIndex < 0) {
        id = nextId++;
    }
    const QJsonObject raw{{QStringLiteral("id"), id},
                          {QStringLiteral("title"), title},
                          {QStringLiteral("baseId"), baseId},
                          {QStringLiteral("settings"), settingsToJson(*settings)}};
    QString reason;
    // A new record is stored as given or not at all: only a file changed by hand falls back.
    std::shared_ptr<FormatItem> created = makeCustomItem(raw, &reason, true);
    if (!created) {
        lock.unlock();
        fail(error, EINVAL, QStringLiteral("The custom format \"%1\" cannot be made: %2.").arg(title, reason));
        return nullptr;
    }
    QList<CustomEntry> entries = m_custom;
    if (replaceIndex >= 0) {
        entries[replaceIndex] = CustomEntry{raw, created};
    } else {
        entries.append(CustomEntry{raw, created});
    }
    if (!saveCustomFormats(entries, nextId, error)) {
        return nullptr; // the list and the file stay as they were
    }
    // The old item is taken from m_custom, so it has to leave the tree before the list is replaced
    // below.
    if (replaceIndex >= 0 && m_custom.at(replaceIndex).item) {
        created->category()->removeFormatItem(m_custom.at(replaceIndex).item.get());
    }
    created->category()->addFormatItem(created);
    m_custom = entries;
    m_nextId = nextId;
    // setRecentlyFormatForID() locks m_mutex itself and needs the new entry to be in m_custom
    // already, or it would not find the id.
    lock.unlock();
    setRecentlyFormatForID(id);
    return created;
}

// Works as adding does: the shortened list is saved first, and the tree and m_custom follow only
// when that succeeded. Entries that could not be shown have no item and cannot be deleted here;
// they count as not found.
bool EncFormatMgr::deleteCustomFormatWithId(int32_t iD, EncFormatMgrError* error)
{
    std::unique_lock lock(m_mutex);
    QList<CustomEntry> entries = m_custom;
    std::shared_ptr<FormatItem> removed;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (entries.at(i).item && entries.at(i).item->iD() == iD) {
            removed = entries.at(i).item;
            entries.removeAt(i);
            break;
        }
    }
    if (!removed) {
        lock.unlock();
        fail(error, ENOENT, QStringLiteral("There is no custom format %1.").arg(iD));
        return false;
    }
    // m_nextId is saved unchanged, so the id of a deleted format is not given out again, not even
    // when it was the highest.
    if (!saveCustomFormats(entries, m_nextId, error)) {
        return false;
    }
    removed->category()->removeFormatItem(removed.get());
    m_custom = entries;
    lock.unlock();
    // After the lock, which the call takes itself. The recent file is written only if the format
    // was listed there.
    deleteRecentlyFormatWithId(iD);
    return true;
}

// True when the catalogue lists the encoder among those with a legal risk. Spaces around the name
// and its case do not matter, so " X264 " matches "x264". False when no catalogue is loaded.
bool EncFormatMgr::exitLegalRisk(const QString& encoder) const
{
    if (!m_catalogue) {
        return false;
    }
    const QString code = encoder.trimmed();
    for (const QString& risky : m_catalogue->legalRiskVideoEncoders()) {
        if (risky.trimmed().compare(code, Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

// Writes the category tree as it stands, three levels deep, custom formats included because they
// hang in the same tree. Only ids, titles and file extensions of formats go out, not their
// settings, so the result cannot serve as a custom format file. Without a catalogue an empty list
// is written.
bool EncFormatMgr::exportCategorys(const QString& path, EncFormatMgrError* error) const
{
    QJsonArray categories;
    for (const auto& category : formatCategorys()) {
        QJsonArray children;
        for (const auto& sub : category->children()) {
            QJsonArray formats;
            for (const auto& item : sub->formatItems()) {
                formats.append(QJsonObject{{QStringLiteral("id"), item->iD()},
                                           {QStringLiteral("title"), item->title()},
                                           {QStringLiteral("ext"), item->formatExt()}});
            }
            children.append(QJsonObject{{QStringLiteral("cID"), sub->cID()},
                                        {QStringLiteral("title"), sub->title()},
                                        {QStringLiteral("pixID"), sub->pixID()},
                                        {QStringLiteral("children"), formats}});
        }
        categories.append(QJsonObject{{QStringLiteral("cID"), category->cID()},
                                      {QStringLiteral("title"), category->title()},
                                      {QStringLiteral("pixID"), category->pixID()},
                                      {QStringLiteral("children"), children}});
    }
    const QJsonObject root{{QStringLiteral("format"), QStringLiteral("velmora-catalogue-export")},
                           {QStringLiteral("version"), 1},
                           {QStringLiteral("categories"), categories}};
    // No backup and no tightened permissions: the user chose this place, and its folder keeps its
    // modes.
    return writeAtomically(path, QJsonDocument(root).toJson(QJsonDocument::Indented), false, false, error);
}
