#pragma once

// What a shipped shared library exports, as `nm -D` lists it.

#include <set>
#include <string>

// The defined dynamic symbols of `library`; `*ran` false when nm could not list them.
std::set<std::string> exportedNames(const char* library, bool* ran);

// The names of the identifier constants every capture library exports (IID_..., CLSID_...).
std::set<std::string> identifierNames();
