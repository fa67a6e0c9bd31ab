#pragma once

#include <QList>
#include <QObject>
#include <QStringList>

// The file manager's reveal call (org.freedesktop.FileManager1 ShowItems), answered on a test's
// private bus: what was asked to be shown is kept in `shown`. Register it with
// ExportScriptableSlots at FileManagerReveal::kPath and take FileManagerReveal::kService.
class FakeFileManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    QList<QStringList> shown;

public slots:
    Q_SCRIPTABLE void ShowItems(const QStringList& uris, const QString& startupId)
    {
        Q_UNUSED(startupId)
        shown.append(uris);
    }
};
