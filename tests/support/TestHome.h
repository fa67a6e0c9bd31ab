#pragma once

#include <QString>

// The temporary home of one test process: HOME and every XDG_* folder point inside it, so tests
// never touch the user's own files. Made by the shared test main before anything else runs.
namespace TestHome {

QString path();

} // namespace TestHome
