/*
 * Builds the table that maps tool numbers to the functions opening their windows. The hub calls an
 * entry with the request's values and its requester. The video compressor lives only for the
 * length of its call, while the VR converter and the metadata editor sit in a shared `Host`, so
 * they outlive the call and can be reached from any copy of their opener.
 */
#include "MainModule/ToolBox/Hub/ToolBoxOpeners.h"

#include "Foundation/CocoaAdditions/ApplicationAppMainWindow.h"
#include "Foundation/CocoaControl/Window/ModalRunDialog.h"
#include "MainModule/ToolBox/GIFMaker/GifMakerOpener.h"
#include "MainModule/ToolBox/ImageConverter/ImageConverterOpener.h"
#include "MainModule/ToolBox/MetaData/MetaDataInfoWndCtrl.h"
#include "MainModule/ToolBox/ToolBoxConstants.h"
#include "MainModule/ToolBox/VRConverter/VRConverter.h"
#include "MainModule/ToolBox/VideoCompress/VCompressToolWndCtrl.h"
#include "Questrel/IM_MediaItem.h"
#include "Questrel/QVLoadingInfo.h"

#include <QGuiApplication>
#include <QScreen>

struct ToolBoxOpeners::VRConverterOpener::Host {
    std::unique_ptr<VRConverter> converter;
};

struct ToolBoxOpeners::MetaDataOpener::Host {
    std::unique_ptr<MetaDataInfoWndCtrl> editor;
};

ToolBoxOpeners::MetaDataOpener::MetaDataOpener() : m_host(std::make_shared<Host>()) {}

void ToolBoxOpeners::MetaDataOpener::operator()(const QVariantMap& userInfo, QObject* requester) const
{
    // A tile click passes the hub as requester, which gives style 1; a request from any other
    // object gives 0.
    const uint32_t style = qobject_cast<ToolBoxViewCtrl*>(requester) ? 1 : 0;
    // Assigning the new editor destroys the one from the previous request, so a pointer got
    // earlier from `editor()` no longer holds.
    m_host->editor = std::make_unique<MetaDataInfoWndCtrl>(style);
    MetaDataInfoWndCtrl& editor = *m_host->editor;
    editor.setDelegate(requester);
    editor.setOriginImage(userInfo.value(kToolBoxOriginImageKey));
    // A request without this key yields a null item, as it does for a tile click, whose values
    // hold only the tool number.
    editor.setMediaItem(userInfo.value(kToolBoxMediaItemKey).value<std::shared_ptr<IM_MediaItem>>());
    ModalRunDialog* window = editor.window();
    QRect over;
    if (QWidget* main = ApplicationAppMainWindow::applicationMainWindow()) {
        over = main->frameGeometry();
    } else if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        over = screen->availableGeometry();
    }
    // With neither a main window nor a screen the rectangle stays null and the window keeps its
    // own position.
    if (!over.isNull()) {
        window->move(over.center() - QPoint(window->width() / 2, window->height() / 2));
    }
    window->setWindowModality(Qt::ApplicationModal);
    // Delegate, image, item and position are all set before this call, because it returns only
    // when the window has closed.
    editor.runModal();
}

MetaDataInfoWndCtrl* ToolBoxOpeners::MetaDataOpener::editor() const
{
    return m_host->editor.get();
}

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

ToolBoxViewCtrl::ToolOpeners ToolBoxOpeners::applicationOpeners(const VRConverterOpener& vrConverter,
                                                                const MetaDataOpener& metaData)
{
    ToolBoxViewCtrl::ToolOpeners openers;
    openers[ToolBoxToolImageConverter] = openImageConverter;
    openers[ToolBoxToolGifMaker] = openGifMaker;
    openers[ToolBoxToolVideoCompress] = videoCompressor();
    // The table stores copies, but they share their `Host` with the caller's openers, so the
    // caller's `host()` and `editor()` see what a request made.
    openers[ToolBoxToolVRConverter] = vrConverter;
    openers[ToolBoxToolFixMetadata] = metaData;
    return openers;
}
