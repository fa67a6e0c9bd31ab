#pragma once

#include <QMetaObject>

#include <functional>

class QObject;

// Connects the signal of `sender` named by its signature ("finished()") to `action`, run in the
// thread of `context` while both live. For classes of libraries loaded on their first use (Qt
// Network here): taking one of their signals' address names their class's meta-object, which
// would need the library at start. The go-between the connection runs through goes with
// `sender` or `context`, whichever goes first.
namespace NamedSignal {

QMetaObject::Connection connect(QObject* sender, const char* signature, QObject* context, std::function<void()> action);

} // namespace NamedSignal
