#pragma once

#include <QString>

// Why an SMTP attempt failed: the SMTP client's error number (libetpan's MAILSMTP_ERROR_ values)
// and a sentence for it.
struct TWMailError {
    int code = 0;
    QString description;
};
