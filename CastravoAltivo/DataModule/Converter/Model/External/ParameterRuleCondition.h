#pragma once

#include <QString>

#include <optional>

class EncodeParamWrapper;

// The conditions of the parameter rules: comparisons of the encoder-record keys (EncodeParamWrapper)
// and numbers with < <= =< > >= => == = != <>, joined by AND (&&), OR (||), NOT (!) and brackets;
// keywords in any case. Stateless; any thread.
namespace ParameterRuleCondition {

// The condition's truth for `values`; nothing, with the reason in `error`, when the text is not a
// condition this grammar reads (an unknown key, a missing operand, a stray token).
std::optional<bool> evaluate(const QString& condition, const EncodeParamWrapper& values, QString* error = nullptr);

} // namespace ParameterRuleCondition
