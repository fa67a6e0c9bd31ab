#pragma once

#include "TellwickExport.h"

#include <QString>

class TELLWICK_EXPORT FolderAssistant {
public:
    // "<path>/<name>", made with its missing parents when nothing is there (errors ignored); the
    // empty string when either argument is empty.
    static QString createFolder(const QString& name, const QString& path);
};
