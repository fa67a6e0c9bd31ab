/*
 * Holds one process-wide previewer pointer, null at first; replacing it does not delete the
 * previous one.
 */
#include "MainModule/ToolBox/VideoCompress/ICompressPreviewer.h"

namespace {
ICompressPreviewer* g_previewer = nullptr;
} // namespace

ICompressPreviewer* ICompressPreviewer::shared()
{
    return g_previewer;
}

void ICompressPreviewer::setShared(ICompressPreviewer* previewer)
{
    g_previewer = previewer;
}
