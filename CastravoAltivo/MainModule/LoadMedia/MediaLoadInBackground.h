#pragma once

#include "Questrel/QVMediaLoaderDelegate.h"

#include <QObject>
#include <QStringList>
#include <QVariantList>

#include <cstdint>

class MediaLoadInBackground;

// Listener of a background load; both optional, on the GUI thread.
class MediaLoadDelegate {
public:
    virtual ~MediaLoadDelegate() = default;
    virtual void mediaLoadDidStart(MediaLoadInBackground*, const QStringList& /*supportFiles*/) {}
    virtual void mediaLoadDidFinished(MediaLoadInBackground*, const QVariantList& /*successFiles*/,
                                      const QVariantList& /*failedFiles*/)
    {
    }
};

// Loads files through the shared loader without a window: keeps the files of the audio and video
// lists, tells its delegate, and queues the load. GUI thread.
class MediaLoadInBackground : public QObject, public QVMediaLoaderDelegate {
    Q_OBJECT
public:
    explicit MediaLoadInBackground(QObject* parent = nullptr);
    ~MediaLoadInBackground() override;

    MediaLoadDelegate* delegate() const { return m_delegate; }
    // Not owned; must outlive this object or be cleared first.
    void setDelegate(MediaLoadDelegate* delegate) { m_delegate = delegate; }

    void loadMediaFiles(const QStringList& paths);
    // The audio list followed by the video list of the "MediaType" resource; empty without it.
    static QStringList getAllSupportFormats();
    QStringList filterUnSupportFormats(const QStringList& paths) const;

    void mediaLoaderDidEndLoad(QVMediaLoader*, const QVLoadingInfo& info) override;

private:
    QStringList m_supportFormats;
    MediaLoadDelegate* m_delegate = nullptr;
};
