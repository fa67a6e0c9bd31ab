/*
 * Loads a picture with its path, retrying an unchanged path whose picture is null.
 */
#include "MainModule/ToolBox/GIFMaker/PhotoImageObject.h"

void PhotoImageObject::setPath(const QString& path)
{
    if (path == m_path && !m_image.isNull()) {
        return;
    }
    m_path = path;
    m_image = QImage(path);
}
