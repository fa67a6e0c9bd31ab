#pragma once

#include <memory>

class IMedia;

// A library record whose playable entry is a record of its own: tags copied into the record go
// there. Found on an IMedia with dynamic_cast.
class IPlayableMedia {
public:
    virtual ~IPlayableMedia() = default;

    virtual std::shared_ptr<IMedia> getPlayableMedia() const = 0;
};
