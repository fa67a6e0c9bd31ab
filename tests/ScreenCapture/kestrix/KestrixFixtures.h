#pragma once

// What the camera tests share: interface queries held by Ref, a fake machine reset after each
// test, and cameras listed and made into streams by the camera provider.

#include "FakeCameraBackend.h"
#include "SolvaneDoubles.h"

#include "ComSupport/ICaptureMgr.h"
#include "ComSupport/ICaptureStreamControl.h"
#include "ComSupport/ICaptureStreamEx.h"
#include "ComSupport/ICaptureStreamProperty.h"
#include "ComSupport/IVideoStreamCtrl.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

template <class I> Ref<I> queryRef(IUnknown* object)
{
    I* out = nullptr;
    if (object) {
        object->QueryInterface(uuidof_class<I>::get_guid(), reinterpret_cast<void**>(&out));
    }
    return Ref<I>(out);
}

// LockFrame, tried again while it times out: a loaded machine may keep the fake's frame thread
// from running for longer than LockFrame waits. Gives up after 30 tries.
HRESULT lockFrame(ICaptureStreamEx* source, MEDIA_FRAME** frame);

// The camera manager made through the class factory of the core, as an outside caller makes it.
Ref<ICaptureMgr> createManager();

struct CameraStream {
    Ref<ICaptureStreamEx> source;
    Ref<IVideoStreamCtrl> control;
    Ref<ICaptureStreamControl> stop;
    Ref<IUnknown> object;
};

// Camera 0 of `manager` as a stream, initialised and set to format `code`, `width` x `height` and
// `rate`; empty (with a test failure) when one of these is refused.
CameraStream configuredStream(ICaptureMgr* manager, int code, int width, int height, float rate);

// Empties the fake machine and the camera provider after each test.
class KestrixTest : public ::testing::Test {
protected:
    void TearDown() override;

    static std::shared_ptr<kestrix_test::FakeCameraDevice> camera(const std::string& name,
                                                                  std::vector<kestrix::CameraDeviceFormat> formats);
    // Puts `cameras` on the machine, refreshes the camera list and makes a stream of camera
    // `index` of the list.
    static CameraStream listAndCreate(const std::vector<std::shared_ptr<kestrix_test::FakeCameraDevice>>& cameras,
                                      int index = 0);
    // A stream of camera `index` of the current list.
    static CameraStream createStream(int index);
};
