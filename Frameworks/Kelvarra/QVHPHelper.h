#pragma once

#include <QString>

// The back-end usage counters. No back end exists here: every counter is written to the log and
// goes nowhere else, so callers may count freely. Any thread.
class QVHPHelper {
public:
    static QVHPHelper& share();

    QVHPHelper(const QVHPHelper&) = delete;
    QVHPHelper& operator=(const QVHPHelper&) = delete;

    // Counts one occurrence of `value` under `key` (for example a failure reason code).
    void autoCreatedIncreaseDataCollect(const QString& key, const QString& value);
    // Counts one occurrence of `key`.
    void increaseDataCollect(const QString& key);

private:
    QVHPHelper() = default;
};
