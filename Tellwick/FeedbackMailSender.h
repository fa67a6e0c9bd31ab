#pragma once

#include "TWMailError.h"
#include "TWMailMessage.h"
#include "TellwickConfig.h"
#include "TellwickExport.h"

#include <QVariantMap>

// The feedback message's way out: first through the account of the mail settings service, then,
// when that fails and the configuration has a fallback password, through the fallback account,
// to which the message is then also addressed. Blocks the calling thread.
class TELLWICK_EXPORT FeedbackMailSender {
public:
    // Sends `message` (its sender and recipient already set) with `settings` as answered by
    // GetAccountsInfo. On failure `error` (when given) holds the last attempt's error; without a
    // second attempt, the first one's. `message` keeps the recipients of the last attempt.
    static bool send(TWMailMessage& message, const QVariantMap& settings, const TellwickConfig& config,
                     TWMailError* error);
};
