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
    const QString clean = QDir::cleanPath(folder);
    if (QFileInfo(clean).isDir()) {
        return true;
    }
    const QString parent = QFileInfo(clean).path();
    if (parent != clean && !makePrivateFolder(parent, error)) {
        return false;
    }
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
    bool migrated = false;
    bool migrationFailed = false;
    for (auto it = accounts.begin(); it != accounts.end(); ++it) {
        const QJsonObject site = it.value().toObject();
        m_users.insert(it.key(), site.value(kUser).toString());
        if (!site.contains(kPasswd)) {
            continue;
        }
        QString error;
        if (AccountSource::storeAccountPassword(m_bundleId, it.key(), site.value(kPasswd).toString(), &error)) {
            migrated = true;
        } else {
            // The old file keeps the password until a keyring can take it.
            migrationFailed = true;
            IM_Logger::share().logError("AccountManager: an old password stays in %s until a keyring answers: %s",
                                        qUtf8Printable(m_jsonPath), qUtf8Printable(error));
        }
    }
    if (migrated && !migrationFailed) {
        QString error;
        if (!writeFile(m_users, &error)) {
            IM_Logger::share().logError("AccountManager: %s", qUtf8Printable(error));
        }
    }
}

bool AccountManager::writeFile(const QMap<QString, QString>& users, QString* error) const
{
    QJsonObject accounts;
    for (auto it = users.begin(); it != users.end(); ++it) {
        accounts.insert(it.key(), QJsonObject{{kUser, it.value()}});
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
    const QString password = AccountSource::accountPassword(m_bundleId, domain).value_or(QString());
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
    QMap<QString, QString> users = m_users;
    if (!account) {
        users.remove(domain);
        if (!writeFile(users, error)) {
            return false;
        }
        QString reason;
        if (!AccountSource::clearAccountPassword(m_bundleId, domain, &reason)) {
            IM_Logger::share().logError("AccountManager: the keyring kept the password of a removed account: %s",
                                        qUtf8Printable(reason));
        }
        m_users = users;
        return true;
    }
    const std::optional<QString> oldPassword = AccountSource::accountPassword(m_bundleId, domain);
    QString reason;
    if (!AccountSource::storeAccountPassword(m_bundleId, domain, account->value(kPasswd).toString(), &reason)) {
        if (error != nullptr) {
            *error = QStringLiteral("No keyring answers, so the account was not saved. Start the desktop's keyring "
                                    "(Secret Service) and try again. (%1)")
                         .arg(reason);
        }
        return false;
    }
    users.insert(domain, account->value(kUser).toString());
    if (!writeFile(users, error)) {
        // Put the keyring back as it was.
        if (oldPassword) {
            AccountSource::storeAccountPassword(m_bundleId, domain, *oldPassword);
        } else {
            AccountSource::clearAccountPassword(m_bundleId, domain);
        }
        return false;
    }
    m_users = users;
    return true;
}
