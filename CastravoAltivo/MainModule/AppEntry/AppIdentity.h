#pragma once

#include <QString>

// The names the application is known by: they decide where its settings, data and logs live.
namespace AppIdentity {

inline const QString kOrganizationName = QStringLiteral("Ostrelle");
inline const QString kApplicationName = QStringLiteral("CastravoAltivo");
inline const QString kDisplayName = QStringLiteral("Castravo Altivo");
// The desktop entry's id (the bundle identifier): launchers find the application's window,
// progress and badge by it.
inline const QString kDesktopId = QStringLiteral("com.ostrelle.CastravoAltivo");
// The application's icon, a resource ("<resources>/CastravoAltivo.svg").
inline const QString kIconFileName = QStringLiteral("CastravoAltivo.svg");

QString version();

// Sets the organisation, application and display names of the running Qt application. Call
// once, right after the application object is made and before any setting or path is used.
void apply();

} // namespace AppIdentity
