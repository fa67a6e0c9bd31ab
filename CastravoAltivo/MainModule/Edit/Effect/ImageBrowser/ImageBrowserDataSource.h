#pragma once

#include <cstdint>

class ImageBrowserItem;
class ImageBrowserView;

// What an ImageBrowserView shows. Asked on the GUI thread while the browser lays out and paints;
// an item handed out stays valid until the data source's next reloadData of the browser.
class ImageBrowserDataSource {
public:
    virtual ~ImageBrowserDataSource() = default;
    virtual int64_t numberOfItemsInImageBrowser(ImageBrowserView* browser) = 0;
    // Null for an index out of range.
    virtual const ImageBrowserItem* imageBrowserItemAtIndex(ImageBrowserView* browser, int64_t index) = 0;
};
