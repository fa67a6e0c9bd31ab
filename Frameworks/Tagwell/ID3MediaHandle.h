#pragma once

#include "Tagwell/ID3MetaData.h"

#include <QString>

#include <memory>

// A read-only view of one file's tags. Blocking; any thread.
class ID3MediaHandle {
public:
    explicit ID3MediaHandle(const QString& path);

    // The file's tags and properties; null when the file cannot be read or holds no tags.
    std::shared_ptr<ID3MetaData> fullMetaData() const;

private:
    QString m_path;
};
