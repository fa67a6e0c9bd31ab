#pragma once

#include <QString>

// An item the media browser hands over: its path and the name the browser shows.
class MediaAdderInfo {
public:
    virtual ~MediaAdderInfo() = default;
    virtual QString urlString() const = 0;
    virtual QString displayName() const = 0;
};
