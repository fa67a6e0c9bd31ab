#pragma once

#include <QObject>
#include <QStringList>

class PrivateSessionBus;

// The freedesktop file manager on a test's private bus: it records every ShowItems call (the
// item URIs), so a test can tell what the application asked to reveal.
class FakeFileManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    QList<QStringList> shown;

    // Serves on `bus` under the file manager's name and path; false when either is taken.
    bool serveOn(PrivateSessionBus& bus);

public slots:
    Q_SCRIPTABLE void ShowItems(const QStringList& uris, const QString& startupId);
};
