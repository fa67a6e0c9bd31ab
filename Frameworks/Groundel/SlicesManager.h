#pragma once

#include <QHash>
#include <QImage>
#include <QMarginsF>
#include <QMutex>
#include <QRect>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QWaitCondition>

#include <optional>
#include <thread>

// One slice of a sheet: where it lies in the sheet's picture and how it stretches.
struct SliceInfo {
    QRect rect;            // in the sheet picture, top-left origin, pixels
    QMarginsF caps;        // fixed borders for three- and nine-part drawing, points
    bool vertical = false; // three-part drawing runs top to bottom
    qreal scale = 1.0;     // picture pixels per point (2 for high-density sheets)
};

// The store of registered slice sheets. A sheet is an XML file "<folder>/<Sheet>.xml" naming
// slices of a PNG picture beside it; once registered it is addressed by the file's base name:
//
//   <slicesheet image="MainSlice.png" scale="1">
//     <slice name="window-210_" x="0" y="0" width="80" height="24" left="6" right="6"/>
//   </slicesheet>
//
// Optional attributes of a slice: top, bottom (nine-part caps), vertical="1" (three-part top to
// bottom). A malformed sheet is refused with a log line. Unknown slices and sheets give a null
// image, logged once per name. Thread-safe.
class SlicesManager {
public:
    static SlicesManager& defaultManager();

    SlicesManager() = default;
    ~SlicesManager();
    SlicesManager(const SlicesManager&) = delete;
    SlicesManager& operator=(const SlicesManager&) = delete;

    // Registers (or replaces) the sheet; false when the file or its picture cannot be read.
    bool addConfigFile(const QString& path);
    // Registers (or replaces) the sheet, read when a slice of it is first asked for (a sheet that
    // cannot be read then is logged and has no slices); false when the file cannot be read now.
    bool addConfigFileOnFirstUse(const QString& path);
    // Reads the named sheets registered for first use on a worker now, in the order given, so that
    // their first use finds them read or waits for the read under way instead of reading them
    // itself. Sheets read already, or not registered, are skipped; a sheet forgotten or
    // registered again meanwhile keeps the worker's read out. From one thread at a time.
    void readAhead(const QStringList& sheetNames);
    // The registered sheet files, in registration order.
    QStringList configFiles() const;
    // Forgets every registered sheet.
    void removeAllConfigFiles();

    QImage sliceNamed(const QString& slice, const QString& sheet) const;
    // False when the slice is unknown.
    bool sliceInfo(const QString& slice, const QString& sheet, SliceInfo* info) const;

private:
    struct Sheet {
        QString path;
        QImage picture;
        qreal scale = 1.0;
        QHash<QString, SliceInfo> slices;
    };

    static std::optional<Sheet> readSheet(const QString& path);
    void forgetSheetLocked(const QString& path, const QString& sheetName);
    // The registered sheet, read now when it was registered for first use; with m_mutex held.
    const Sheet* sheetLocked(const QString& sheetName) const;
    void logMissingOnce(const QString& slice, const QString& sheet) const;

    mutable QMutex m_mutex;
    QStringList m_configs;
    mutable QHash<QString, Sheet> m_sheets;
    mutable QHash<QString, QString> m_pending; // sheet name → file, not read yet
    QHash<QString, quint64> m_readingAhead;    // sheet name → its read on the worker
    quint64 m_lastRead = 0;
    mutable QWaitCondition m_readAheadDone;
    std::thread m_reader;
    mutable QHash<QString, QImage> m_sliceCache;
    mutable QSet<QString> m_loggedMissing;
};
