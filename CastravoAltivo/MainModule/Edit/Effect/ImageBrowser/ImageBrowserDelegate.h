#pragma once

#include <cstdint>

class ImageBrowserView;

// Told of the user's choices in an ImageBrowserView, on the GUI thread. Selections the program
// makes itself (setSelectionIndexes) are not reported.
class ImageBrowserDelegate {
public:
    virtual ~ImageBrowserDelegate() = default;
    virtual void imageBrowserSelectionDidChange(ImageBrowserView* browser) { (void)browser; }
    virtual void imageBrowserCellWasDoubleClickedAtIndex(ImageBrowserView* browser, int64_t index)
    {
        (void)browser;
        (void)index;
    }
};
