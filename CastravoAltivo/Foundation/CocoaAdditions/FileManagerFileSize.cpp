/*
 * Adds up file sizes below a folder by working through a list of folders still to be read. Each
 * round takes one folder, adds the sizes of its regular files and puts its subfolders on the list.
 * Errors arrive as error codes: one at the root gives 0, one further down only leaves something
 * out.
 */
#include "Foundation/CocoaAdditions/FileManagerFileSize.h"

#include <filesystem>
#include <system_error>
#include <vector>

namespace FileManagerFileSize {

uint64_t sizeOfItemAtPath(const QString& path)
{
    namespace fs = std::filesystem;
    if (path.isEmpty()) {
        return 0;
    }
    const fs::path root(path.toUtf8().toStdString());
    std::error_code error;
    // status() follows a link, so the root may be one; symlink_status() in the loop does not.
    if (!fs::is_directory(fs::status(root, error))) {
        return 0;
    }
    {
        fs::directory_iterator probe(root, error);
        if (error) {
            return 0;
        }
    }

    uint64_t total = 0;
    // An explicit stack, so a very deep tree cannot exhaust the call stack.
    std::vector<fs::path> folders{root};
    while (!folders.empty()) {
        const fs::path folder = std::move(folders.back());
        folders.pop_back();
        fs::directory_iterator it(folder, error);
        if (error) {
            error.clear();
            continue;
        }
        for (const fs::directory_iterator end; it != end; it.increment(error)) {
            if (error) {
                break;
            }
            // Kept apart from error, which the loop reads as a failure of the listing itself: one
            // bad entry must not end the folder.
            std::error_code entryError;
            const fs::file_status status = it->symlink_status(entryError);
            if (entryError) {
                continue;
            }
            if (fs::is_directory(status)) {
                folders.push_back(it->path());
            } else if (fs::is_regular_file(status)) {
                const uintmax_t size = it->file_size(entryError);
                if (!entryError) {
                    total += uint64_t(size);
                }
            }
        }
        error.clear();
    }
    return total;
}

} // namespace FileManagerFileSize
