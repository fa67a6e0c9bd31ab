/*
 * Keeps site passwords and task cookies in the desktop keyring through libsecret's blocking calls,
 * and joins a password with the user name from the client's accounts file. Passwords are filed
 * under a schema built for each client by accountSchema, cookies under the one fixed schema of
 * cookieSchema. Both kinds are read through lookup, which turns a keyring error and a missing item
 * into the same empty answer. The store and clear functions take over the GError themselves, so
 * that it is freed on each path.
 */
#include "Drayfen/AccountSource.h"

#include "Drayfen/DrayfenPaths.h"
#include "Drayfen/QVMediaDownloadTask.h"

#include "Basterra/IM_Logger.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QMutexLocker>

// GLib names a struct member "signals", which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <libsecret/secret.h>
#pragma pop_macro("signals")

#include <map>
#include <memory>

namespace {

// The mutex guards only the finding and filling of an entry. The returned pointer is used after it
// is released, which works because an entry is not changed once filled.
const SecretSchema* accountSchema(const QByteArray& bundleId)
{
    // One schema per client, named after it; libsecret keeps a pointer to the name, so each
    // schema lives for the process (map nodes do not move).
    static QMutex mutex;
    static std::map<QByteArray, std::pair<QByteArray, SecretSchema>> schemas;
    QMutexLocker lock(&mutex);
    auto [it, inserted] = schemas.try_emplace(bundleId);
    if (inserted) {
        // The name must point into the entry's own copy of the bytes, not into the caller's
        // bundleId, which may be gone by the next call.
        it->second.first = bundleId;
        SecretSchema& schema = it->second.second;
        schema = SecretSchema{};
        schema.name = it->second.first.constData();
        schema.flags = SECRET_SCHEMA_NONE;
        schema.attributes[0] = {"domain", SECRET_SCHEMA_ATTRIBUTE_STRING};
        // The null name marks the end of the attribute list for libsecret.
        schema.attributes[1] = {nullptr, SecretSchemaAttributeType(0)};
    }
    return &it->second.second;
}

const SecretSchema* cookieSchema()
{
    static const SecretSchema schema = [] {
        SecretSchema s{};
        s.name = AccountSource::kCookieSchemaName;
        s.flags = SECRET_SCHEMA_NONE;
        s.attributes[0] = {"guid", SECRET_SCHEMA_ATTRIBUTE_STRING};
        s.attributes[1] = {nullptr, SecretSchemaAttributeType(0)};
        return s;
    }();
    return &schema;
}

struct ErrorFree {
    void operator()(GError* error) const { g_error_free(error); }
};

// Looks up the one item whose attribute has the given value. A missing item yields a null secret
// without an error, so only a real keyring failure is logged.
std::optional<QString> lookup(const SecretSchema* schema, const char* attribute, const QByteArray& value)
{
    GError* raw = nullptr;
    gchar* secret = secret_password_lookup_sync(schema, nullptr, &raw, attribute, value.constData(), nullptr);
    std::unique_ptr<GError, ErrorFree> error(raw);
    if (error) {
        IM_Logger::share().logInfo("Drayfen: the keyring cannot be read (%s)", error->message);
    }
    if (secret == nullptr) {
        return std::nullopt;
    }
    const QString text = QString::fromUtf8(secret);
    // Must be libsecret's own free function, which also wipes the buffer; the text has been copied
    // out by then.
    secret_password_free(secret);
    return text;
}

} // namespace

namespace AccountSource {

// Walks the accounts file, a JSON object keyed by site domain, and settles on the first key that
// host belongs to. If that entry has no user name or no password, the answer is nothing and later
// keys are not tried. An unreadable or malformed file gives an empty object and so no account.
std::optional<Account> accountForHost(const QString& bundleId, const QString& host)
{
    if (bundleId.isEmpty() || host.isEmpty()) {
        return std::nullopt;
    }
    QFile file(DrayfenPaths::accountsFile(bundleId));
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    const QJsonObject accounts = QJsonDocument::fromJson(file.readAll()).object();
    for (auto it = accounts.begin(); it != accounts.end(); ++it) {
        if (!QVMediaDownloadTask::isHostOfSite(host, it.key())) {
            continue;
        }
        const QString user = it.value().toObject().value(QStringLiteral("username")).toString();
        if (user.isEmpty()) {
            return std::nullopt;
        }
        // Looked up by the site's key rather than by host, since the item was stored under the
        // domain. An empty password counts as none.
        const QString password = accountPassword(bundleId, it.key()).value_or(QString());
        if (password.isEmpty()) {
            return std::nullopt;
        }
        return Account{it.key(), user, password};
    }
    return std::nullopt;
}

bool storeAccountPassword(const QString& bundleId, const QString& domain, const QString& password, QString* error)
{
    GError* raw = nullptr;
    const QByteArray label = "Download site account " + domain.toUtf8();
    // The attribute name and value pairs are variadic and must end with a null pointer. The
    // temporary UTF-8 buffers live until the whole call has returned.
    const gboolean stored = secret_password_store_sync(accountSchema(bundleId.toUtf8()), SECRET_COLLECTION_DEFAULT,
                                                       label.constData(), password.toUtf8().constData(), nullptr, &raw,
                                                       "domain", domain.toUtf8().constData(), nullptr);
    std::unique_ptr<GError, ErrorFree> failure(raw);
    if (!stored && error != nullptr) {
        *error = failure ? QString::fromUtf8(failure->message) : QStringLiteral("the keyring did not answer");
    }
    return stored;
}

std::optional<QString> accountPassword(const QString& bundleId, const QString& domain)
{
    return lookup(accountSchema(bundleId.toUtf8()), "domain", domain.toUtf8());
}

bool clearAccountPassword(const QString& bundleId, const QString& domain, QString* error)
{
    GError* raw = nullptr;
    secret_password_clear_sync(accountSchema(bundleId.toUtf8()), nullptr, &raw, "domain", domain.toUtf8().constData(),
                               nullptr);
    std::unique_ptr<GError, ErrorFree> failure(raw);
    if (failure && error != nullptr) {
        *error = QString::fromUtf8(failure->message);
    }
    // Judged by the error and not by the call's own result, which is also false when there was no
    // item to remove. Clearing a password that was never stored therefore succeeds.
    return !failure;
}

// A false result means nothing was put in the keyring, so the caller holds the only copy of the
// cookies.
bool storeTaskCookies(const QString& guid, const QString& cookies)
{
    GError* raw = nullptr;
    const QByteArray label = "Download cookies " + guid.toUtf8();
    const gboolean stored = secret_password_store_sync(cookieSchema(), SECRET_COLLECTION_DEFAULT, label.constData(),
                                                       cookies.toUtf8().constData(), nullptr, &raw, "guid",
                                                       guid.toUtf8().constData(), nullptr);
    std::unique_ptr<GError, ErrorFree> error(raw);
    if (!stored) {
        IM_Logger::share().logInfo("Drayfen: a task's cookies are kept for this run only: no keyring (%s)",
                                   error ? error->message : "no answer");
    }
    return stored;
}

// No stored item, an unreadable keyring and empty cookies all give an empty string.
QString taskCookies(const QString& guid)
{
    return lookup(cookieSchema(), "guid", guid.toUtf8()).value_or(QString());
}

void clearTaskCookies(const QString& guid)
{
    GError* raw = nullptr;
    secret_password_clear_sync(cookieSchema(), nullptr, &raw, "guid", guid.toUtf8().constData(), nullptr);
    // Held only so that the error is freed; a failed clear is not reported.
    std::unique_ptr<GError, ErrorFree> error(raw);
}

} // namespace AccountSource
