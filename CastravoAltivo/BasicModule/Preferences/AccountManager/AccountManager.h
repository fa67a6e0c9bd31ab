#pragma once

#include "BasicModule/Preferences/AccountManager/WebsiteProfile.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

// The download-site accounts: one per supported site. User names live in accounts.json (compact
// UTF-8 JSON, written atomically, in a 0700 folder the store makes); passwords live only in the
// desktop's keyring (Secret Service), one item per site under the schema named after the bundle
// identifier with the attribute "domain", where the download engine finds them. A password is
// never written to a file or a log, with one exception: an older file's password stays in the file
// (and every rewrite of it) until a keyring takes it, which is tried again at each change.
// GUI thread; calls may block briefly on D-Bus.
class AccountManager {
public:
    static AccountManager& sharedAccountManager();

    // A store over `jsonPath`, keeping passwords under the schema `bundleId`. Reads the file and
    // moves any old "password" members into the keyring.
    AccountManager(const QString& jsonPath, const QString& bundleId);
    AccountManager(const AccountManager&) = delete;
    AccountManager& operator=(const AccountManager&) = delete;

    // "<XDG data home>/Drayfen/clients/<bundle id>/accounts.json".
    static QString defaultJsonPath(const QString& bundleId);
    QString jsonPath() const { return m_jsonPath; }

    // The site's record ("username", "password"; an empty password when the keyring has none), or
    // nothing when the site has no account. Asks the keyring.
    std::optional<QVariantMap> accountForWebsite(const QString& domain) const;
    // The site's user name from memory (no keyring call); empty when the site has no account.
    QString userNameForWebsite(const QString& domain) const { return m_users.value(domain); }
    // Nothing for a domain outside the site table.
    std::optional<WebsiteProfile> profileForWebsite(const QString& domain) const;
    // The domains that have an account, in a stable order.
    QStringList allWebsites() const;
    int numberOfSupportedWebsite() const { return int(m_profiles.size()); }

    // Replaces (a record) or removes (nothing) the site's account. An empty domain does nothing and
    // answers true. False, with the sentence in `error`, when the keyring or the file could not
    // take the change: then the memory, the file and the keyring are as they were.
    bool setAccount(const std::optional<QVariantMap>& account, const QString& domain, QString* error = nullptr);

private:
    void load();
    // Moves the old passwords a keyring has not taken yet; false when some are still left.
    bool moveUnmovedPasswords();
    // `unmoved`: the old passwords still kept in the file, by domain.
    bool writeFile(const QMap<QString, QString>& users, const QMap<QString, QString>& unmoved, QString* error) const;

    QString m_jsonPath;
    QString m_bundleId;
    QMap<QString, WebsiteProfile> m_profiles;
    QMap<QString, QString> m_users;            // domain to user name
    QMap<QString, QString> m_unmovedPasswords; // domain to an older file's password no keyring took yet
};
