/*
 * Makes the temporary home on the first call of path() and returns the same folder on later calls.
 * The folder is held in a function-local static, so it lasts until the process exits normally and
 * is then removed. Code that reads HOME or the XDG variables must run after that first call.
 */
#include "support/TestHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>

#include <gtest/gtest.h>

namespace {

std::unique_ptr<QTemporaryDir>& folder()
{
    static std::unique_ptr<QTemporaryDir> dir;
    return dir;
}

} // namespace

namespace TestHome {

QString path()
{
    auto& dir = folder();
    if (!dir) {
        dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/castravo-test-XXXXXX"));
        const QString home = dir->path();
        const struct {
            const char* variable;
            const char* sub;
        } layout[] = {{"HOME", ""},
                      {"XDG_CONFIG_HOME", "/.config"},
                      {"XDG_DATA_HOME", "/.local/share"},
                      {"XDG_STATE_HOME", "/.local/state"},
                      {"XDG_CACHE_HOME", "/.cache"},
                      {"XDG_RUNTIME_DIR", "/.runtime"}};
        for (const auto& entry : layout) {
            const QString value = home + QLatin1String(entry.sub);
            QDir().mkpath(value);
            qputenv(entry.variable, value.toUtf8());
        }
        // The XDG rules ask for a runtime folder that only its owner can enter, mode 0700.
        QFile::setPermissions(home + QStringLiteral("/.runtime"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    return dir->path();
}

void writeFile(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // A failed ASSERT returns from this function only, so the caller goes on running.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << qPrintable(path);
    ASSERT_EQ(file.write(data), data.size()) << qPrintable(path);
}

} // namespace TestHome
