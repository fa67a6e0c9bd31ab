#pragma once

#include <QByteArray>
#include <QMetaType>
#include <QString>
#include <QVariant>

// A UID reference of a keyed archive (`CF$UID` in XML form).
struct PlistUid {
    quint64 value = 0;
    friend bool operator==(const PlistUid& a, const PlistUid& b) { return a.value == b.value; }
};
Q_DECLARE_METATYPE(PlistUid)

// Property lists to and from QVariant trees: QVariantMap (dictionary), QVariantList or
// QStringList (array), QString, integers (read back as qlonglong), double, bool, QDateTime,
// QByteArray (data) and PlistUid. XML dates keep whole seconds (the format has no fractions);
// binary dates keep milliseconds.
//
// Reading never throws: input that is truncated, not a property list or nested absurdly deep
// gives an invalid QVariant and a warning. Writing to a file is atomic: on any failure the old
// file is left as it was.
class PropertyList {
public:
    enum class Format { Xml, Binary };

    static QVariant fromData(const QByteArray& data);
    static QByteArray toData(const QVariant& value, Format format);

    static QVariant readFile(const QString& path);
    static bool writeFile(const QString& path, const QVariant& value, Format format = Format::Xml);
};
