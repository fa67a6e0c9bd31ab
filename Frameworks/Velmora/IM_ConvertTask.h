#pragma once

#include "Velmora/ConvertTaskState.h"
#include "Velmora/ConvertThreadSplit.h"

#include <QMutex>
#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class IM_ConvertTaskDelegate;
class IM_MediaItem;

// One conversion of a media item into an output file. Tasks are shared through std::shared_ptr;
// the queue that runs a task owns it. The getters may be called from any thread.
class IM_ConvertTask {
public:
    IM_ConvertTask() = default;
    virtual ~IM_ConvertTask();
    IM_ConvertTask(const IM_ConvertTask&) = delete;
    IM_ConvertTask& operator=(const IM_ConvertTask&) = delete;

    virtual ConvertTaskState state() const = 0;
    // 0 to 100.
    virtual int32_t progressPercent() const = 0;
    // Whole seconds left, current in progress messages.
    virtual uint64_t tmRemain() const = 0;
    // Full path of the output; complete there once the task has succeeded.
    virtual QString outputFile() const = 0;
    virtual std::shared_ptr<IM_MediaItem> mediaItem() const = 0;
    // The sentence of a failure; empty otherwise.
    virtual QString errorText() const { return {}; }

    // GUI thread. `cancel` reports later (end with state 5, then cancelled); `syncCancel` returns
    // with the task stopped and its state final.
    virtual void start() = 0;
    virtual void pause() = 0;
    virtual void resume() = 0;
    virtual void cancel() = 0;
    virtual void syncCancel() = 0;

    // Options, set on the GUI thread before `start`; the task reads them once when it starts.
    // Hardware encoding is only tried when not disabled (the default).
    void setAccelerateDisabled(bool disabled) { m_accelerateDisabled = disabled; }
    bool accelerateDisabled() const { return m_accelerateDisabled; }
    // An MP4 made for the web: the index ahead of the media data.
    void setHttpMp4Repair(bool repair) { m_httpMp4Repair = repair; }
    bool httpMp4Repair() const { return m_httpMp4Repair; }
    // Tags and artwork are written when the output container takes them.
    void setSupportMetadata(bool support) { m_supportMetadata = support; }
    bool supportMetadata() const { return m_supportMetadata; }
    // Text subtitle tracks are also written as .srt files beside the output.
    void setExportSubtitle(bool exportSubtitle) { m_exportSubtitle = exportSubtitle; }
    bool exportSubtitle() const { return m_exportSubtitle; }
    // There is no media library to add the output to here; kept for the callers.
    void setExportToiTunes(bool exportToiTunes) { m_exportToiTunes = exportToiTunes; }
    bool exportToiTunes() const { return m_exportToiTunes; }
    // 2 when adding to the media library failed; always 0 here.
    int32_t exportToiTunesState() const { return 0; }
    // Set by the queue that starts the task, just before `start`: what runs beside it, from which
    // the task takes its share of the cores. A task started on its own takes the cores left free.
    void setQueueLoad(const ConvertQueueLoad& load) { m_queueLoad = load; }
    std::optional<ConvertQueueLoad> queueLoad() const { return m_queueLoad; }

    // Any thread. Whether the running conversion encodes on the GPU, and whether it could (a VAAPI
    // device opens and the output codec has a VAAPI encoder); known once the task has started.
    bool isAccelerate() const { return m_isAccelerate.load(); }
    // Any thread. Where the data of source `index` (0 unless merging) ended, in seconds of the
    // source, when it ended well before the length the file claims; negative when it was read
    // whole (or not yet known). The conversion still succeeds, ending there.
    double sourceDataEnd(int index = 0) const;
    bool isSupportAccelerate() const { return m_isSupportAccelerate.load(); }

    bool isActive() const { return state() == ConvertTaskStateWaiting || state() == ConvertTaskStateConverting; }
    bool isPaused() const { return state() == ConvertTaskStatePausedWaiting || state() == ConvertTaskStatePaused; }
    bool isStop() const { return isFinalConvertTaskState(state()); }

    // Delegates are not owned: the task keeps weak references, so a delegate that goes away on
    // another thread is simply no longer called. A delegate is added once however often it is
    // given; removal is by identity and may happen from inside one of its messages.
    void addDelegate(const std::weak_ptr<IM_ConvertTaskDelegate>& delegate);
    void removeDelegate(const IM_ConvertTaskDelegate* delegate);
    // The live delegates in the order of registration, each held for the engine while it calls
    // it outside the lock (a delegate released meanwhile stays alive until the call returns).
    std::vector<std::shared_ptr<IM_ConvertTaskDelegate>> delegates() const;

protected:
    void setIsAccelerate(bool accelerate) { m_isAccelerate = accelerate; }
    void setIsSupportAccelerate(bool support) { m_isSupportAccelerate = support; }
    void setSourceDataEnd(int index, double seconds);

private:
    struct Entry {
        // Identity only, never dereferenced: `reference` says whether it is still alive.
        const IM_ConvertTaskDelegate* identity;
        std::weak_ptr<IM_ConvertTaskDelegate> reference;
    };

    bool m_accelerateDisabled = true;
    bool m_httpMp4Repair = false;
    bool m_supportMetadata = false;
    bool m_exportSubtitle = false;
    bool m_exportToiTunes = false;
    std::optional<ConvertQueueLoad> m_queueLoad;
    std::atomic<bool> m_isAccelerate{false};
    std::atomic<bool> m_isSupportAccelerate{false};

    mutable QMutex m_mutex;
    mutable std::vector<Entry> m_delegates;
    std::vector<std::pair<int, double>> m_sourceDataEnds; // under m_mutex
};
