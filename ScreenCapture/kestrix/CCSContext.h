#pragma once

#include "ComSupport/Capture_Info.h"
#include "kestrix/CameraBackend.h"

#include <memory>

// One listed camera: its description and its capture session, which holds the device input and,
// while a stream is initialised, the stream's output. Streams made for the camera share the
// session, so it lives while any of them does.
struct CCSContext {
    Capture_Info info{};
    std::shared_ptr<kestrix::CameraSession> session;
};
