#pragma once

#include <QString>

#include <functional>

// Media types of the capture permission queries.
enum class CaptureMediaType { Audio, Video };

// Capture-device authorisation states.
enum AuthorizationStatus {
    AuthorizationStatusNotDetermined = 0,
    AuthorizationStatusRestricted = 1,
    AuthorizationStatusDenied = 2,
    AuthorizationStatusAuthorized = 3,
};

// Privacy permission checks before automation, microphone, camera and screen capture. This
// platform asks the user for none of them: every test answers granted, completions run at once
// on the calling (main) thread and no explanation box is shown. The texts stay here so callers
// and translations keep them. GUI thread.
class MojaveUseFun {
public:
    static inline const QString kMicrophoneExplanation = QStringLiteral(
        "Screen recording needs to access the microphone to record voice. Please click \"Open\" and allow apps to "
        "control the microphone on the Security & Privacy.");
    static inline const QString kCameraExplanation = QStringLiteral(
        "Screen recording needs to access the camera to record video. Please click \"Open\" and allow apps to "
        "control the camera on the Security & Privacy.");
    static inline const QString kScreenCaptureExplanation =
        QStringLiteral("Screen recording needs authority to record screen. Please click \"Open\" to locate 'Screen "
                       "Recording' tab and check our product.");
    static inline const QString kPreferencesGeneralLink =
        QStringLiteral("x-apple.systempreferences:com.apple.preference.security?General");
    static inline const QString kPreferencesAutomationLink =
        QStringLiteral("x-apple.systempreferences:com.apple.preference.security?Privacy_Automation");
    static inline const QString kPreferencesMicrophoneLink =
        QStringLiteral("x-apple.systempreferences:com.apple.preference.security?Privacy_Microphone");
    static inline const QString kPreferencesCameraLink =
        QStringLiteral("x-apple.systempreferences:com.apple.preference.security?Privacy_Camera");
    static inline const QString kPreferencesScreenCaptureLink =
        QStringLiteral("x-apple.systempreferences:com.apple.preference.security?Privacy_ScreenCapture");

    static bool isItunessAutomatePermissionByUser();
    static bool isMusicAutomatePermissionByUser();
    static bool isVideosAutomatePermissonByUser();
    static bool isAutomatePermissionByUser(const QString& bundleIdentifier);

    static int getAuthorizeStatusType(CaptureMediaType type);
    static void promptUserAuthorizeType(CaptureMediaType type, const std::function<void(bool granted)>& complete);
    // (granted, cancelled-or-granted): (true, true) when access is granted.
    static void checkMicrophoneAuthorization(const std::function<void(bool granted, bool goOn)>& complete);
    static void checkCameraAuthorization(const std::function<void(bool granted)>& complete);

    static bool canRecordScreen();
    static bool checkRecordSreenRight();
    static void promptUserAuthorizeScreenCapture();

    // There is no privacy pane to open here; each logs the request and opens nothing.
    static void openPreferencesGeneral();
    static void openPreferencesAutomation();
    static void openPreferencesMicrophone();
    static void openPreferencesCamer();
    static void openPreferencesScreenCapture();
};
