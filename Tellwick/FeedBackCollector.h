#pragma once

#include "TellwickExport.h"

#include <QDateTime>
#include <QImage>
#include <QString>
#include <QStringList>

// Gathers one report into its own work folder: the newest crash report of the application and
// the product logs under "Log", the screenshot under "Screen", then both packed into
// "log.tar.gz" beside them. Runs on the send worker; one collector serves one send.
class TELLWICK_EXPORT FeedBackCollector {
public:
    // `crashFolders`: the folders to look for crash reports in, the first that exists is
    // scanned. `appName` recognises the application's reports.
    FeedBackCollector(const QString& workFolder, const QStringList& productLogPaths, const QString& appName,
                      const QStringList& crashFolders);

    // "<XDG state home>/Ostrelle/CastravoAltivo/DiagnosticReports", then "/var/crash".
    static QStringList defaultCrashFolders();
    // A new folder only this user may enter (mode 0700): under $XDG_RUNTIME_DIR, else under
    // "<XDG cache home>/Ostrelle/CastravoAltivo". Empty when it cannot be made.
    static QString makePrivateWorkFolder();

    // The crash report step, then every product log that exists.
    void addLogs();
    // Gathers the crash-report candidates anew; true when there is one.
    bool isExistOfCrashFile();
    const QStringList& crashFiles() const { return m_crashFiles; }
    // The candidate created last (the first found among equals); empty when none.
    QString latestCrashLogPath();
    void copyCrashLogToSpecificPath();
    // Moves an existing file at `path` aside to "<path>(1)", or, when that is taken, to
    // "<path>(2)" (replacing it; a further number when that cannot be removed). False when
    // nothing is at `path` or the move fails.
    static bool moveFile(const QString& path);
    // Writes `image` as JPEG at quality 10 to "Screen/FeedbackScreen_<date>.jpg"; nothing for a
    // null image.
    void addScreenshot(const QImage& image);
    // Runs /usr/bin/tar over "Log" and "Screen", then removes both folders. False when tar
    // failed; an archive of nothing is not kept.
    bool compressAttachment();

    QString archivePath() const { return m_workFolder + QStringLiteral("/log.tar.gz"); }
    // The date's text form used in the screenshot's name: "2026-12-20 01:35:18 +0000".
    static QString dateText(const QDateTime& when);

private:
    void copyIntoLogFolder(const QString& source);

    QString m_workFolder;
    QStringList m_productLogPaths;
    QString m_appName;
    QStringList m_crashFolders;
    QStringList m_crashFiles;
};
