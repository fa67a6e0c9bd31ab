/*
 * Runs nm on a shared library to collect the names it exports, and builds the sets of names a test
 * compares them with. The expected sets grow in layers: fixed entry points and template tables,
 * then a library's own names, then the identifier constants from the GUID lists. Sets are used
 * throughout, so neither order nor repeats affect a comparison.
 */
#include "LibraryExports.h"

#include "ComSupport/ComGuids.h"

#include <cstdio>

std::set<std::string> exportedNames(const char* library, bool* ran)
{
    std::set<std::string> names;
    const std::string command = std::string("nm -D --defined-only -j '") + library + "' 2>/dev/null";
    // The shell starts even when nm is missing, so a non-null pipe proves little; the exit status
    // at the end settles `*ran`.
    FILE* pipe = popen(command.c_str(), "r");
    *ran = pipe != nullptr;
    if (!pipe) {
        return names;
    }
    char line[512];
    while (std::fgets(line, sizeof line, pipe)) {
        std::string name(line);
        while (!name.empty() && (name.back() == '\n' || name.back() == ' ')) {
            name.pop_back();
        }
        if (!name.empty() && name != "_init" && name != "_fini") {
            names.insert(name);
        }
    }
    *ran = pclose(pipe) == 0;
    return names;
}

std::set<std::string> identifierNamesAnd(std::set<std::string> others)
{
// The GUID lists call the macro once per entry, and # turns the entry's name into a string.
#define EXPECTED_NAME(name, text) others.insert(#name);
#define EXPECTED_CLASS(name, text, file) others.insert(#name);
    COM_INTERFACE_GUIDS(EXPECTED_NAME)
    COM_UNUSED_GUIDS(EXPECTED_NAME)
    COM_REGISTERED_CLASSES(EXPECTED_CLASS)
#undef EXPECTED_CLASS
#undef EXPECTED_NAME
    return others;
}

std::set<std::string> componentExports(std::initializer_list<const char*> own)
{
    std::set<std::string> names{"DllCanUnloadNow",     "DllGetClassObject", "DllRegisterServer",
                                "DllUnregisterServer", "g_Templates",       "g_cTemplates"};
    names.insert(own.begin(), own.end());
    return identifierNamesAnd(std::move(names));
}

std::set<std::string> identifierNames()
{
    return identifierNamesAnd({});
}
