#pragma once

#include "dovetta/dovetta.h"

#include <QString>

#include <cstdint>
#include <vector>

// libdovetta as an outside caller sees it: loaded by name with dlopen (found in the lib/ folder
// beside the caller's through its run path) and its exports looked up with dlsym. Loaded once per
// test process and never unloaded.
struct DovettaLibrary {
    void* handle = nullptr;
    QString loadedPath;
    QString error;
    decltype(&ConvertDavToMP4) convertDavToMP4 = nullptr;
    decltype(&FindSPSPPSStart) findSPSPPSStart = nullptr;
    decltype(&ParseExtraData) parseExtraData = nullptr;

    bool isComplete() const { return handle && convertDavToMP4 && findSPSPPSStart && parseExtraData; }
};

const DovettaLibrary& dovetta();

struct DavEvent {
    uint32_t code = 0;
    uint32_t value = 0;
    uint32_t reserved = 0;
    friend bool operator==(const DavEvent&, const DavEvent&) = default;
};
void PrintTo(const DavEvent& event, std::ostream* out);

// Records every callback of one conversion.
struct DavEventLog {
    std::vector<DavEvent> events;
    static void callback(uint32_t code, uint32_t value, uint32_t reserved, void* user);
    std::vector<uint32_t> progress() const;
    bool contains(uint32_t code) const;
};

// ConvertDavToMP4 through the loaded library, with QString paths (a null QString passes a null path).
int convertDavToMP4(const QString& source, const QString& destination, int fpsNum, int fpsDen, DavEventLog* log);
