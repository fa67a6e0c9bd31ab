/*
 * Carries the reads and saves of one file from the calling thread to a serial worker and their
 * outcome back to the GUI thread. post() queues a job and keeps the item alive for it; the job
 * calls TagwellCodec and reports through deliver(), which runs on the main queue. The record is
 * installed on the main queue as well, and a save works on a copy, so the worker does not touch
 * the record being edited. The removed flag is read on both threads and is therefore atomic.
 */
#include "Tagravel/MediaFileItem.h"

#include "Basterra/IM_Logger.h"
#include "Platform/MainQueue.h"
#include "Tagravel/MediaFileError.h"
#include "Tagravel/TagravelTagMap.h"
#include "Tagravel/TagravelWorker.h"
#include "Tagwell/TagwellCodec.h"

#include <typeinfo>

namespace {

MediaFileError errorFor(const TagwellFailure& failure)
{
    switch (failure.status) {
    case TagwellStatus::Missing:
        return {MediaFileError::FileMissing, failure.reason};
    case TagwellStatus::Unsupported:
        return {MediaFileError::UnsupportedFormat, failure.reason};
    case TagwellStatus::ReadFailed:
        return {MediaFileError::ReadFailed, failure.reason};
    // Ok shares the WriteFailed path so that every status yields some code.
    case TagwellStatus::WriteFailed:
    case TagwellStatus::Ok:
        break;
    }
    return {MediaFileError::WriteFailed, failure.reason};
}

} // namespace

MediaFileItem::MediaFileItem(Key, std::weak_ptr<TagravelWorker> worker, const QString& path)
    : m_path(path), m_worker(std::move(worker))
{
}

void MediaFileItem::setDelegate(MediaFileItemDelegate* delegate)
{
    m_delegate = delegate;
    // The raw pointer cannot tell that its object was destroyed; this weak pointer expires with
    // it. Without a delegate it is empty and counts as expired.
    m_delegateAlive = delegate ? std::weak_ptr<char>(delegate->m_alive) : std::weak_ptr<char>();
}

void MediaFileItem::deliver(std::function<void(MediaFileItem&, MediaFileItemDelegate&)> message)
{
    // A weak pointer keeps a waiting message from prolonging the item's life. The tests run when
    // the message does, so a removal or a change of delegate made while it waited still takes
    // effect.
    std::weak_ptr<MediaFileItem> weak = weak_from_this();
    MainQueue::async([weak, message = std::move(message)] {
        const std::shared_ptr<MediaFileItem> item = weak.lock();
        if (!item || item->m_removed || !item->m_delegate || item->m_delegateAlive.expired()) {
            return;
        }
        message(*item, *item->m_delegate);
    });
}

void MediaFileItem::deliverFailure(const MediaFileError& error)
{
    IM_Logger::share().logError("Tagravel: %s (code %d)", qUtf8Printable(error.message()), error.code());
    deliver([error](MediaFileItem& item, MediaFileItemDelegate& delegate) { delegate.mediaFileDidFailed(item, error); });
}

void MediaFileItem::install(const std::shared_ptr<MediaMetaData>& record)
{
    // typeid compares the actual classes of the two records. For the same class the values are
    // copied in, which also replaces unsaved edits; for another class the pointer changes, and
    // whoever holds the old record edits one that is no longer saved.
    if (m_metaData && typeid(*m_metaData) == typeid(*record)) {
        m_metaData->assign(*record);
    } else {
        m_metaData = record;
    }
}

bool MediaFileItem::post(const std::function<void()>& job)
{
    const std::shared_ptr<TagravelWorker> worker = m_worker.lock();
    // The jobs of readMetaInfo() and saveMetaInfo() capture a bare this; the strong pointer held
    // here keeps it valid until they have run.
    std::shared_ptr<MediaFileItem> self = shared_from_this();
    const bool posted = worker && worker->post([self, job] {
        // Removal stops jobs that have not begun. One already running goes on, but deliver() drops
        // its messages.
        if (self->m_removed) {
            return;
        }
        try {
            job();
        } catch (const std::exception& e) {
            self->deliverFailure({MediaFileError::ServiceStopped,
                                  QStringLiteral("The tag service failed on %1: %2").arg(self->m_path, e.what())});
        } catch (...) {
            self->deliverFailure(
                {MediaFileError::ServiceStopped, QStringLiteral("The tag service failed on %1.").arg(self->m_path)});
        }
    });
    if (!posted) {
        deliverFailure({MediaFileError::ServiceStopped, QStringLiteral("The tag service is not running.")});
    }
    return posted;
}

void MediaFileItem::readMetaInfo()
{
    std::weak_ptr<TagravelWorker> weakWorker = m_worker;
    post([this, weakWorker] {
        deliver([](MediaFileItem& item, MediaFileItemDelegate& delegate) { delegate.mediaFileDidStart(item); });
        TagwellFailure failure;
        const std::optional<TagwellFileInfo> info = TagwellCodec::read(m_path, &failure);
        if (!info) {
            deliverFailure(errorFor(failure));
            return;
        }
        // The service may have been stopped during the read; the record is then still built, with
        // an empty artwork folder.
        const std::shared_ptr<TagravelWorker> worker = weakWorker.lock();
        const std::shared_ptr<MediaMetaData> record =
            TagravelTagMap::recordFor(*info, worker ? worker->artworkFolder() : QString());
        std::weak_ptr<MediaFileItem> weak = weak_from_this();
        // The record is put in place on the GUI thread, where it is edited, even when no
        // delegate hears of it.
        MainQueue::async([weak, record] {
            if (const std::shared_ptr<MediaFileItem> item = weak.lock(); item && !item->m_removed) {
                item->install(record);
            }
        });
        // Queued after the install, so that on a main queue that keeps its order the delegate
        // already finds the new record in metaData().
        deliver([](MediaFileItem& item, MediaFileItemDelegate& delegate) { delegate.mediaFileLoadFinish(item); });
    });
}

void MediaFileItem::saveMetaInfo()
{
    // A save requested right after the first readMetaInfo() ends here with code 4, because the
    // record arrives only through the main queue.
    if (!m_metaData) {
        deliverFailure({MediaFileError::WriteFailed, QStringLiteral("Nothing was read from %1 to save.").arg(m_path)});
        return;
    }
    // Copying before the job is queued means that edits made while it waits do not reach this
    // save.
    const std::shared_ptr<MediaMetaData> snapshot = m_metaData->clone();
    post([this, snapshot] {
        TagwellFailure failure;
        if (!TagwellCodec::write(m_path, TagravelTagMap::tagsFor(*snapshot), &failure)) {
            deliverFailure(errorFor(failure));
            return;
        }
        deliver([](MediaFileItem& item, MediaFileItemDelegate& delegate) { delegate.mediaFileSaveFinish(item); });
    });
}
