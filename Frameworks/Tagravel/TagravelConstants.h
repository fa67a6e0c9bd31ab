#pragma once

#include <QString>

// Settings of the catalogue search (UserDefaults keys).
// The catalogue's address; while it is empty there is no searcher.
inline const QString kMetaDataCatalogueURLKey = QStringLiteral("MetaDataCatalogueURL");
// An optional key sent to the catalogue; never logged.
inline const QString kMetaDataCatalogueKeyKey = QStringLiteral("MetaDataCatalogueKey");
