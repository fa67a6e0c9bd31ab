#pragma once

#include "TWMailError.h"
#include "TWMailMessage.h"
#include "TellwickExport.h"

#include <QString>

#include <cstdint>

// How an SMTP attempt reaches its server.
enum class TWSmtpConnectionType : int {
    Plain = 0,    // plain TCP throughout
    StartTls = 1, // plain TCP, then STARTTLS before anything else; a server without it is refused
    Tls = 2,      // TLS from the first byte
};

struct TWSmtpAccount {
    QString server;
    QString username;
    QString password;
    int port = 0;
    TWSmtpConnectionType connectionType = TWSmtpConnectionType::StartTls;
    bool useAuthentication = true;
    // PEM certificates trusted beside the system's; empty for the system's alone.
    QString caFile;
    // The whole attempt, from the connect to the end of the message, takes at most this long.
    int timeoutSeconds = 30;
};

// Sends messages over libetpan's SMTP client, one connection per attempt. Every TLS peer is
// verified (chain and host name) before anything else is said on the encrypted stream, so no
// password reaches an unverified server. Blocks the calling thread (any thread; nothing shared).
class TELLWICK_EXPORT TWSmtpSender {
public:
    // Connects, greets (EHLO, else HELO), upgrades with STARTTLS for that type, authenticates
    // (LOGIN when the server announces LOGIN without PLAIN, else PLAIN), then MAIL FROM the first
    // sender, RCPT TO every recipient, DATA and QUIT. False with `error` (when given) set from the
    // first step that fails. Every wait on the server (connect, TLS handshake, reads and writes of
    // the stream) is held to what is left of the account's time-out.
    static bool sendMessage(const TWMailMessage& message, const TWSmtpAccount& account, TWMailError* error);
};
