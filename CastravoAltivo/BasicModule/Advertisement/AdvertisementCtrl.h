#pragma once

#include <QString>

// The patent-risk switch: a web address asked once per run and judged only by the host it
// finally redirects to. Successful answers are cached for the run, keyed by the address text.
// Blocking: call from a worker thread, or accept up to the request time-out on the caller's.
class AdvertisementCtrl {
public:
    AdvertisementCtrl() = delete;

    // Whether the switch is on; a failed request counts as on.
    static bool krnSwitchWithURL(const QString& address);
    // Whether the switch is on; a failed request answers false with a sentence in `error`, and is
    // not cached. An empty address is off, without an error.
    static bool krnSwitchWithURLError(const QString& address, QString* error);
    // The address after every redirect, or a null text without an answer. A refused connection is
    // also counted as a usage event.
    static QString syncRequestResponseURL(const QString& address);

    static inline const QString kRequestError = QStringLiteral("Invalid url or network error");
};
