#include "TWSmtpSender.h"

#include "LibetpanHandles.h"
#include "TWTlsPeerCheck.h"
#include "TellwickLog.h"

#include <mutex>

#include <arpa/inet.h>

#ifdef TELLWICK_DEPS_ON_FIRST_USE
extern "C" void* tellwick_deps_data(const char* name);
#endif

namespace {

// libetpan's text for a refused login says nothing a user can act on.
constexpr char kInvalidLogin[] = "Invalid username or password";

TWMailError etpanError(int code)
{
    if (code == MAILSMTP_ERROR_AUTH_LOGIN || code == MAILSMTP_ERROR_AUTH_AUTHENTICATION_FAILED) {
        return {code, QString::fromLatin1(kInvalidLogin)};
    }
    return {code, QString::fromUtf8(mailsmtp_strerror(code))};
}

// An envelope address goes into an SMTP command line: nothing that could end or bend that line.
bool isEnvelopeSafe(const QString& address)
{
    if (address.isEmpty()) {
        return false;
    }
    for (const QChar c : address) {
        if (c.unicode() < 0x21 || c.unicode() == 0x7f || c == u'<' || c == u'>') {
            return false;
        }
    }
    return true;
}

// Names the server for SNI when it is a host name; an address literal is not sent.
void setServerName(mailstream_ssl_context* context, void* host)
{
    auto* name = static_cast<QByteArray*>(host);
    unsigned char address[sizeof(in6_addr)];
    if (inet_pton(AF_INET, name->constData(), address) == 1 || inet_pton(AF_INET6, name->constData(), address) == 1) {
        return;
    }
    mailstream_ssl_set_server_name(context, name->data());
}

class Attempt {
public:
    Attempt(const TWMailMessage& message, const TWSmtpAccount& account) : m_message(message), m_account(account) {}

    std::optional<TWMailError> run();

private:
    std::optional<TWMailError> connect();
    std::optional<TWMailError> greet();
    std::optional<TWMailError> startTls();
    std::optional<TWMailError> verifyPeer(const char* step);
    std::optional<TWMailError> authenticate();
    std::optional<TWMailError> transfer();
    std::optional<TWMailError> fail(const char* step, int code);

