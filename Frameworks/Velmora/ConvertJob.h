#pragma once

#include "Questrel/tagEncodeParamEx.h"

#include <QString>

// What one conversion reads of its item, taken once at start so later edits of the item do not
// reach a running task.
struct ConvertJob {
    QString sourcePath;
    QString outputFile;
    tagEncodeParamEx encodeParam;
    double sourceLength = 0.0; // seconds; 0 when unknown (the stream's own duration is used)
};
