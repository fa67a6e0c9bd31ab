/*
 * Loads libdovetta at run time and gives the tests typed access to its exports and its events.
 * dovetta() runs load() on first use and hands out the same result afterwards. convertDavToMP4
 * calls through that result and passes a DavEventLog as user data, which the static callback turns
 * back into an object to append each event. Tests must check isComplete() before calling an
 * export, because a failed load leaves the pointers null.
 */
#include "DovettaLibrary.h"

#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <ostream>
#include <string>

namespace {

DovettaLibrary load()
{
    DovettaLibrary library;
    // RTLD_NOW resolves undefined functions here, so a missing dependency fails the load and not a
    // later call.
    library.handle = dlopen("libdovetta.so", RTLD_NOW | RTLD_LOCAL);
    if (!library.handle) {
        library.error = QString::fromLocal8Bit(dlerror());
        return library;
    }
    link_map* map = nullptr;
    if (dlinfo(library.handle, RTLD_DI_LINKMAP, &map) == 0 && map) {
        library.loadedPath = QString::fromLocal8Bit(map->l_name);
    }
    // decltype uses only the declaration's type, so the test program needs no link to the
    // function. A missing export gives null, which isComplete() reports.
    library.convertDavToMP4 = reinterpret_cast<decltype(&ConvertDavToMP4)>(dlsym(library.handle, "ConvertDavToMP4"));
    library.findSPSPPSStart = reinterpret_cast<decltype(&FindSPSPPSStart)>(dlsym(library.handle, "FindSPSPPSStart"));
    library.parseExtraData = reinterpret_cast<decltype(&ParseExtraData)>(dlsym(library.handle, "ParseExtraData"));
    return library;
}

} // namespace

const DovettaLibrary& dovetta()
{
    // Initialised once, even when loading fails: there is no second attempt.
    static const DovettaLibrary library = load();
    return library;
}

// GoogleTest finds this overload by its name and prints events with it when a comparison fails.
void PrintTo(const DavEvent& event, std::ostream* out)
{
    *out << std::hex << "{0x" << event.code << ", 0x" << event.value << ", " << event.reserved << "}" << std::dec;
}

void DavEventLog::callback(uint32_t code, uint32_t value, uint32_t reserved, void* user)
{
    static_cast<DavEventLog*>(user)->events.push_back({code, value, reserved});
}

std::vector<uint32_t> DavEventLog::progress() const
{
    std::vector<uint32_t> values;
    for (const DavEvent& event : events) {
        if (event.code == DAV_EVT_PROGRESS) {
            values.push_back(event.value);
        }
    }
    return values;
}

bool DavEventLog::contains(uint32_t code) const
{
    return std::any_of(events.begin(), events.end(), [code](const DavEvent& event) { return event.code == code; });
}

int convertDavToMP4(const QString& source, const QString& destination, int fpsNum, int fpsDen, DavEventLog* log)
{
    // These strings own the buffers behind the path pointers and must live until the call returns.
    const std::wstring src = source.toStdWString();
    const std::wstring dst = destination.toStdWString();
    // A null QString stands for a null path.
    return dovetta().convertDavToMP4(source.isNull() ? nullptr : src.c_str(),
                                     destination.isNull() ? nullptr : dst.c_str(), fpsNum, fpsDen,
                                     log ? &DavEventLog::callback : nullptr, log);
}
