#pragma once

#include <QString>

#include <optional>

struct _mailstream;

// libetpan completes TLS handshakes without judging the peer. This checks the certificate chain
// of an established TLS stream against the system's authorities (plus the PEM file `caFile` when
// not empty) and the chain's first certificate against `host`. Answers nothing when the peer is
// trusted, else why it is not. Safe on any thread.
std::optional<QString> TWTlsPeerCheck(_mailstream* stream, const QString& host, const QString& caFile);
