#pragma once

// What a shipped shared library exports, as `nm -D` lists it.

#include <initializer_list>
#include <set>
#include <string>

// The defined dynamic symbols of `library`; `*ran` false when nm could not list them.
std::set<std::string> exportedNames(const char* library, bool* ran);

// The identifier constants every capture library exports, with `others` added.
std::set<std::string> identifierNamesAnd(std::set<std::string> others);

// What every capture library exports: the four entry points, its template table and count, and
// every identifier constant; plus `own`, the library's own exports.
std::set<std::string> componentExports(std::initializer_list<const char*> own);

// The names of the identifier constants every capture library exports (IID_..., CLSID_...).
std::set<std::string> identifierNames();
