#pragma once

#include "Questrel/tagEncodeParamEx.h"

#include <QString>

#include <optional>

// A read-only view over one encoder record, with the values under the names the parameter rules'
// conditions use. It does not own the record: the record must outlive the view (or be replaced with
// setEncodeParam). Every value is 0 without a record.
class EncodeParamWrapper {
public:
    EncodeParamWrapper() = default;
    explicit EncodeParamWrapper(const tagEncodeParamEx* param) : m_param(param) {}

    void setEncodeParam(const tagEncodeParamEx* param) { m_param = param; }

    double framerate() const;
    int width() const;
    int height() const;
    int videobitrate() const; // bits per second
    int channel() const;
    int audiobitrate() const; // bits per second
    int samplerate() const;

    // The value of a condition key ("framerate", "width", "height", "videobitrate", "channel",
    // "audiobitrate", "samplerate"); nothing for any other name.
    std::optional<double> valueForKey(const QString& key) const;

private:
    const tagEncodeParamEx* m_param = nullptr;
};
