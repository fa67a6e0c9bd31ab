#include "TWSmtpSender.h"

#include "LibetpanHandles.h"
#include "TWTlsPeerCheck.h"
#include "TellwickLog.h"

#include <chrono>
#include <mutex>

#include <arpa/inet.h>
#include <csignal>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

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

// For the life of an attempt, a write to a server that has gone answers EPIPE on this thread
// instead of ending the process with SIGPIPE.
class SigpipeBlock {
public:
    SigpipeBlock()
    {
        sigemptyset(&m_pipe);
        sigaddset(&m_pipe, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &m_pipe, &m_before);
    }
    ~SigpipeBlock()
    {
        // One raised meanwhile is taken here, not delivered once the mask is back.
        const timespec none{0, 0};
        while (sigtimedwait(&m_pipe, nullptr, &none) > 0) {
        }
        pthread_sigmask(SIG_SETMASK, &m_before, nullptr);
    }
    SigpipeBlock(const SigpipeBlock&) = delete;
    SigpipeBlock& operator=(const SigpipeBlock&) = delete;

private:
    sigset_t m_pipe;
    sigset_t m_before;
};

// A TCP connection to `host`:`port` made within `timeoutMs`, in blocking mode, or -1. Name
// resolution itself is the resolver's.
int connectWithin(const QByteArray& host, uint16_t port, int timeoutMs)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.constData(), QByteArray::number(port).constData(), &hints, &found) != 0) {
        return -1;
    }
    const std::unique_ptr<addrinfo, void (*)(addrinfo*)> addresses(found, freeaddrinfo);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (const addrinfo* address = found; address; address = address->ai_next) {
        const int fd =
            ::socket(address->ai_family, address->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, address->ai_protocol);
        if (fd < 0) {
            continue;
        }
        bool connected = ::connect(fd, address->ai_addr, address->ai_addrlen) == 0;
        if (!connected && errno == EINPROGRESS) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            pollfd wait{fd, POLLOUT, 0};
            int error = 0;
            socklen_t length = sizeof error;
            connected = left.count() > 0 && ::poll(&wait, 1, int(left.count())) == 1 &&
                        ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
        }
        if (connected && ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) == 0) {
            return fd;
        }
        ::close(fd);
    }
    return -1;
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
    // Seconds left of the attempt, at least 1; 0 once it is over.
    time_t secondsLeft() const;
    // Holds the session's and the stream's own waits to what is left; false once nothing is.
    bool bound();

    const TWMailMessage& m_message;
    const TWSmtpAccount& m_account;
    TWEtpan::Smtp m_smtp;
    QByteArray m_host;
    QByteArray m_data;
    std::chrono::steady_clock::time_point m_deadline;
};

time_t Attempt::secondsLeft() const
{
    const auto left = m_deadline - std::chrono::steady_clock::now();
    if (left <= std::chrono::steady_clock::duration::zero()) {
        return 0;
    }
    return std::max<time_t>(1, time_t(std::chrono::ceil<std::chrono::seconds>(left).count()));
}

bool Attempt::bound()
{
    const time_t left = secondsLeft();
    if (left == 0) {
        return false;
    }
    // The library's own default for a stream without a time-out is five minutes a read.
    mailsmtp_set_timeout(m_smtp.get(), left);
    if (m_smtp->stream) {
        mailstream_low_set_timeout(mailstream_get_low(m_smtp->stream), left);
    }
    return true;
}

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
    m_deadline = std::chrono::steady_clock::now() + std::chrono::seconds(std::max(1, m_account.timeoutSeconds));
    for (auto step :
         {&Attempt::connect, &Attempt::greet, &Attempt::startTls, &Attempt::authenticate, &Attempt::transfer}) {
        if (!bound()) {
            return fail("attempt (time-out)", MAILSMTP_ERROR_STREAM);
        }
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
    const bool tls = m_account.connectionType == TWSmtpConnectionType::Tls;
    const char* step = tls ? "TLS connect" : "connect";
    // The stream is made here rather than by the library's connect, which reads the greeting
    // before its stream could be given a time-out.
    const int fd = connectWithin(m_host, port, int(secondsLeft() * 1000));
    if (fd < 0) {
        return fail(step, MAILSMTP_ERROR_CONNECTION_REFUSED);
    }
    mailstream_low* low = tls ? mailstream_low_ssl_open_with_callback_timeout(fd, secondsLeft(), setServerName, &m_host)
                              : mailstream_low_socket_open(fd);
    if (!low) {
        ::close(fd);
        return fail(step, tls ? MAILSMTP_ERROR_SSL : MAILSMTP_ERROR_STREAM);
    }
    mailstream_low_set_timeout(low, secondsLeft());
    mailstream* stream = mailstream_new(low, 8192);
    if (!stream) {
        mailstream_low_close(low);
        mailstream_low_free(low);
        return fail(step, MAILSMTP_ERROR_MEMORY);
    }
    // Takes the stream, and closes it when the greeting is not what it should be.
    const int r = mailsmtp_connect(m_smtp.get(), stream);
    if (r != MAILSMTP_NO_ERROR) {
        return fail(step, r);
    }
    return tls ? verifyPeer(step) : std::nullopt;
}

std::optional<TWMailError> Attempt::greet()
{
    int r = mailesmtp_ehlo(m_smtp.get());
    if (r == MAILSMTP_NO_ERROR) {
        return std::nullopt;
    }
    qCInfo(lcTellwick, "SMTP EHLO refused (%d %s); greeting with HELO", r, mailsmtp_strerror(r));
    r = bound() ? mailsmtp_helo(m_smtp.get()) : MAILSMTP_ERROR_STREAM;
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
    // The encrypted stream is a new one: it gets what is left of the time too.
    if (!bound()) {
        return fail("STARTTLS (time-out)", MAILSMTP_ERROR_STREAM);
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
    // Each command waits for what is left of the attempt, not for a time of its own.
    int r = mailsmtp_mail(m_smtp.get(), m_message.from().front().email.toUtf8().constData());
    if (r != MAILSMTP_NO_ERROR) {
        return fail("MAIL FROM", r);
    }
    for (const TWMailAddress& recipient : m_message.allRecipients()) {
        r = bound() ? mailsmtp_rcpt(m_smtp.get(), recipient.email.toUtf8().constData()) : MAILSMTP_ERROR_STREAM;
        if (r != MAILSMTP_NO_ERROR) {
            return fail("RCPT TO", r);
        }
    }
    r = bound() ? mailsmtp_data(m_smtp.get()) : MAILSMTP_ERROR_STREAM;
    if (r != MAILSMTP_NO_ERROR) {
        return fail("DATA", r);
    }
    r = bound() ? mailsmtp_data_message(m_smtp.get(), m_data.constData(), static_cast<size_t>(m_data.size()))
                : MAILSMTP_ERROR_STREAM;
    if (r != MAILSMTP_NO_ERROR) {
        return fail("message data", r);
    }
    qCInfo(lcTellwick, "SMTP message of %lld bytes accepted", static_cast<long long>(m_data.size()));
    return std::nullopt;
}

} // namespace

bool TWSmtpSender::sendMessage(const TWMailMessage& message, const TWSmtpAccount& account, TWMailError* error)
{
    const SigpipeBlock quietPipe;
    const std::optional<TWMailError> failure = Attempt(message, account).run();
    if (failure && error) {
        *error = *failure;
    }
    return !failure;
}
