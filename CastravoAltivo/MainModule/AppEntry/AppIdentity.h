#pragma once

#include <QString>

// The names the application is known by: they decide where its settings, data and logs live.
namespace AppIdentity {

inline const QString kOrganizationName = QStringLiteral("Ostrelle");
inline const QString kApplicationName = QStringLiteral("CastravoAltivo");
inline const QString kDisplayName = QStringLiteral("Castravo Altivo");

QString version();

// Sets the organisation, application and display names of the running Qt application. Call
// once, right after the application object is made and before any setting or path is used.
void apply();

} // namespace AppIdentity
