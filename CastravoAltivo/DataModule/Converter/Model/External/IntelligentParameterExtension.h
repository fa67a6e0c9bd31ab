#pragma once

#include <QString>

// The range texts of the parameter rules: "{a,b}" closed, "(a,b)" open, "{a,b)" half-open, and a
// plain number "a" for {a,a}. Stateless; any thread.
struct ParameterRange {
    double lower = 0.0;
    double upper = 0.0;
    unsigned char lowerInclusive = 0; // 1 when the first part begins with "{"
    unsigned char upperInclusive = 0; // 1 when the second part ends with "}"
};

namespace IntelligentParameterExtension {

// Parses `text` (blanks at its ends ignored) into `range`. False (and `range` untouched or partly
// written) when there is no record, when the text is empty, holds anything but digits, ".", ",",
// brackets and braces (so minus signs and inner blanks are refused) or has more than two parts.
// Bounds given the wrong way round are swapped with their flags.
bool parameterRange(const QString& text, ParameterRange* range);

} // namespace IntelligentParameterExtension
