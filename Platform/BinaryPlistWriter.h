#pragma once

#include <QByteArray>
#include <QVariant>

// Writes a QVariant tree (the types PropertyList accepts) as a binary property list in one
// linear pass. Equal scalars are stored once. Gives an empty array, with a warning, for a value
// that has no property-list form or a tree nested deeper than PropertyList reads back.
QByteArray writeBinaryPlist(const QVariant& value);
