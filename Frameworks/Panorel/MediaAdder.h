#pragma once

#include "Panorel/MediaAdderInfo.h"

#include <QList>

#include <memory>

// Where the browser's picks go. GUI thread.
class MediaAdder {
public:
    virtual ~MediaAdder() = default;
    // The items the user added; false with `error` set when the host refused them.
    virtual bool addMedias(const QList<std::shared_ptr<MediaAdderInfo>>& items, QString* error) = 0;
};
