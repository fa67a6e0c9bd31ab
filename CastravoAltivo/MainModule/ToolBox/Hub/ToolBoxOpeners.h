#pragma once

#include "MainModule/ToolBox/Hub/ToolBoxViewCtrl.h"

#include <memory>

class MetaDataInfoWndCtrl;
class VRConverter;

// The openers of the tools this module has, for the hub's table.
namespace ToolBoxOpeners {

// A new video compressor for each request, run modally and gone when it closes.
ToolBoxViewCtrl::ToolOpener videoCompressor();

// The VR converter: one host, made on the first request and kept (with every copy of the opener)
// for as long as the table lives; each request shows its window.
class VRConverterOpener {
public:
    VRConverterOpener();
    void operator()(const QVariantMap& userInfo, QObject* requester) const;
    // Null before the first request.
    VRConverter* host() const;

private:
    struct Host;
    std::shared_ptr<Host> m_host;
};

// The metadata editor: style 1 (file editor) when the hub itself asks, else 0 (item editor) for
// the requester's media item. Each request makes a new editor, kept until the next request; its
// window is centred over the main window and run modally.
class MetaDataOpener {
public:
    MetaDataOpener();
    void operator()(const QVariantMap& userInfo, QObject* requester) const;
    // The last editor; null before the first request.
    MetaDataInfoWndCtrl* editor() const;

private:
    struct Host;
    std::shared_ptr<Host> m_host;
};

// The table the application runs with: every tool built so far, the VR converter and the
// metadata editor through the openers given (so a caller can reach what they made).
ToolBoxViewCtrl::ToolOpeners applicationOpeners(const VRConverterOpener& vrConverter,
                                                const MetaDataOpener& metaData = MetaDataOpener());

} // namespace ToolBoxOpeners
