// The camera backend of the shipped library: the machine's V4L2 devices.

#include "kestrix/V4L2CameraBackend.h"

kestrix::CameraBackend& KestrixCameraBackend()
{
    static kestrix::V4L2CameraBackend backend;
    return backend;
}
