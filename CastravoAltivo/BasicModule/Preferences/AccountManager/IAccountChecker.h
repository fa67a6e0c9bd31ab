#pragma once

#include <QString>

#include <cstdint>

// Asks the download engine whether a site accepts a user name and password. Called on a worker
// thread; may block until the engine answers. 0 means accepted, anything else refused or failed.
class IAccountChecker {
public:
    virtual ~IAccountChecker() = default;
    virtual int32_t checkAccount(const QString& user, const QString& password, int32_t siteCode) = 0;
};
