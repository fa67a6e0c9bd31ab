#pragma once

#include <QString>

// The photo facet of a device media object (see IMedia).
class IPhoto {
public:
    virtual ~IPhoto() = default;

    // The device's unique identifier of the photo; outside input.
    virtual QString UID() const = 0;
};
