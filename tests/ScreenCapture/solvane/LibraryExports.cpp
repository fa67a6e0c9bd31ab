#include "LibraryExports.h"

#include "ComSupport/ComGuids.h"

#include <cstdio>

std::set<std::string> exportedNames(const char* library, bool* ran)
{
    std::set<std::string> names;
    const std::string command = std::string("nm -D --defined-only -j '") + library + "' 2>/dev/null";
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

std::set<std::string> identifierNames()
{
    std::set<std::string> names;
#define IDENTIFIER_NAME(name, text) names.insert(#name);
#define CLASS_NAME(name, text, file) names.insert(#name);
    COM_INTERFACE_GUIDS(IDENTIFIER_NAME)
    COM_UNUSED_GUIDS(IDENTIFIER_NAME)
    COM_REGISTERED_CLASSES(CLASS_NAME)
#undef CLASS_NAME
#undef IDENTIFIER_NAME
    return names;
}
