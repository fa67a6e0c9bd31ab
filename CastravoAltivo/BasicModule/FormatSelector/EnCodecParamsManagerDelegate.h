#pragma once

#include <QString>

#include <cstdint>
#include <memory>

class FormatItem;
struct EncFormatMgrError;

// The listener of the parameter manager (the format selector). GUI thread. Every call but the two
// FourCC questions has an empty default; those two must be answered (an empty text imposes nothing).
class EnCodecParamsManagerDelegate {
public:
    virtual ~EnCodecParamsManagerDelegate() = default;

    virtual void beginAddCustomFormat() {}
    virtual void endAddCustomFormat() {}
    virtual QString defaultVideoFourCC() = 0;
    virtual QString defaultAudeoFourCC() = 0;
    virtual void changedCurrentForamt(const std::shared_ptr<FormatItem>&) {}
    virtual void changedCurrentParam(const std::shared_ptr<FormatItem>&) {}
};

// Answered by a delegate that wants the outcome of a custom-format save (tested with dynamic_cast:
// the new format is marked recently used only for such a delegate).
class EnCodecParamsManagerCustomFormatListener {
public:
    virtual ~EnCodecParamsManagerCustomFormatListener() = default;
    virtual void addCustomFormatSuccessed(int32_t formatID) = 0;
    virtual void addCustomFormatFailed(const EncFormatMgrError& error) = 0;
};
