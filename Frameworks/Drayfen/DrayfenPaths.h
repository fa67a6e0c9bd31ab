#pragma once

#include <QString>

// Where the engine keeps its files: "<XDG data home>/Drayfen" with the core logs ("aLogs"), the
// thumbnails and site icons, and the clients' account files; short-lived secret files in a
// private folder under XDG_RUNTIME_DIR.
namespace DrayfenPaths {

QString dataFolder();
QString logFolder();
QString thumbnailFolder();
QString iconFolder();
// "<data>/aLogs/<logFileID>-core.log".
QString coreLogPath(const QString& logFileID);
// "<data>/clients/<bundle id>/accounts.json".
QString accountsFile(const QString& bundleId);
// A 0700 folder for the files that hand cookies and passwords to the tool; empty when none can
// be made (no XDG_RUNTIME_DIR, or one that is not private), so no secret is written anywhere.
QString secretFolder();

// An empty text when the tool at `path` may be run; else the sentence that says why not. A tool
// (after symbolic links) must exist, be executable, and neither it nor its folder may be
// writable by anyone but its owner.
QString toolRefusal(const QString& path);

// `folder`/`name`.`extension`, or "name (1).ext", "name (2).ext"... when taken: never an existing
// file.
QString freeFileName(const QString& folder, const QString& name, const QString& extension);

// A title made safe as a file name: no slashes or control characters, not hidden, at most 200
// bytes of UTF-8; "media" when nothing is left.
QString fileNameFromTitle(const QString& title);

} // namespace DrayfenPaths
