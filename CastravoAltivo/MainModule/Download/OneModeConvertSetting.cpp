/*
 * Keeps the one-click format as one dictionary under a single settings key. Because store() writes
 * the three entries together, load() cannot pair the title of one choice with the encoder record
 * of another.
 */
#include "MainModule/Download/OneModeConvertSetting.h"

#include "Basterra/IM_Logger.h"
#include "Platform/UserDefaults.h"
#include "Questrel/EncodeParamSerializer.h"

#include <QVariantMap>

namespace OneModeConvertSetting {

std::optional<Value> load()
{
    const QVariant stored = UserDefaults::standard().objectForKey(kSettingKey);
    // None means nothing was stored. A stored dictionary that lacks entries still yields a Value,
    // with formatID 0 and an empty title, so callers need to check the number too.
    if (!stored.isValid()) {
        return std::nullopt;
    }
    const QVariantMap map = stored.toMap();
    Value value;
    value.formatID = int32_t(map.value(kFormatIDKey).toLongLong());
    value.formatTitle = map.value(kFormatTitleKey).toString();
    value.encParam = EncodeParamSerializer::fromBytes(map.value(kEncParamKey).toByteArray());
    if (!value.encParam) {
        IM_Logger::share().logInfo("one-click format %d: the stored encoder record is not readable",
                                   int(value.formatID));
    }
    return value;
}

void store(int32_t formatID, const QString& formatTitle, const tagEncodeParamEx& encParam)
{
    UserDefaults& defaults = UserDefaults::standard();
    defaults.setObject(QVariantMap{{kEncParamKey, EncodeParamSerializer::toBytes(encParam)},
                                   {kFormatIDKey, formatID},
                                   {kFormatTitleKey, formatTitle}},
                       kSettingKey);
    defaults.synchronize();
}

} // namespace OneModeConvertSetting
