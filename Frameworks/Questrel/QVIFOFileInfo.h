#pragma once

#include "Questrel/QVMediaFileInfo.h"

#include <QHash>
#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>

// A DVD (folder, VIDEO_TS folder, image or device): one ProgramInfo per title. Made on a worker
// thread, read-only once handed out.
class QVIFOFileInfo : public QVMediaFileInfo {
public:
    explicit QVIFOFileInfo(const QString& dvdPath);
    ~QVIFOFileInfo() override;

    // Reads the disc's title table through libdvdread. Null with a sentence in `error` when the
    // path is not a readable DVD. Never waits on a scrambled disc: scrambling is only reported.
    static std::shared_ptr<QVIFOFileInfo> create(const QString& dvdPath, QString* error = nullptr,
                                                 const std::atomic<bool>* cancel = nullptr);

    // The path given to create: the disc's root, its VIDEO_TS folder or an image.
    QString dvdPath() const { return mediaFilePath(); }
    // The volume name of the disc; the folder name for folders.
    QString volumeName() const { return m_volumeName; }
    void setVolumeName(const QString& name) { m_volumeName = name; }
    // True when the first sectors of a title carry scrambled packets.
    bool hasCSSProtect() const { return m_scrambled; }
    void setHasCSSProtect(bool scrambled) { m_scrambled = scrambled; }
    // The title the disc's menu plays first (the longest title); 0 when none.
    int32_t mainTitle() const { return m_mainTitle; }
    void setMainTitle(int32_t title) { m_mainTitle = title; }
    // The title set (VTS_nn) a title is stored in; 0 for a title the disc does not have.
    int32_t titleSetOf(int32_t title) const { return m_titleSets.value(title, 0); }
    void setTitleSet(int32_t title, int32_t titleSet) { m_titleSets.insert(title, titleSet); }

    // True when `info` describes a disc.
    static bool isIFOFileInfo(const QVMediaFileInfo* info) { return dynamic_cast<const QVIFOFileInfo*>(info); }

private:
    QString m_volumeName;
    bool m_scrambled = false;
    int32_t m_mainTitle = 0;
    QHash<int32_t, int32_t> m_titleSets;
};
