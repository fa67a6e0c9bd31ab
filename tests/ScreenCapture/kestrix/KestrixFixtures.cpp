/*
 * Gives the camera tests their streams and manager as held interface references. Cameras go onto a
 * shared fake backend, a refresh turns them into the provider's list, and a stream is then made by
 * index and queried for its interfaces. A stream can also come from a manager made by the class
 * factory. The backend and the list outlive a single test, so teardown clears both.
 */
#include "KestrixFixtures.h"

#include "ComSupport/ComGuids.h"
#include "ComSupport/ComServer.h"
#include "ComSupport/IClassFactory.h"
#include "kestrix/CCameraCaptureStream.h"
#include "kestrix/CNLECaptureMgr.h"

#include <utility>

HRESULT lockFrame(ICaptureStreamEx* source, MEDIA_FRAME** frame)
{
    HRESULT result = E_FAIL;
    // The E_FAIL start value lets the loop begin; the first success ends it, otherwise the last
    // failure is returned.
    for (int attempt = 0; attempt < 30 && FAILED(result); ++attempt) {
        result = source->LockFrame(frame);
    }
    return result;
}

void KestrixTest::TearDown()
{
    CCameraCaptureStream::FN_CSClear();
    kestrix_test::FakeCameraBackend::instance().setDevices({});
}

std::shared_ptr<kestrix_test::FakeCameraDevice> KestrixTest::camera(const std::string& name,
                                                                    std::vector<kestrix::CameraDeviceFormat> formats)
{
    return std::make_shared<kestrix_test::FakeCameraDevice>(name, "id:" + name, std::move(formats));
}

CameraStream KestrixTest::listAndCreate(const std::vector<std::shared_ptr<kestrix_test::FakeCameraDevice>>& cameras,
                                        int index)
{
    // The devices must be set before the refresh, because the index counts in the refreshed list.
    kestrix_test::FakeCameraBackend::instance().setDevices(cameras);
    EXPECT_EQ(CCameraCaptureStream::FN_CSRefresh(), S_OK);
    return createStream(index);
}

CameraStream KestrixTest::createStream(int index)
{
    IUnknown* unknown = nullptr;
    EXPECT_EQ(CCameraCaptureStream::FN_CSCreate(index, &unknown), S_OK);
    Ref<IUnknown> held(unknown);
    // Braced initialisers run left to right, so the three queries finish before `held` is moved.
    return {queryRef<ICaptureStreamEx>(unknown), queryRef<IVideoStreamCtrl>(unknown),
            queryRef<ICaptureStreamControl>(unknown), std::move(held)};
}

CameraStream configuredStream(ICaptureMgr* manager, int code, int width, int height, float rate)
{
    IUnknown* unknown = nullptr;
    EXPECT_EQ(manager->CreateCaptureStream(0, &unknown), S_OK);
    Ref<IUnknown> held(unknown);
    CameraStream stream{queryRef<ICaptureStreamEx>(unknown), queryRef<IVideoStreamCtrl>(unknown),
                        queryRef<ICaptureStreamControl>(unknown), std::move(held)};
    const bool ready = stream.source && stream.control && stream.stop;
    EXPECT_TRUE(ready);
    // The chain stops at the first refusal and keeps the order Init, format, size, rate. Missing
    // interfaces are caught before any is called.
    if (!ready || stream.source->Init() != S_OK || stream.control->SetFormat(code) != S_OK ||
        stream.control->SetSize(width, height) != S_OK || stream.control->SetFramerate(rate) != S_OK) {
        ADD_FAILURE() << "camera stream not set to code " << code << ", " << width << " x " << height << " at " << rate;
        return {};
    }
    return stream;
}

Ref<ICaptureMgr> createManager()
{
    IClassFactory* factory = nullptr;
    EXPECT_EQ(DllGetClassObject(CLSID_VAVCaptureMgr, uuidof_class<IClassFactory>::get_guid(),
                                reinterpret_cast<void**>(&factory)),
              S_OK);
    Ref<IClassFactory> heldFactory(factory);
    ICaptureMgr* manager = nullptr;
    // Without a factory the manager stays null and an empty Ref is returned.
    if (factory) {
        EXPECT_EQ(
            factory->CreateInstance(nullptr, uuidof_class<ICaptureMgr>::get_guid(), reinterpret_cast<void**>(&manager)),
            S_OK);
    }
    return Ref<ICaptureMgr>(manager);
}
