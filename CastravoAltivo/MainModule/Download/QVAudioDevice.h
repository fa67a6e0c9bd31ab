#pragma once

#include <QString>

#include <cstdint>
#include <optional>

// The virtual sound card: a null sink of the user's own sound server (PulseAudio, or PipeWire's
// pulse service), driven through `pactl` with an argument list. No administrator rights and no
// system folder are involved; the sink lasts until it is removed or the server restarts.
//
// Names: the recorder's engine class and its bundle name both stand for one sink,
// kVirtualSoundCardSinkName. Any other name, less a trailing ".kext" or ".driver", names a sink
// of its own and must match [A-Za-z0-9_.-]+; other names are refused (NO or "", logged) and never
// reach the tool. A missing `pactl` or an unreachable server answers NO or "", logged.
//
// Each call runs `pactl` and waits for it (a few milliseconds; at most 5 s): call from the GUI
// thread only for a user's command. Thread-safe otherwise (no state).
namespace QVAudioDevice {

inline const QString kVirtualSoundCardSinkName = QStringLiteral("castravo_virtual_sound_card");
inline const QString kAudioEngineClassName = QStringLiteral("com_Immacor_Driver_SystemAudioRecorderEngine");
inline const QString kAudioDeviceBundleName = QStringLiteral("SystemAudioRecorder.kext");

// The sink a class, bundle or driver name stands for; none for a refused name.
std::optional<QString> sinkNameFor(const QString& name);

// Whether the sink of the name exists.
bool isInstallAudioDeviceWithClassName(const QString& className);
bool isInstalledAudioDriver(const QString& driverName);
// The sink's index on the server, none when it does not exist.
std::optional<uint32_t> getServicesObjectByClass(const QString& className);

// Unloads the module that made the sink. YES when it is gone, also when there was none.
bool unInstallAudioDevice(const QString& bundleName);
// Load a null sink of the name (YES at once when it exists already).
bool installAduioDriver(const QString& driverName);
bool installAudioDevice2(const QString& kextName);

// The default output sink's name; the named sink when it exists; the first ALSA output sink.
// "" when there is none.
QString getDefaultAuidoEnginePath();
QString getAudioEnginePathFromIORegistryTree(const QString& deviceName);
QString getBuildInOutput();
// Nothing is stored on a sink here: 0.
int8_t launchAudioDeviceWithClassName(const QString& className);
// Linux has no security pane that a sound card needs: logged, 1.
int openPreferenceSecurity();

} // namespace QVAudioDevice
