#pragma once

#include "MainModule/ToolBox/Hub/ToolBoxViewCtrl.h"

#include <memory>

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

// The table the application runs with: every tool built so far, the VR converter through
// `vrConverter` (so a caller can reach its host).
ToolBoxViewCtrl::ToolOpeners applicationOpeners(const VRConverterOpener& vrConverter);

} // namespace ToolBoxOpeners
