#pragma once

#include <QString>

#include <optional>

// The secrets the engine reads and keeps outside its table: site accounts (the user name in the
// client's accounts.json, the password in the desktop's Secret Service under the schema named
// after the client's bundle identifier, attribute "domain") and a task's cookies (their own
// schema, attribute "guid"). Every call may block on D-Bus: never call on the GUI thread. Values
// are never logged.
namespace AccountSource {

inline const char* const kCookieSchemaName = "org.drayfen.TaskCookies";

struct Account {
    QString domain;
    QString user;
    QString password;
};

// The account of the site that `host` belongs to, when one is stored with a password.
std::optional<Account> accountForHost(const QString& bundleId, const QString& host);

// A site's password item: one per domain under the client's schema. `store` replaces an older
// item; false (with the reason in `error`) when no Secret Service answers, and then nothing was
// kept. `password` answers nothing when no item is stored or the keyring cannot be read.
bool storeAccountPassword(const QString& bundleId, const QString& domain, const QString& password,
                          QString* error = nullptr);
std::optional<QString> accountPassword(const QString& bundleId, const QString& domain);
bool clearAccountPassword(const QString& bundleId, const QString& domain, QString* error = nullptr);

// False when no Secret Service answers.
bool storeTaskCookies(const QString& guid, const QString& cookies);
QString taskCookies(const QString& guid);
void clearTaskCookies(const QString& guid);

} // namespace AccountSource
