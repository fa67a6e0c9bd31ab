#pragma once

#include <QByteArray>
#include <QString>

// The temporary home of one test process: HOME and every XDG_* folder point inside it, so tests
// never touch the user's own files. Made by the shared test main before anything else runs.
namespace TestHome {

QString path();

// Writes `data` to `path`, making its folder first; fails the running test when it cannot.
void writeFile(const QString& path, const QByteArray& data);

} // namespace TestHome
