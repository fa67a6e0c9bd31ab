#pragma once

#include <QString>
#include <QStringList>

class KeyedArchiver;

// A class whose objects go into keyed archives. Decoding is done by a factory registered with
// KeyedClassRegistry under `className()`, usually a constructor taking a KeyedUnarchiver&.
class KeyedCodable {
public:
    virtual ~KeyedCodable() = default;

    virtual QString className() const = 0;
    // The class and its ancestors, most derived first, as stored in `$classes`.
    virtual QStringList classHierarchy() const { return {className(), QStringLiteral("NSObject")}; }
    virtual void encodeWithCoder(KeyedArchiver& coder) const = 0;
};
