/*
 * Hands secrets to the download tool through a randomly named file and formats the two kinds of
 * content for it. An object owns at most one file: write first removes the previous one, and the
 * destructor deletes whatever m_path still names. The static builders only produce bytes, which
 * the caller passes to write.
 */
#include "Drayfen/SecretFile.h"

#include "Drayfen/DrayfenPaths.h"

#include <QFile>
#include <QUuid>

#include <fcntl.h>
#include <unistd.h>

namespace {

// The tool reads its configuration with shell-like quoting: single quotes keep everything but
// a single quote, which is closed, escaped and reopened.
QByteArray quoted(const QString& value)
{
    QByteArray text = value.toUtf8();
    // For example, it's comes out as 'it'\''s'.
    text.replace('\'', "'\\''");
    return '\'' + text + '\'';
}

} // namespace

SecretFile::~SecretFile()
{
    remove();
}

bool SecretFile::write(const QByteArray& content)
{
    remove();
    const QString folder = DrayfenPaths::secretFolder();
    if (folder.isEmpty()) {
        return false;
    }
    const QString path = folder + QLatin1Char('/') + QUuid::createUuid().toString(QUuid::WithoutBraces);
    // O_EXCL refuses a name that already exists, and giving the mode at creation leaves no moment
    // with wider permissions.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        return false;
    }
    qsizetype written = 0;
    while (written < content.size()) {
        const ssize_t n = ::write(fd, content.constData() + written, size_t(content.size() - written));
        if (n <= 0) {
            break;
        }
        written += n;
    }
    const bool ok = ::close(fd) == 0 && written == content.size();
    // Recorded before the outcome is checked, because remove finds a partly written file only
    // through m_path.
    m_path = path;
    if (!ok) {
        remove();
    }
    return ok;
}

void SecretFile::remove()
{
    if (!m_path.isEmpty()) {
        QFile::remove(m_path);
        m_path.clear();
    }
}

QByteArray SecretFile::cookieFileContent(const QString& cookies, const QString& host)
{
    QByteArray content = "# Netscape HTTP Cookie File\n";
    const QByteArray domain = '.' + host.toUtf8();
    for (const QString& pair : cookies.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const qsizetype equals = pair.indexOf(QLatin1Char('='));
        // Only the first equals sign splits, so "a=b=c" gives the name a and the value "b=c"; a
        // pair without a sign or with nothing before it is skipped.
        if (equals <= 0) {
            continue;
        }
        const QByteArray name = pair.left(equals).trimmed().toUtf8();
        const QByteArray value = pair.mid(equals + 1).trimmed().toUtf8();
        if (name.contains('\t') || value.contains('\t') || name.contains('\n') || value.contains('\n')) {
            continue;
        }
        content += domain + "\tTRUE\t/\tFALSE\t0\t" + name + '\t' + value + '\n';
    }
    return content;
}

QByteArray SecretFile::accountConfigContent(const QString& user, const QString& password)
{
    return "--username " + quoted(user) + "\n--password " + quoted(password) + '\n';
}
