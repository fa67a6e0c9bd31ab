/*
 * Keeps one user name and password per download site, with the names in a JSON file and the
 * passwords in the desktop's keyring. Construction fills the site table and then reads the file,
 * handing passwords found there to the keyring. Lookups answer from the maps in memory and ask the
 * keyring for a password not held there. A change is prepared on copies of the maps, which replace
 * the members after the file has been written, so a failed write leaves the lists in memory
 * unchanged.
 */
#include "BasicModule/Preferences/AccountManager/AccountManager.h"

#include "BasicModule/Preferences/AccountManager/AccountManagerConstants.h"
#include "Foundation/Common/CommonConstants.h"
#include "Foundation/Common/CommonFunUI.h"

#include "Basterra/IM_Logger.h"
#include "Drayfen/AccountSource.h"
#include "Drayfen/DrayfenPaths.h"
#include "Platform/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace {

// Makes `folder` and its missing parents; the folders made here are private (0700) because
// they sit beside the engine's own account data.
bool makePrivateFolder(const QString& folder, QString* error)
{
    // Cleaning drops a trailing slash, so that path() below gives the real parent and the
    // recursion moves up one level at a time.
    const QString clean = QDir::cleanPath(folder);
    if (QFileInfo(clean).isDir()) {
        return true;
    }
    const QString parent = QFileInfo(clean).path();
    // At the root the parent equals the folder itself, which ends the recursion. For /a/b/c with
    // just /a present, the calls go down to /a and then make /a/b and /a/b/c.
    if (parent != clean && !makePrivateFolder(parent, error)) {
        return false;
    }
    // EEXIST counts as success because another process may make the folder between the check above
    // and this call.
    if (::mkdir(QFile::encodeName(clean).constData(), 0700) != 0 && errno != EEXIST) {
        if (error != nullptr) {
            *error = QStringLiteral("The folder %1 cannot be made: %2.")
                         .arg(clean, QString::fromLocal8Bit(std::strerror(errno)));
        }
        return false;
    }
    return true;
}

} // namespace

AccountManager& AccountManager::sharedAccountManager()
{
    static AccountManager manager(defaultJsonPath(CommonFunUI::bundleForKey(kInfoPlistBundleIdentifier).toString()),
                                  CommonFunUI::bundleForKey(kInfoPlistBundleIdentifier).toString());
    return manager;
}

QString AccountManager::defaultJsonPath(const QString& bundleId)
{
    return DrayfenPaths::accountsFile(bundleId);
}

AccountManager::AccountManager(const QString& jsonPath, const QString& bundleId)
    : m_jsonPath(jsonPath), m_bundleId(bundleId)
{
    // The second string of a profile is looked up letter for letter by SiteIcon::iconForSlice, so
    // "vimoe_a" must keep the same spelling in both places.
    m_profiles.insert(kDomainYouTube, WebsiteProfile(QStringLiteral("YouTube"), QStringLiteral("youtube_a")));
    m_profiles.insert(kDomainFacebook, WebsiteProfile(QStringLiteral("Facebook"), QStringLiteral("facebook_a")));
    m_profiles.insert(kDomainVimeo, WebsiteProfile(QStringLiteral("Vimeo"), QStringLiteral("vimoe_a")));
    m_profiles.insert(kDomainLynda, WebsiteProfile(QStringLiteral("Lynda"), QStringLiteral("lynda_a")));
    m_profiles.insert(kDomainNicovideo, WebsiteProfile(QStringLiteral("Niconico"), QStringLiteral("nicovideo_a")));
    load();
}

void AccountManager::load()
{
    QFile file(m_jsonPath);
    // A missing file is the normal state before the first account is saved, so it is not logged.
    if (!file.exists()) {
        return;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        IM_Logger::share().logError("json解析失败：%s", qUtf8Printable(file.errorString()));
        return;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        IM_Logger::share().logError("json解析失败：%s", qUtf8Printable(parseError.errorString()));
        return;
    }
    const QJsonObject accounts = document.object();
    bool hadPasswords = false;
    for (auto it = accounts.begin(); it != accounts.end(); ++it) {
        const QJsonObject site = it.value().toObject();
        m_users.insert(it.key(), site.value(kUser).toString());
        if (site.contains(kPasswd)) {
            // An empty password counts too: the member's presence decides, so that the rewrite
            // below also drops empty ones.
            hadPasswords = true;
            m_unmovedPasswords.insert(it.key(), site.value(kPasswd).toString());
        }
    }
    // The file drops the passwords only once a keyring holds every one of them.
    if (hadPasswords && moveUnmovedPasswords()) {
        QString error;
        // m_unmovedPasswords is empty at this point, so the file is rewritten with user names
        // alone.
        if (!writeFile(m_users, m_unmovedPasswords, &error)) {
            IM_Logger::share().logError("AccountManager: %s", qUtf8Printable(error));
        }
    }
}

