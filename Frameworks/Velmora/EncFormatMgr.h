#pragma once

#include "Questrel/tagEncodeParamEx.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

class FormatCatalogue;
class FormatCategory;
class FormatItem;

inline const QString kEncFormatMgrErrorDomain = QStringLiteral("EncFormatMgr");
inline constexpr int kEncFormatMgrErrorNoPermission = 513; // EACCES, EPERM
inline constexpr int kEncFormatMgrErrorReadOnly = -11102;  // EROFS, or a file of a newer version
inline constexpr int kEncFormatMgrErrorDiskFull = 640;     // ENOSPC

inline const QString kBuiltInFormatFileName = QStringLiteral("Format.pro");
inline const QString kCustomFormatFileName = QStringLiteral("CustomFormat2.pro");
inline const QString kRecentFormatsFileName = QStringLiteral("RecentFormats.json");
inline const QString kCustomFormatBackupSuffix = QStringLiteral(".bak");

// Why a change of the user's format files failed: a code of the domain "EncFormatMgr" (513,
// -11102, 640, else the errno) and a sentence with the path.
struct EncFormatMgrError {
    QString domain = kEncFormatMgrErrorDomain;
    int code = 0;
    QString message;
};

// The output-format catalogue: the built-in formats of "Format.pro" (read-only) and the user's
// custom formats of "CustomFormat2.pro", with the recently used list beside the custom file
// ("RecentFormats.json"). Made once at start through sharedManager(builtIn, custom); later calls
// return that instance. Lookups are thread-safe; changes (recently used, custom formats) belong to
// the GUI thread. A damaged custom file is renamed aside ("CustomFormat2.pro.broken-<UTC time>") and
// never overwritten; every save is atomic and keeps the previous file as "CustomFormat2.pro.bak".
class EncFormatMgr {
public:
    EncFormatMgr(const QString& builtInFile, const QString& customFormatFile);
    // Over a catalogue read before (FormatCatalogue::load), for callers that make many managers
    // over one built-in file, one manager at a time: the custom formats join that catalogue's tree
    // while the manager lives. A null catalogue gives a manager that is not loaded.
    EncFormatMgr(std::shared_ptr<const FormatCatalogue> catalogue, const QString& customFormatFile);
    ~EncFormatMgr();
    EncFormatMgr(const EncFormatMgr&) = delete;
    EncFormatMgr& operator=(const EncFormatMgr&) = delete;

    // The first call with a built-in path makes the instance; every later call (paths or not)
    // returns it. Null until it is made.
    static EncFormatMgr* sharedManager(const QString& builtInFile, const QString& customFormatFile);
    static EncFormatMgr* sharedManager();
    // The instance when it is made, else null; never makes it nor waits.
    static EncFormatMgr* sharedManagerIfMade();
    // Calls `listener` with the instance once it is made: now when it is, else on the thread that
    // makes it.
    static void whenSharedManagerMade(std::function<void(EncFormatMgr&)> listener);
    // The files the instance is made from when sharedManager() is first called without paths.
    static void setSharedManagerFiles(const QString& builtInFile, const QString& customFormatFile);
    // Makes the instance from those files on a worker thread (reading the catalogue loads libav).
    // A call of sharedManager() before it is there waits for it, or makes it itself when the
    // worker has not begun. `whenLoaded` runs on the worker with the instance.
    static void loadSharedManagerInBackground(std::function<void(EncFormatMgr&)> whenLoaded = {});
    // Waits for a background load to end (before the process quits).
    static void waitForBackgroundLoad();

    // False when "Format.pro" could not be read or failed its check (loadError says why); the
    // manager then offers no format.
    bool isLoaded() const { return m_catalogue != nullptr; }
    QString loadError() const { return m_loadError; }
    std::shared_ptr<const FormatCatalogue> catalogue() const { return m_catalogue; }
    QString customFormatFile() const { return m_customFile; }
    QString recentFormatsFile() const;

    QList<std::shared_ptr<FormatCategory>> formatCategorys() const;
    // Built-in and custom formats the machine can write; null when unknown.
    std::shared_ptr<FormatItem> formatItemForID(int32_t iD) const;
    // The first format of that exact title in catalogue order, built-in formats before custom ones.
    std::shared_ptr<FormatItem> formatItemForTitle(const QString& title) const;
    std::shared_ptr<FormatItem> defaultFormatItem() const;
    QList<std::shared_ptr<FormatItem>> customFormats() const;

    // Most recent first, at most 10.
    QList<std::shared_ptr<FormatItem>> recently() const;
    // Puts the format first; null (and a log line) when the id is unknown.
    std::shared_ptr<FormatItem> setRecentlyFormatForID(int32_t iD);
    void deleteRecentlyFormatWithId(int32_t iD);

    // A custom format from `item` (built-in or custom) under `title` with the record `settings`.
    // Saving a custom format under its own title updates it in place. Null with `error` filled when
    // the title is not usable or the file cannot be written (513, -11102, 640, errno).
    std::shared_ptr<FormatItem> addCustomFormatFromItem(const std::shared_ptr<FormatItem>& item, const QString& title,
                                                        const tagEncodeParamEx* settings,
                                                        const QVariant& quickTimeProfile, EncFormatMgrError* error);
    bool deleteCustomFormatWithId(int32_t iD, EncFormatMgrError* error = nullptr);

    // True when the encoder (FourCC text) is one the catalogue marks as a legal risk.
    bool exitLegalRisk(const QString& encoder) const;
    // Writes the tree (categories, formats with id, title and extension) as JSON.
    bool exportCategorys(const QString& path, EncFormatMgrError* error = nullptr) const;

private:
    struct CustomEntry {
        QJsonValue raw; // kept verbatim for entries that cannot be shown, objects or not
        std::shared_ptr<FormatItem> item;
    };

    void adoptCatalogue(); // the built-in items answer to this manager, the user's files are read
    void loadCustomFormats();
    void loadRecent();
    bool saveCustomFormats(const QList<CustomEntry>& entries, int32_t nextId, EncFormatMgrError* error);
    void saveRecent();
    // `refuseFallbacks`: a field out of range fails the item instead of taking the base's value.
    std::shared_ptr<FormatItem> makeCustomItem(const QJsonObject& entry, QString* reason,
                                               bool refuseFallbacks = false) const;
    std::shared_ptr<FormatItem> customItemLocked(int32_t iD) const;
    void renameAside(const QString& reason);
    int32_t highestIdIn(const QString& path) const;

    std::shared_ptr<const FormatCatalogue> m_catalogue;
    QString m_loadError;
    QString m_customFile;
    mutable std::mutex m_mutex;
    QList<CustomEntry> m_custom;
    QList<int32_t> m_recent;
    int32_t m_nextId = 10000;
    bool m_customLocked = false;
};
