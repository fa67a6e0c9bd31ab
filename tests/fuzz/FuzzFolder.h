#pragma once

// The private temporary folder of one fuzzer process: made (mode 0700) on first use under
// $TMPDIR or /tmp, and removed with everything in it when the process exits, so runs leave
// nothing in the shared temporary folder. A process killed by a signal cannot remove it. Plain
// C++ (the remuxer's fuzzer has no Qt).

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace FuzzFolder {

inline std::string& storedPath()
{
    static std::string path;
    return path;
}

inline void removeAtExit()
{
    std::error_code ignored;
    std::filesystem::remove_all(storedPath(), ignored);
}

inline const std::string& path()
{
    std::string& folder = storedPath();
    if (folder.empty()) {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/castravo-fuzz-XXXXXX";
        if (!::mkdtemp(pattern.data())) {
            std::perror("cannot make the fuzzer's temporary folder");
            std::abort();
        }
        folder = pattern;
        std::atexit(&removeAtExit);
    }
    return folder;
}

// `name` inside the folder.
inline std::string file(const std::string& name)
{
    return path() + "/" + name;
}

// Points HOME and the XDG folders into the folder, so logs, settings and caches of the code under
// test stay out of the user's home. Call before anything reads them.
inline void holdHome()
{
    for (const char* name : {"HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"}) {
        ::setenv(name, path().c_str(), 1);
    }
}

} // namespace FuzzFolder
