#pragma once

#include "Velmora/ConvertJob.h"

#include <QByteArray>
#include <QString>

#include <optional>

// A conversion job as a JSON document, the form in which a task hands it to its worker process.
// Every field is written; reading is strict: a document of another version, a missing field, a
// field of the wrong type or range, or an unknown field is refused with a sentence and nothing of
// it is used. Thread-safe (no state).
namespace ConvertJobCodec {

inline constexpr int kVersion = 1;

QByteArray toJson(const ConvertJob& job);
std::optional<ConvertJob> fromJson(const QByteArray& document, QString* error);

} // namespace ConvertJobCodec
