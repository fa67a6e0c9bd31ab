/*
 * Splits and joins "/" paths purely as text, without touching the disk. The component functions
 * drop trailing slashes first, and both extension functions share one rule for the dot.
 */
#include "DataModule/Download/Model/ModelPaths.h"

namespace {

QString withoutTrailingSlashes(const QString& path)
{
    QString clean = path;
    // Stopping at one character keeps the root: "///" becomes "/", while "/a/b/" becomes "/a/b".
    while (clean.size() > 1 && clean.endsWith(QLatin1Char('/'))) {
        clean.chop(1);
    }
    return clean;
}

qsizetype extensionDot(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // A dot at index 0 does not count, so ".srt" keeps its whole name; "clip." has an empty
    // extension.
    return dot > 0 ? dot : -1;
}

} // namespace

namespace ModelPaths {

QString lastPathComponent(const QString& path)
{
    const QString clean = withoutTrailingSlashes(path);
    if (clean == QLatin1String("/")) {
        return clean;
    }
    // Without a slash lastIndexOf gives -1, so mid(0) returns the whole name.
    return clean.mid(clean.lastIndexOf(QLatin1Char('/')) + 1);
}

QString deletingLastPathComponent(const QString& path)
{
    const QString clean = withoutTrailingSlashes(path);
    const qsizetype slash = clean.lastIndexOf(QLatin1Char('/'));
    if (slash < 0) {
        return {};
    }
    return slash == 0 ? QStringLiteral("/") : clean.left(slash);
}

QString pathExtension(const QString& path)
{
    const QString name = lastPathComponent(path);
    const qsizetype dot = extensionDot(name);
    return dot < 0 ? QString() : name.mid(dot + 1);
}

QString fileNameWithoutExtension(const QString& path)
{
    const QString name = lastPathComponent(path);
    const qsizetype dot = extensionDot(name);
    return dot < 0 ? name : name.left(dot);
}

QString appendingPathComponent(const QString& folder, const QString& name)
{
    if (folder.isEmpty()) {
        return name;
    }
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

} // namespace ModelPaths
