#pragma once

#include <QByteArray>
#include <QString>

// Whole-file writes that never leave a half-written file: the data goes to a temporary file in
// the same folder, which replaces the target only when everything was written.
class AtomicFile {
public:
    // Creates the parent folder when missing. On failure the old file is left as it was and
    // `error` (when given) says why.
    static bool write(const QString& path, const QByteArray& data, QString* error = nullptr);
};
