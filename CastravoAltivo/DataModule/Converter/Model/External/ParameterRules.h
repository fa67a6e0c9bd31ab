#pragma once

#include "Questrel/tagEncodeParamEx.h"

#include <QSet>
#include <QString>
#include <QVariantMap>

#include <mutex>

class EncodeParamWrapper;

// The automatic (Smart Fit) parameter rules: a property list keyed by output format.
//
//   "RuleKeyOfFileFormat"  format rule key (formalTitle, else title) → rule name
//   "Rules"                rule name → {"Video": {"FrameRates", "Resolutions", "BitRates"},
//                                       "Audio": {"SampleRates", "Channels", "BitRates"}}, each an
//                                       array of rule strings
//   "BitrateControlTable"  {"FourCCTable": video FourCC text → codec key,
//                           "ResolutionTable": codec key → ["W*H*F;K", ...]}
//
// A rule string is conditions and a value joined by ";" ("width > 1920;{640,1920}*{360,1080}"); the
// first string whose conditions all hold gives the value. Values are range texts
// (IntelligentParameterExtension), a "W range*H range" area, or for the video bit rate a base rule
// "K of W*H*F" (K kbit/s for that picture). A condition that cannot be read counts as false and is
// logged once.
//
// The file is read at the first use that finds it and kept; a missing file is looked for again at
// the next use, and meanwhile no format has rules. Thread-safe.
class ParameterRules {
public:
    explicit ParameterRules(const QString& filePath);
    ParameterRules(const ParameterRules&) = delete;
    ParameterRules& operator=(const ParameterRules&) = delete;

    // The shipped rules: "ParamterRules_Std.plist" of the application's resources.
    static ParameterRules& standard();

    QString filePath() const { return m_filePath; }
    // Reads the file when not read yet; false while it is missing or not a dictionary.
    bool load();
    QVariantMap rules();

    // Fits the fields of `param` whose bits are in `mask` (kEncAuto*) by the rules of `ruleKey`;
    // `param` holds the source's values in those fields. The descriptions only go into the log.
    // False, with `param` unchanged, when the format has no rules.
    bool fit(tagEncodeParamEx* param, uint32_t mask, const QString& ruleKey, const QString& videoDescription,
             const QString& audioDescription);

    // The value of the first rule string under `key` of `rules` whose conditions hold for `values`;
    // empty when none does.
    QString matchedRuleValue(const EncodeParamWrapper& values, const QString& key, const QVariantMap& rules);

    // Sets the video bit rate from a base: K kbit/s for the picture W*H*F, scaled by the pixel rate
    // of `param`. False, with the rate unchanged, when the base is not "W*H*F" or is empty.
    static bool scaleBitRateFromBase(tagEncodeParamEx* param, const QString& base, const QString& kbps);

private:
    void fitResolution(tagEncodeParamEx& param, const QString& value);
    void fitVideoBitRate(tagEncodeParamEx& param, const QString& value);
    void logUnreadableCondition(const QString& condition, const QString& reason);

    const QString m_filePath;
    std::mutex m_mutex;
    bool m_loaded = false;
    QVariantMap m_rules;
    QSet<QString> m_loggedConditions;
};
