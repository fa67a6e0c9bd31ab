#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <sys/types.h>

namespace MailTestHelpers {

// The key the tests' settings documents are scrambled with.
inline constexpr char kMailSettingsKey[] = "Kq7#vT9!pLm";

// What the mail settings service sends for `value`: the bytes XORed with the key, Base64 with
// "+" written as "*", the trailing "=" left out.
QString scramble(const QByteArray& value, const QByteArray& key = kMailSettingsKey);

// The settings service's XML answer: one scrambled element per entry of `settings`.
QByteArray settingsDocument(const QVariantMap& settings);

// The member names of a tar.gz archive as `tar -tzf` lists them, sorted.
QStringList archiveMembers(const QString& archive);

// Writes `content` to `path` with the permission bits `mode`; fails the test when it cannot.
void writeFileWithMode(const QString& path, const QByteArray& content, mode_t mode);

// Every message Qt's logging receives while it lives.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    QStringList lines() const;
    // The first captured line containing `text`, or an empty string.
    QString lineContaining(const QString& text) const;
};

} // namespace MailTestHelpers
