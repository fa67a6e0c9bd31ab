/*
 * Lets a signal known only by its text run a std::function: a small relay object, owned by the
 * context, has a slot that calls the function, and Qt's string-based connect joins the two.
 */
#include "Platform/NamedSignal.h"

#include <QByteArray>
#include <QObject>

#include <utility>

namespace {

class Relay : public QObject {
    Q_OBJECT
public:
    Relay(QObject* context, std::function<void()> action) : QObject(context), m_action(std::move(action)) {}

public slots:
    void fire() { m_action(); }

private:
    std::function<void()> m_action;
};

} // namespace

namespace NamedSignal {

QMetaObject::Connection connect(QObject* sender, const char* signature, QObject* context, std::function<void()> action)
{
    auto* relay = new Relay(context, std::move(action));
    // The signal's text as SIGNAL() makes it.
    const QByteArray signal = QByteArray::number(QSIGNAL_CODE) + signature;
    const QMetaObject::Connection connection = QObject::connect(sender, signal.constData(), relay, SLOT(fire()));
    if (!connection) {
        delete relay;
        return connection;
    }
    // The context deletes its child relay itself. When the sender dies first, this removes a relay
    // that nothing can fire any more.
    QObject::connect(sender, &QObject::destroyed, relay, &QObject::deleteLater);
    return connection;
}

} // namespace NamedSignal

#include "NamedSignal.moc"
