// libFuzzer target: bytes as a link handed to the application (its command line, a later copy, a
// browser extension): the tovlyn scheme with its Base64 request and playlists, and plain links,
// through MainWindowCtrl::handleGetURLEvent and its helpers, into a Download page that records.
// The first byte picks the form: odd, a "tovlyn://" request of the Base64 of the rest; even, the
// rest as it is.

#include "FuzzFolder.h"

#include "../CastravoAltivo/MainModule/AppEntry/FakePages.h"

#include "Foundation/CocoaAdditions/DataAdditions.h"
#include "Foundation/CocoaControl/Window/CustomTitleBarWindow.h"
#include "MainModule/AppEntry/MainWindowCtrl.h"

#include <QApplication>
#include <QByteArray>
#include <QLoggingCategory>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

FakePages g_pages;
MainWindowCtrl* g_window = nullptr;
int64_t g_nowMs = 0;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    FuzzFolder::holdHome();
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QLoggingCategory::setFilterRules(QStringLiteral("*=false"));
    // Made in this order, so the window goes before the application at exit.
    static QApplication app(*argc, *argv);
    static MainWindowCtrl window(g_pages.registry(), [] { return true; });
    g_window = &window;
    // Every plain link is past the one-second throttle.
    g_window->setMonotonicClock([] { return g_nowMs += 2000; });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) {
        return 0;
    }
    const QByteArray rest(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    const QString text = (data[0] & 1) != 0 ? MainWindowCtrl::kSchemePrefix + DataAdditions::base64Encoding(rest)
                                            : QString::fromUtf8(rest);
    (void)MainWindowCtrl::parseURL(text);
    (void)MainWindowCtrl::parseURLToDictionary(text);
    (void)MainWindowCtrl::formatMutiURL(text);
    g_window->handleGetURLEvent(text);
    if (g_pages.download) {
        g_pages.download->requests.clear(); // only the last input's requests are kept
    }
    return 0;
}
