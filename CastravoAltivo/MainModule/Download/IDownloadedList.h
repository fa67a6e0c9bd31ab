#pragma once

#include <cstdint>

class SearchField;

// The finished-downloads list as the download page's button band and count use it: the commands
// on the list's selection and the number of items it shows. The list is made elsewhere and handed
// to the page, which does not own it. GUI thread.
class IDownloadedList {
public:
    virtual ~IDownloadedList() = default;
    // Deletes the selected items, asking first as the list does.
    virtual void deleteItem() = 0;
    // Shows the selected item's file in the file manager.
    virtual void showInFinder() = 0;
    // Hands the selected items to the Convert page.
    virtual void addToConverterItem() = 0;
    // Hands the selected items to the Transfer page.
    virtual void transferItem() = 0;
    // The page's search field, whose text filters the list (not owned).
    virtual void setSearchFeild(SearchField* field) = 0;
    // The number of items shown now.
    virtual uint64_t displayItemCount() const = 0;
};
