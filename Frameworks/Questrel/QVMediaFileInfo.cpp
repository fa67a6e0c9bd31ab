#include "Questrel/QVMediaFileInfo.h"

#include <QFileInfo>

QVMediaFileInfo::QVMediaFileInfo(const QString& mediaFilePath) : m_path(mediaFilePath) {}

QVMediaFileInfo::~QVMediaFileInfo() = default;

QString QVMediaFileInfo::mediaFileName() const
{
    return m_name.isEmpty() ? QFileInfo(m_path).completeBaseName() : m_name;
}

std::shared_ptr<QVMediaFileInfo> QVMediaFileInfo::mediafileInfoAtchildFileIndex(size_t index) const
{
    return index < m_children.size() ? m_children[index] : nullptr;
}
