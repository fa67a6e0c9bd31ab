#include "Velmora/VelmoraEncoders.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace VelmoraEncoders {

bool exists(const QString& encoderName)
{
    return !encoderName.isEmpty() && avcodec_find_encoder_by_name(encoderName.toLatin1().constData()) != nullptr;
}

QString firstAvailable(const QStringList& names)
{
    for (const QString& name : names) {
        if (exists(name)) {
            return name;
        }
    }
    return {};
}

} // namespace VelmoraEncoders
