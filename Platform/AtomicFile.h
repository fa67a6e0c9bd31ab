#pragma once

#include <QByteArray>
#include <QString>

// Whole-file writes that never leave a half-written file: the data goes to a temporary file in
// the same folder (a PlacedFile), which replaces the target only when everything was written and
// synced. A full disk answers false and leaves the old file as it was.
class AtomicFile {
public:
    // Creates the parent folder when missing. On failure the old file is left as it was and
    // `error` (when given) says why.
    static bool write(const QString& path, const QByteArray& data, QString* error = nullptr);
};
