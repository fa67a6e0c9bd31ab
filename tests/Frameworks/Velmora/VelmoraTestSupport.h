#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <functional>
#include <memory>

class FormatCatalogue;

// The shipped catalogue's text, and variants of it for the loader's check.
namespace VelmoraTestSupport {

QByteArray shippedCatalogueData();
QJsonObject shippedCatalogue();
// Runs `edit` on the format with id `formatId`; false when there is none.
bool editFormat(QJsonObject& catalogue, int formatId, const std::function<void(QJsonObject&)>& edit);
std::shared_ptr<FormatCatalogue> shippedCatalogueLoaded();

} // namespace VelmoraTestSupport
