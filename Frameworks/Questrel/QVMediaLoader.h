#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

class QVMediaLoaderDelegate;

// Loads media files and discs into media items, one run at a time per process. A run reads its
// sources on its own thread, one by one; a source that cannot be read fails alone (an entry under
// "FailLoadFilesKey") and the run goes on. All delegate messages come on the GUI thread.
// Call the methods on the GUI thread.
class QVMediaLoader {
public:
    static QVMediaLoader& defaultMediaLoader();

    // Has no effect here.
    void setIsAppstoreProduct(bool) {}
    // 1 while a run is busy, else 0.
    int32_t mediaLoadState() const;

    // Starts a run over `files` (media files, subtitle files, folders, discs). Fast load type 1
    // probes briefly, 0 fully. False, with a log line, while another run is busy.
    bool loadFiles(const QStringList& files, int32_t fastLoadType, QVMediaLoaderDelegate* delegate);
    // Starts a run over one disc (folder, VIDEO_TS folder, image or device).
    bool loadDVD(const QString& path, QVMediaLoaderDelegate* delegate);
    // Stops the run after the source being read (whose probe is interrupted); the end still comes.
    void cancelLoads();
    // No further messages go to `delegate` (the run, if any, goes on).
    void removeDelegate(QVMediaLoaderDelegate* delegate);

    ~QVMediaLoader();
    QVMediaLoader(const QVMediaLoader&) = delete;
    QVMediaLoader& operator=(const QVMediaLoader&) = delete;

private:
    QVMediaLoader();
    bool startRun(const QStringList& files, int32_t fastLoadType, bool isDVD, QVMediaLoaderDelegate* delegate);

    struct Impl;
    std::unique_ptr<Impl> d;
};
