#pragma once

class VCompressSettingViewCtrl;

// Listener of a compression settings view, called on the GUI thread. Both messages are optional.
class VCompressSettingViewCtrlDelegate {
public:
    virtual ~VCompressSettingViewCtrlDelegate() = default;
    // The user chose an entry of the format pull-down (selectedFormatID() tells which).
    virtual void formatDidChange(VCompressSettingViewCtrl* /*sender*/) {}
    // Sent before the compression preview starts.
    virtual void didClickPreview(VCompressSettingViewCtrl* /*sender*/) {}
};
