#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// One blocking HTTP GET over libcurl, as the tag service's network users make it: http and https
// only, at most three redirects and those to https only, peers verified, a whole-transfer
// time-out and a cap on the answer's size. Any thread; each call has its own handle.
class TagravelHttpGet {
public:
    struct Result {
        bool transferred = false; // an answer arrived within the limits
        long status = 0;          // the HTTP status, 0 without an answer
        QByteArray body;
        QString error; // why there is no answer, for the log
    };

    static Result get(const QString& address, const QList<QByteArray>& headers, long timeoutSeconds,
                      qint64 maxAnswerBytes);
};
