#pragma once

// The video facet of a device media object (see IMedia).
class IVideo {
public:
    virtual ~IVideo() = default;

    // Seconds; 0 when the device does not know it.
    virtual double duration() const = 0;
};
