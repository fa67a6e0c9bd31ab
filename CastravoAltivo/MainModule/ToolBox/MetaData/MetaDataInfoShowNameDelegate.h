#pragma once

#include <QString>

class MetaDataInfoWndCtrl;

// Optional message of the metadata editor's delegate: the display name made from the form (null
// when there is none). Only a delegate that implements this interface also has the media item's
// display name set. GUI thread.
class MetaDataInfoShowNameDelegate {
public:
    virtual ~MetaDataInfoShowNameDelegate() = default;
    virtual void metaDataInfoCtrlShowNameDidChanged(MetaDataInfoWndCtrl* ctrl, const QString& name) = 0;
};
