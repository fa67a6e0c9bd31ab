#pragma once

#include <QString>

#include <cstdint>

// Why a file item failed.
class MediaFileError {
public:
    enum Code : int32_t {
        ServiceStopped = 0, // the service does not run, or the work raised an exception
        FileMissing = 1,
        UnsupportedFormat = 2, // no reader for the format, or a file its reader finds invalid
        ReadFailed = 3,
        WriteFailed = 4,
    };

    MediaFileError(int32_t code, const QString& message) : m_code(code), m_message(message) {}

    int32_t code() const { return m_code; }
    // A sentence saying what went wrong.
    QString message() const { return m_message; }

private:
    int32_t m_code;
    QString m_message;
};