    const TWMailMessage& m_message;
    const TWSmtpAccount& m_account;
    TWEtpan::Smtp m_smtp;
    QByteArray m_host;
    QByteArray m_data;
};

std::optional<TWMailError> Attempt::fail(const char* step, int code)
{
    const TWMailError error = etpanError(code);
    qCWarning(lcTellwick, "SMTP %s failed: %d %s", step, code, qUtf8Printable(error.description));
    return error;
}

std::optional<TWMailError> Attempt::run()
{
    if (m_message.from().isEmpty() || !isEnvelopeSafe(m_message.from().front().email)) {
        qCWarning(lcTellwick, "SMTP send refused: the message has no usable sender");
        return TWMailError{MAILSMTP_ERROR_MAILBOX_NAME_NOT_ALLOWED, QStringLiteral("The message has no valid sender")};
    }
    const QList<TWMailAddress> recipients = m_message.allRecipients();
    if (recipients.isEmpty()) {
        qCWarning(lcTellwick, "SMTP send refused: the message has no recipient");
        return TWMailError{MAILSMTP_ERROR_MAILBOX_NAME_NOT_ALLOWED, QStringLiteral("The message has no recipient")};
    }
    for (const TWMailAddress& recipient : recipients) {
        if (!isEnvelopeSafe(recipient.email)) {
            qCWarning(lcTellwick, "SMTP send refused: a recipient address is not usable");
            return TWMailError{MAILSMTP_ERROR_MAILBOX_NAME_NOT_ALLOWED,
                               QStringLiteral("A recipient address is not valid")};
        }
    }
    m_data = m_message.render();
    if (m_data.isEmpty()) {
        return fail("message", MAILSMTP_ERROR_MEMORY);
    }
    // The library's stream trace would write the whole dialogue, password included, to a file.
    static std::once_flag traceOff;
    std::call_once(traceOff, [] {
#ifdef TELLWICK_DEPS_ON_FIRST_USE
        // The library is opened on first use; its flag is a variable, reached by name.
        if (auto* debug = static_cast<int*>(tellwick_deps_data("mailstream_debug"))) {
            *debug = 0;
        }
#else
        mailstream_debug = 0;
#endif
    });
    m_smtp.reset(mailsmtp_new(0, nullptr));
    if (!m_smtp) {
        return fail("session", MAILSMTP_ERROR_MEMORY);
    }
    mailsmtp_set_timeout(m_smtp.get(), TWSmtpSender::kTimeoutSeconds);
    for (auto step :
         {&Attempt::connect, &Attempt::greet, &Attempt::startTls, &Attempt::authenticate, &Attempt::transfer}) {
        if (std::optional<TWMailError> error = (this->*step)()) {
            return error;
        }
    }
    // The message was accepted at the end of DATA; a lost goodbye changes nothing of that, and
    // reporting it would send the message again through the fallback account.
    mailsmtp_quit(m_smtp.get());
    return std::nullopt;
}

std::optional<TWMailError> Attempt::connect()
{
    if (m_account.port <= 0 || m_account.port > 65535 || m_account.server.isEmpty()) {
        qCWarning(lcTellwick, "SMTP connect refused: no server or port %d", m_account.port);
        return etpanError(MAILSMTP_ERROR_CONNECTION_REFUSED);
    }
    m_host = m_account.server.toUtf8();
    const auto port = static_cast<uint16_t>(m_account.port);
    if (m_account.connectionType == TWSmtpConnectionType::Tls) {
        const int r =
            mailsmtp_ssl_connect_with_callback(m_smtp.get(), m_host.constData(), port, setServerName, &m_host);
        if (r != MAILSMTP_NO_ERROR) {
            return fail("TLS connect", r);
        }
        return verifyPeer("TLS connect");
    }
    const int r = mailsmtp_socket_connect(m_smtp.get(), m_host.constData(), port);
    if (r != MAILSMTP_NO_ERROR) {
        return fail("connect", r);
    }
    return std::nullopt;
}

std::optional<TWMailError> Attempt::greet()
{
    int r = mailesmtp_ehlo(m_smtp.get());
    if (r == MAILSMTP_NO_ERROR) {
        return std::nullopt;
    }
    qCInfo(lcTellwick, "SMTP EHLO refused (%d %s); greeting with HELO", r, mailsmtp_strerror(r));
    r = mailsmtp_helo(m_smtp.get());
    if (r != MAILSMTP_NO_ERROR) {
        return fail("HELO", r);
    }
    return std::nullopt;
}

std::optional<TWMailError> Attempt::startTls()
{
    if (m_account.connectionType != TWSmtpConnectionType::StartTls) {
        return std::nullopt;
    }
    // After a HELO greeting libetpan knows of no STARTTLS and refuses to ask: that too ends here.
    int r = mailsmtp_socket_starttls_with_callback(m_smtp.get(), setServerName, &m_host);
    if (r != MAILSMTP_NO_ERROR) {
        return fail("STARTTLS", r);
    }
    if (std::optional<TWMailError> error = verifyPeer("STARTTLS")) {
        return error;
    }
    // What the server offers is learnt again on the encrypted stream.
    r = mailesmtp_ehlo(m_smtp.get());
    if (r != MAILSMTP_NO_ERROR) {
        return fail("EHLO after STARTTLS", r);
    }
    return std::nullopt;
}

std::optional<TWMailError> Attempt::verifyPeer(const char* step)
{
    const std::optional<QString> refusal = TWTlsPeerCheck(m_smtp->stream, m_account.server, m_account.caFile);
    if (!refusal) {
        return std::nullopt;
    }
    qCWarning(lcTellwick, "SMTP %s: server not trusted: %s", step, qUtf8Printable(*refusal));
    return TWMailError{MAILSMTP_ERROR_SSL, *refusal};
}

std::optional<TWMailError> Attempt::authenticate()
{
    if (!m_account.useAuthentication) {
        return std::nullopt;
    }
    const int offered = m_smtp->auth;
    const char* mechanism = (offered & MAILSMTP_AUTH_LOGIN) && !(offered & MAILSMTP_AUTH_PLAIN) ? "LOGIN" : "PLAIN";
    const QByteArray user = m_account.username.toUtf8();
    const QByteArray password = m_account.password.toUtf8();
    const int r = mailesmtp_auth_sasl(m_smtp.get(), mechanism, m_host.constData(), nullptr, nullptr, user.constData(),
                                      user.constData(), password.constData(), nullptr);
    if (r != MAILSMTP_NO_ERROR) {
        return fail(mechanism, r);
    }
    return std::nullopt;
}

std::optional<TWMailError> Attempt::transfer()
{
    int r = mailsmtp_mail(m_smtp.get(), m_message.from().front().email.toUtf8().constData());
    if (r != MAILSMTP_NO_ERROR) {
        return fail("MAIL FROM", r);
    }
    for (const TWMailAddress& recipient : m_message.allRecipients()) {
        r = mailsmtp_rcpt(m_smtp.get(), recipient.email.toUtf8().constData());
        if (r != MAILSMTP_NO_ERROR) {
            return fail("RCPT TO", r);
        }
    }
    r = mailsmtp_data(m_smtp.get());
    if (r != MAILSMTP_NO_ERROR) {
        return fail("DATA", r);
    }
    r = mailsmtp_data_message(m_smtp.get(), m_data.constData(), static_cast<size_t>(m_data.size()));
    if (r != MAILSMTP_NO_ERROR) {
        return fail("message data", r);
    }
    qCInfo(lcTellwick, "SMTP message of %lld bytes accepted", static_cast<long long>(m_data.size()));
    return std::nullopt;
}

} // namespace

bool TWSmtpSender::sendMessage(const TWMailMessage& message, const TWSmtpAccount& account, TWMailError* error)
{
    const std::optional<TWMailError> failure = Attempt(message, account).run();
    if (failure && error) {
        *error = *failure;
    }
    return !failure;
}
