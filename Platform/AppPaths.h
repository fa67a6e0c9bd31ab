#pragma once

#include <QString>

// The XDG base folders and the application's own folders inside them. The XDG_* variables are
// honoured (relative values are ignored, as the XDG rules say), so tests point them at a
// temporary folder. The application's folders are "<base>/<organisation>/<application>" and are
// created with mode 0700 when missing; an empty answer means the folder could not be made.
class AppPaths {
public:
    static QString configHome(); // $XDG_CONFIG_HOME or ~/.config
    static QString dataHome();   // $XDG_DATA_HOME or ~/.local/share
    static QString stateHome();  // $XDG_STATE_HOME or ~/.local/state
    static QString cacheHome();  // $XDG_CACHE_HOME or ~/.cache

    static QString configDir();
    static QString dataDir();
    static QString stateDir();
    static QString cacheDir();

    // The application's resources: $CASTRAVO_RESOURCES, else ../share/CastravoAltivo beside the
    // executable.
    static QString resourcesDir();

    // $XDG_RUNTIME_DIR when it is what the rules promise (an absolute folder of this user that no
    // one else may enter), else the application's cache folder: for sockets, locks and job files
    // that must never sit in the shared /tmp.
    static QString privateRuntimeDir();

    // Creates `path` and any missing parents with mode 0700; true when it exists afterwards.
    static bool makePrivateFolder(const QString& path);
};
