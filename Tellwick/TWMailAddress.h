#pragma once

#include <QString>

// One mailbox of a message: its e-mail address and an optional display name.
struct TWMailAddress {
    QString email;
    QString displayName;

    bool operator==(const TWMailAddress&) const = default;
};
