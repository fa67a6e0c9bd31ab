#pragma once

// Paths of the capture tests: files in the test's own home, and their wide form for the capture
// libraries (the tests' paths are ASCII).

#include "support/TestHome.h"

#include <string>

inline std::string testPath(const std::string& name)
{
    return TestHome::path().toStdString() + "/" + name;
}

inline std::wstring wideOf(const std::string& text)
{
    return std::wstring(text.begin(), text.end());
}
