#pragma once

#include <QHash>
#include <QMutex>
#include <QString>

#include <functional>
#include <memory>

class KeyedCodable;
class KeyedUnarchiver;

// Maps archived class names to factories, so archives of objects can be read back.
// Thread-safe.
class KeyedClassRegistry {
public:
    using Factory = std::function<std::shared_ptr<KeyedCodable>(KeyedUnarchiver&)>;

    static KeyedClassRegistry& shared();

    void registerClass(const QString& name, Factory factory);

    // Registers T under `name`, decoded through T's constructor T(KeyedUnarchiver&).
    template <class T> void registerClass(const QString& name)
    {
        registerClass(name, [](KeyedUnarchiver& coder) { return std::make_shared<T>(coder); });
    }

    Factory factory(const QString& name) const;

private:
    mutable QMutex m_mutex;
    QHash<QString, Factory> m_factories;
};
