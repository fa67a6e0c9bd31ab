#pragma once

#include <QString>

class MediaItemViewCtr;

// What a conversion row asks of its list. Every call is made on the GUI thread; the defaults do
// nothing and answer as a list without an opinion would (titles may change, a new title is refused).
class MediaItemViewCtrDelegate {
public:
    virtual ~MediaItemViewCtrDelegate() = default;

    virtual void mediaItemStartConverter(MediaItemViewCtr* /*row*/) {}
    virtual void mediaItemwillPause(MediaItemViewCtr* /*row*/) {}
    virtual void mediaItemwillResume(MediaItemViewCtr* /*row*/) {}
    virtual void mediaItemwillCancel(MediaItemViewCtr* /*row*/) {}
    virtual void mediaItemWillDelete(MediaItemViewCtr* /*row*/) {}
    virtual void mediaItemwillPlay(MediaItemViewCtr* /*row*/) {}
    // type: trim 0, crop 1, effect 2, subtitle edit 3.
    virtual void mediaItemwillEdit(MediaItemViewCtr* /*row*/, int /*type*/) {}
    virtual void mediaItemWillChangeFormat(MediaItemViewCtr* /*row*/) {}
    virtual void mediaItemWillSearchMetaDataInfo(MediaItemViewCtr* /*row*/) {}
    virtual void mediaItemWillCompress(MediaItemViewCtr* /*row*/) {}
    // A conversion setting changed: a finished row goes back to ready.
    virtual void mediaItemWillResetWhenFinish(MediaItemViewCtr* /*row*/) {}
    virtual void mediaItemDidChangeSubtitle(MediaItemViewCtr* /*row*/) {}
    virtual void mediaItemTrackDidChange(MediaItemViewCtr* /*row*/) {}
    virtual bool mediaitemShouldChange(MediaItemViewCtr* /*row*/) { return true; }
    virtual bool mediaitemDidChange(MediaItemViewCtr* /*row*/, const QString& /*displayName*/) { return false; }
};
