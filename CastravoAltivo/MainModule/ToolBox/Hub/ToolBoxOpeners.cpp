#include "MainModule/ToolBox/Hub/ToolBoxOpeners.h"

#include "MainModule/ToolBox/GIFMaker/GifMakerOpener.h"
#include "MainModule/ToolBox/ImageConverter/ImageConverterOpener.h"
#include "MainModule/ToolBox/ToolBoxConstants.h"
#include "MainModule/ToolBox/VRConverter/VRConverter.h"
#include "MainModule/ToolBox/VideoCompress/VCompressToolWndCtrl.h"

struct ToolBoxOpeners::VRConverterOpener::Host {
    std::unique_ptr<VRConverter> converter;
};

ToolBoxViewCtrl::ToolOpener ToolBoxOpeners::videoCompressor()
{
    return [](const QVariantMap&, QObject*) {
        VCompressToolWndCtrl tool;
        tool.runModal();
    };
}

ToolBoxOpeners::VRConverterOpener::VRConverterOpener() : m_host(std::make_shared<Host>()) {}

void ToolBoxOpeners::VRConverterOpener::operator()(const QVariantMap&, QObject*) const
{
    if (!m_host->converter) {
        m_host->converter = std::make_unique<VRConverter>();
    }
    m_host->converter->show();
}

VRConverter* ToolBoxOpeners::VRConverterOpener::host() const
{
    return m_host->converter.get();
}

ToolBoxViewCtrl::ToolOpeners ToolBoxOpeners::applicationOpeners(const VRConverterOpener& vrConverter)
{
    ToolBoxViewCtrl::ToolOpeners openers;
    openers[ToolBoxToolImageConverter] = openImageConverter;
    openers[ToolBoxToolGifMaker] = openGifMaker;
    openers[ToolBoxToolVideoCompress] = videoCompressor();
    openers[ToolBoxToolVRConverter] = vrConverter;
    return openers;
}
