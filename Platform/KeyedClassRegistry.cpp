/*
 * Keeps one process-wide table of factories behind a mutex. A later registration replaces an
 * earlier one, and an unknown name yields an empty function, which callers must test.
 */
#include "Platform/KeyedClassRegistry.h"

#include <QMutexLocker>

KeyedClassRegistry& KeyedClassRegistry::shared()
{
    static KeyedClassRegistry registry;
    return registry;
}

void KeyedClassRegistry::registerClass(const QString& name, Factory factory)
{
    QMutexLocker lock(&m_mutex);
    m_factories.insert(name, std::move(factory));
}

KeyedClassRegistry::Factory KeyedClassRegistry::factory(const QString& name) const
{
    QMutexLocker lock(&m_mutex);
    return m_factories.value(name);
}
