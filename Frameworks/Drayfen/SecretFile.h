#pragma once

#include <QByteArray>
#include <QString>

// A file of mode 0600 in the engine's private runtime folder that hands a secret to the
// download tool; removed when the object goes (the tool has ended by then).
class SecretFile {
public:
    SecretFile() = default;
    ~SecretFile();
    SecretFile(const SecretFile&) = delete;
    SecretFile& operator=(const SecretFile&) = delete;

    // False, with nothing written, when there is no private folder or the write fails.
    bool write(const QByteArray& content);
    QString path() const { return m_path; }
    void remove();

    // A Netscape cookie file giving the cookie header `cookies` ("a=b; c=d") for `host`.
    static QByteArray cookieFileContent(const QString& cookies, const QString& host);
    // A tool configuration carrying an account.
    static QByteArray accountConfigContent(const QString& user, const QString& password);

private:
    QString m_path;
};
