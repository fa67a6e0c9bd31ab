#pragma once

// The update reserve: what an updater would save before it replaces the program. Debian's packages
// replace the program here, so there is nothing to save; the call stays for its callers and logs.
class Morrowin {
public:
    static Morrowin& shared();
    void autoSaveUpdateReserve();

private:
    Morrowin() = default;
};
