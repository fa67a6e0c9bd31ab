#pragma once

#include <QString>

// One item of an ImageBrowserView, as its data source hands it out. Items are given by the path
// of their image file. GUI thread.
class ImageBrowserItem {
public:
    virtual ~ImageBrowserItem() = default;
    // The image file's path.
    virtual QString imageRepresentation() const = 0;
    // Tells items apart (the browser caches images by it).
    virtual QString imageUID() const = 0;
    virtual QString imageTitle() const = 0;
    virtual QString imageSubtitle() const { return {}; }
};
