#pragma once

#include "Devorin/IAsyncTask.h"

#include <QString>

#include <any>
#include <cstdint>
#include <memory>

// What a device knows of one of its files.
class IFileInfo {
public:
    virtual ~IFileInfo() = default;

    // Bytes.
    virtual int64_t length() const = 0;
    virtual bool isDirectory() const = 0;
};

// Files on a device. Any thread.
class IFileManager {
public:
    virtual ~IFileManager() = default;

    // Copies the device file to `localPath` (a file the caller made, replaced whole); never null.
    virtual std::shared_ptr<IAsyncTask> readFile(const QString& devicePath, const QString& localPath,
                                                 IAsyncTaskDelegate* delegate, const std::any& userState) = 0;
    // Null when nothing is at the path (or the device cannot tell).
    virtual std::shared_ptr<IFileInfo> getFileInfo(const QString& devicePath) = 0;
};
