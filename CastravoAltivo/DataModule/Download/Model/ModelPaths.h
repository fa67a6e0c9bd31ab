#pragma once

#include <QString>

// Path pieces as the records name them: the extension is what follows the last "." of the last
// component, unless that "." begins the name (".srt" has none).
namespace ModelPaths {

QString lastPathComponent(const QString& path);
// The path without its last component and without a trailing "/" (but "/" for a file in the
// root); empty for a bare name.
QString deletingLastPathComponent(const QString& path);
QString pathExtension(const QString& path);
// The last component without its extension.
QString fileNameWithoutExtension(const QString& path);
// `folder` + "/" + `name`; `name` alone when `folder` is empty.
QString appendingPathComponent(const QString& folder, const QString& name);

} // namespace ModelPaths
