#pragma once

#include <QLoggingCategory>

// Tellwick logs through Qt's message machinery under the category "tellwick"; the host routes Qt's
// messages into its own log. Lines name lengths, element names and library error numbers and
// texts only: never a password, the mail-settings key, an address or message text.
Q_DECLARE_LOGGING_CATEGORY(lcTellwick)
