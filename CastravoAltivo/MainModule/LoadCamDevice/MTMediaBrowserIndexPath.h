#pragma once

#include <QHashFunctions>

// The address of a thumbnail grid entry: a section's header (one index, item -1) or an item of a
// section (two indexes). The key of all of the grid's tables.
struct MTMediaBrowserIndexPath {
    int section = 0;
    int item = -1;

    static MTMediaBrowserIndexPath forSection(int section) { return {section, -1}; }
    static MTMediaBrowserIndexPath forItem(int section, int item) { return {section, item}; }
    bool isSection() const { return item < 0; }
    friend bool operator==(const MTMediaBrowserIndexPath& a, const MTMediaBrowserIndexPath& b)
    {
        return a.section == b.section && a.item == b.item;
    }
    friend bool operator!=(const MTMediaBrowserIndexPath& a, const MTMediaBrowserIndexPath& b) { return !(a == b); }
};

inline size_t qHash(const MTMediaBrowserIndexPath& path, size_t seed = 0)
{
    return qHashMulti(seed, path.section, path.item);
}
