#pragma once

#include <QVariant>

class MetaDataInfoWndCtrl;

// Optional listener of the metadata editor, beside MetaDataInfoShowNameDelegate: told on the GUI
// thread when the editor's picture changes (a loaded artwork QImage, or on Cancel the picture at
// opening as it was handed in). The editor finds it with dynamic_cast on its delegate.
class MetaDataInfoPictureDelegate {
public:
    virtual ~MetaDataInfoPictureDelegate() = default;
    virtual void metaDataInfoCtrlId3PictureDidChanged(MetaDataInfoWndCtrl* ctrl, const QVariant& picture) = 0;
};
