#pragma once

#include <QString>
#include <QStringList>

// Which FFmpeg encoders this machine's libavcodec has.
namespace VelmoraEncoders {

bool exists(const QString& encoderName);
// The first of `names` that exists; empty when none does.
QString firstAvailable(const QStringList& names);

} // namespace VelmoraEncoders
