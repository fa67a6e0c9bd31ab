#pragma once

// The facet of a photo from an iOS device (see IMedia).
class IIOSPhoto {
public:
    virtual ~IIOSPhoto() = default;

    virtual bool isLivePhoto() const = 0;
};
