#pragma once

#include <QByteArray>
#include <QString>

// Character sets of subtitle text files.
namespace QVTextEncoding {

// The IANA name of the character set `text` is most likely in ("UTF-8", "WINDOWS-1252",
// "SHIFT_JIS"...); "UTF-8" for pure ASCII and when nothing is detected. Any thread.
QString detectCharacterEncoding(const QByteArray& text);
// Detects from the first 256 KiB of the file; empty when the file cannot be read.
QString detectCharacterEncodingOfFile(const QString& path);

} // namespace QVTextEncoding
