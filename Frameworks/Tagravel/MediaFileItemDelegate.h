#pragma once

#include <memory>

class MediaFileError;
class MediaFileItem;

// Receives what a file item did, always on the GUI thread. Not owned by the item. No message
// arrives once the delegate is destroyed (the item notices by itself), nor after the item was
// handed to `MediaMetaManager::removeMediaItem`.
//
// A read sends mediaFileDidStart, then mediaFileLoadFinish or mediaFileDidFailed; a save sends
// mediaFileSaveFinish or mediaFileDidFailed.
class MediaFileItemDelegate {
public:
    virtual ~MediaFileItemDelegate() = default;

    virtual void mediaFileDidStart(MediaFileItem& item) { (void)item; }
    virtual void mediaFileLoadFinish(MediaFileItem& item) { (void)item; }
    virtual void mediaFileSaveFinish(MediaFileItem& item) { (void)item; }
    virtual void mediaFileDidFailed(MediaFileItem& item, const MediaFileError& error)
    {
        (void)item;
        (void)error;
    }

protected:
    MediaFileItemDelegate() = default;
    MediaFileItemDelegate(const MediaFileItemDelegate&) {}
    MediaFileItemDelegate& operator=(const MediaFileItemDelegate&) { return *this; }

private:
    friend class MediaFileItem;
    // Expires with the delegate: what the item checks before each message.
    std::shared_ptr<char> m_alive = std::make_shared<char>();
};
