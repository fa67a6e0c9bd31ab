/*
 * Answers permission queries with fixed grants, so callers take their granted path. The microphone
 * and camera checks both go through promptUserAuthorizeType, which asks getAuthorizeStatusType and
 * reports to the callback before it returns. The functions that open preferences only write a log
 * line.
 */
#include "Foundation/CocoaAdditions/MojaveUseFun.h"

#include "Basterra/IM_Logger.h"

bool MojaveUseFun::isItunessAutomatePermissionByUser()
{
    return isAutomatePermissionByUser(QStringLiteral("com.apple.iTunes"));
}

bool MojaveUseFun::isMusicAutomatePermissionByUser()
{
    return isAutomatePermissionByUser(QStringLiteral("com.apple.Music"));
}

bool MojaveUseFun::isVideosAutomatePermissonByUser()
{
    return isAutomatePermissionByUser(QStringLiteral("com.apple.TV"));
}

bool MojaveUseFun::isAutomatePermissionByUser(const QString& bundleIdentifier)
{
    // The identifier plays no part, so the iTunes, Music and TV tests share one answer.
    Q_UNUSED(bundleIdentifier);
    return true;
}

int MojaveUseFun::getAuthorizeStatusType(CaptureMediaType type)
{
    Q_UNUSED(type);
    return AuthorizationStatusAuthorized;
}

void MojaveUseFun::promptUserAuthorizeType(CaptureMediaType type, const std::function<void(bool granted)>& complete)
{
    IM_Logger::share().logInfo("99999999");
    // Taken from the status, so the callbacks would follow a change in getAuthorizeStatusType.
    const bool granted = getAuthorizeStatusType(type) == AuthorizationStatusAuthorized;
    if (complete) {
        complete(granted);
    }
}

void MojaveUseFun::checkMicrophoneAuthorization(const std::function<void(bool granted, bool goOn)>& complete)
{
    IM_Logger::share().logInfo("88888888");
    // Capturing by reference works only because the lambda runs before this call returns; a later
    // call would need a copy.
    promptUserAuthorizeType(CaptureMediaType::Audio, [&complete](bool granted) {
        // The lambda itself is never empty, so the test in promptUserAuthorizeType does not cover
        // an empty complete.
        if (complete) {
            complete(granted, granted);
        }
    });
}

void MojaveUseFun::checkCameraAuthorization(const std::function<void(bool granted)>& complete)
{
    promptUserAuthorizeType(CaptureMediaType::Video, complete);
}

bool MojaveUseFun::canRecordScreen()
{
    return true;
}

bool MojaveUseFun::checkRecordSreenRight()
{
    if (canRecordScreen()) {
        return true;
    }
    promptUserAuthorizeScreenCapture();
    return false;
}

// Called by checkRecordSreenRight only when canRecordScreen answers false.
void MojaveUseFun::promptUserAuthorizeScreenCapture() {}

namespace {

// Shared by the functions below, which differ only in the link they pass.
void logPreferencesRequest(const QString& link)
{
    IM_Logger::share().logInfo("No privacy settings to open for %s", qUtf8Printable(link));
}

} // namespace

void MojaveUseFun::openPreferencesGeneral()
{
    logPreferencesRequest(kPreferencesGeneralLink);
}

void MojaveUseFun::openPreferencesAutomation()
{
    logPreferencesRequest(kPreferencesAutomationLink);
}

void MojaveUseFun::openPreferencesMicrophone()
{
    logPreferencesRequest(kPreferencesMicrophoneLink);
}

void MojaveUseFun::openPreferencesCamer()
{
    logPreferencesRequest(kPreferencesCameraLink);
}

void MojaveUseFun::openPreferencesScreenCapture()
{
    logPreferencesRequest(kPreferencesScreenCaptureLink);
}
