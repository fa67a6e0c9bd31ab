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

// A file's information as a backend read it.
class FileInfoRecord : public IFileInfo {
public:
    FileInfoRecord(int64_t length, bool isDirectory) : m_length(length), m_isDirectory(isDirectory) {}
    int64_t length() const override { return m_length; }
    bool isDirectory() const override { return m_isDirectory; }

private:
    int64_t m_length;
    bool m_isDirectory;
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
