/*
 * Writes a bus configuration into a temporary folder, starts dbus-daemon on it and reads the
 * address the daemon prints. That address decides the object's state: while it is empty the bus
 * counts as not running, and m_error holds the reason. Connections are opened by name and
 * remembered, so that the destructor can close them before it stops the daemon.
 */
#include "support/PrivateSessionBus.h"

#include <QDir>
#include <QFile>

PrivateSessionBus::PrivateSessionBus(const QString& serviceFolder)
    : m_folder(QDir::tempPath() + QStringLiteral("/castravo-bus-XXXXXX"))
{
    if (!m_folder.isValid()) {
        m_error = QStringLiteral("cannot make a folder for the bus");
        return;
    }
    const QString config = m_folder.filePath(QStringLiteral("bus.conf"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly)) {
        m_error = file.errorString();
        return;
    }
    file.write(QStringLiteral(R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=%1</listen>
  <auth>EXTERNAL</auth>
%2
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)")
                   .arg(m_folder.path(), serviceFolder.isEmpty()
                                             ? QString()
                                             : QStringLiteral("  <servicedir>%1</servicedir>").arg(serviceFolder))
                   .toUtf8());
    // Closing flushes the configuration to disk before the daemon reads it.
    file.close();

    m_daemon.setProgram(QStringLiteral("dbus-daemon"));
    // Without forking, the daemon stays the direct child of m_daemon, so the destructor can stop
    // it.
    m_daemon.setArguments(
        {QStringLiteral("--config-file=") + config, QStringLiteral("--print-address"), QStringLiteral("--nofork")});
    m_daemon.setProcessChannelMode(QProcess::SeparateChannels);
    m_daemon.start();
    if (!m_daemon.waitForStarted(10000)) {
        m_error = QStringLiteral("dbus-daemon did not start: ") + m_daemon.errorString();
        return;
    }
    QByteArray line;
    // The address may come in pieces, so reading goes on until a newline, or until 10 s pass
    // without output or the daemon exits. With no newline, left(-1) is empty and the error branch
    // below is taken.
    while (!line.contains('\n') && m_daemon.waitForReadyRead(10000)) {
        line += m_daemon.readAllStandardOutput();
    }
    m_address = QString::fromUtf8(line.left(line.indexOf('\n'))).trimmed();
    if (m_address.isEmpty()) {
        m_error =
            QStringLiteral("dbus-daemon printed no address: ") + QString::fromUtf8(m_daemon.readAllStandardError());
    }
}

PrivateSessionBus::~PrivateSessionBus()
{
    for (const QString& name : std::as_const(m_connections)) {
        QDBusConnection::disconnectFromBus(name);
    }
    if (m_daemon.state() != QProcess::NotRunning) {
        m_daemon.terminate();
        if (!m_daemon.waitForFinished(5000)) {
            m_daemon.kill();
            m_daemon.waitForFinished(5000);
        }
    }
}

QDBusConnection PrivateSessionBus::connect(const QString& name)
{
    // Qt keeps connections by name for the whole process, so each name should be unique; a name
    // already in use gives back the existing connection.
    m_connections.append(name);
    return QDBusConnection::connectToBus(m_address, name);
}

void PrivateSessionBus::makeSessionBus() const
{
    qputenv("DBUS_SESSION_BUS_ADDRESS", m_address.toUtf8());
}
