#pragma once

// What a shipped shared library exports, as `nm -D` lists it.

#include <set>
#include <string>

// The defined dynamic symbols of `library`; `*ran` false when nm could not list them.
std::set<std::string> exportedNames(const char* library, bool* ran);

// The identifier constants every capture library exports, with `others` added.
std::set<std::string> identifierNamesAnd(std::set<std::string> others);