bool AccountManager::moveUnmovedPasswords()
{
    // The iterator moves on either through erase or through ++it, so one refused password does not
    // stop the rest from being tried.
    for (auto it = m_unmovedPasswords.begin(); it != m_unmovedPasswords.end();) {
        QString error;
        if (AccountSource::storeAccountPassword(m_bundleId, it.key(), it.value(), &error)) {
            it = m_unmovedPasswords.erase(it);
        } else {
            IM_Logger::share().logError("AccountManager: an old password stays in %s until a keyring answers: %s",
                                        qUtf8Printable(m_jsonPath), qUtf8Printable(error));
            ++it;
        }
    }
    return m_unmovedPasswords.isEmpty();
}

bool AccountManager::writeFile(const QMap<QString, QString>& users, const QMap<QString, QString>& unmoved,
                               QString* error) const
{
    QJsonObject accounts;
    for (auto it = users.begin(); it != users.end(); ++it) {
        QJsonObject site{{kUser, it.value()}};
        // A password still waiting for a keyring is written back with its user name; leaving it
        // out would lose the sole copy.
        if (const auto password = unmoved.constFind(it.key()); password != unmoved.constEnd()) {
            site.insert(kPasswd, password.value());
        }
        accounts.insert(it.key(), site);
    }
    if (!makePrivateFolder(QFileInfo(m_jsonPath).path(), error)) {
        return false;
    }
    QString reason;
    if (!AtomicFile::write(m_jsonPath, QJsonDocument(accounts).toJson(QJsonDocument::Compact), &reason)) {
        if (error != nullptr) {
            *error = QStringLiteral("The accounts cannot be saved to %1: %2").arg(m_jsonPath, reason);
        }
        return false;
    }
    return true;
}

std::optional<QVariantMap> AccountManager::accountForWebsite(const QString& domain) const
{
    const auto it = m_users.constFind(domain);
    if (it == m_users.constEnd()) {
        return std::nullopt;
    }
    // An unmoved password wins over the keyring, because no keyring has accepted it yet and an
    // item found there could be older.
    const auto unmoved = m_unmovedPasswords.constFind(domain);
    const QString password = unmoved != m_unmovedPasswords.constEnd()
                                 ? unmoved.value()
                                 : AccountSource::accountPassword(m_bundleId, domain).value_or(QString());
    return QVariantMap{{kUser, it.value()}, {kPasswd, password}};
}

std::optional<WebsiteProfile> AccountManager::profileForWebsite(const QString& domain) const
{
    const auto it = m_profiles.constFind(domain);
    if (it == m_profiles.constEnd()) {
        return std::nullopt;
    }
    return it.value();
}

QStringList AccountManager::allWebsites() const
{
    return m_users.keys();
}

bool AccountManager::setAccount(const std::optional<QVariantMap>& account, const QString& domain, QString* error)
{
    if (domain.isEmpty()) {
        return true;
    }
    // The result is ignored: passwords that are still refused stay in the map and go back into the
    // file with this change.
    if (!m_unmovedPasswords.isEmpty()) {
        moveUnmovedPasswords();
    }
    QMap<QString, QString> users = m_users;
    // The change replaces or removes the site's old password along with its account.
    QMap<QString, QString> unmoved = m_unmovedPasswords;
    unmoved.remove(domain);
    if (!account) {
        users.remove(domain);
        // On removal the file is written before the keyring is touched, so a failed write leaves
        // the password in place. A keyring failure after that is just logged, since the account is
        // already gone from the file.
        if (!writeFile(users, unmoved, error)) {
            return false;
        }
        QString reason;
        if (!AccountSource::clearAccountPassword(m_bundleId, domain, &reason)) {
            IM_Logger::share().logError("AccountManager: the keyring kept the password of a removed account: %s",
                                        qUtf8Printable(reason));
        }
        m_users = users;
        m_unmovedPasswords = unmoved;
        return true;
    }
    // Read before the new password overwrites it, so that a failed file write can be undone below.
    const std::optional<QString> oldPassword = AccountSource::accountPassword(m_bundleId, domain);
    QString reason;
    // When saving, the keyring comes first: if it refuses, nothing else has changed and the file
    // never names an account whose new password was not stored.
    if (!AccountSource::storeAccountPassword(m_bundleId, domain, account->value(kPasswd).toString(), &reason)) {
        if (error != nullptr) {
            *error = QStringLiteral("No keyring answers, so the account was not saved. Start the desktop's keyring "
                                    "(Secret Service) and try again. (%1)")
                         .arg(reason);
        }
        return false;
    }
    users.insert(domain, account->value(kUser).toString());
    if (!writeFile(users, unmoved, error)) {
        // Put the keyring back as it was.
        if (oldPassword) {
            AccountSource::storeAccountPassword(m_bundleId, domain, *oldPassword);
        } else {
            AccountSource::clearAccountPassword(m_bundleId, domain);
        }
        return false;
    }
    m_users = users;
    m_unmovedPasswords = unmoved;
    return true;
}
