// Camera frames read by the capture engine's colour converter (libsolvane's core): the layouts and
// FourCCs the camera stream hands out are the ones the converter reads.

#include "KestrixFixtures.h"

#include "ComSupport/CaptureCodes.h"
#include "solvane/CColorConverterSourceEx.h"

using kestrix_test::FixedRange;
using kestrix_test::Mode;

namespace {

struct ConverterCase {
    const char* subtype;
    uint8_t y, u, v; // what the converter's YV12 frame holds in the middle; 0: any value
};

} // namespace

class CameraToConverterTest : public KestrixTest {};

TEST_F(CameraToConverterTest, ConverterReadsEveryRawCameraLayoutAsItIs)
{
    // The fake's planar frames hold Y 0x10, U 0x40, V 0xC0; its packed frames hold their frame
    // number in every byte, so Y, U and V are all that number.
    const ConverterCase cases[] = {{"y420", 0x10, 0x40, 0xC0}, {"YUY2", 0, 0, 0}, {"UYVY", 0, 0, 0}};
    for (const ConverterCase& c : cases) {
        SCOPED_TRACE(c.subtype);
        CameraStream camera =
            listAndCreate({KestrixTest::camera("cam", {Mode(c.subtype, 160, 120, {FixedRange(1, 30)})})});
        ASSERT_EQ(camera.source->Init(), S_OK);
        auto converter = makeRef<CColorConverterSourceEx>();
        converter->SetOutputResolution(160, 120);
        converter->SetOutputFormat(FourCC::YV12);
        ASSERT_EQ(converter->SetInputStream(camera.source.get()), S_OK);
        ASSERT_EQ(converter->Start(), S_OK);

        MEDIA_FRAME* frame = nullptr;
        for (int attempt = 0; attempt < 100 && !frame; ++attempt) {
            converter->LockFrame(&frame);
            if (!frame) {
                converter->UnlockFrame(nullptr);
            }
        }
        ASSERT_TRUE(frame) << "no converted camera frame";
        ASSERT_EQ(frame->frameForm, FRAME_FORM_YUV);
        const uint8_t y = frame->yuv.plane[0][frame->yuv.stride[0] * 60 + 80];
        const uint8_t u = frame->yuv.plane[1][frame->yuv.stride[1] * 30 + 40];
        const uint8_t v = frame->yuv.plane[2][frame->yuv.stride[2] * 30 + 40];
        if (c.y) {
            EXPECT_EQ(y, c.y);
            EXPECT_EQ(u, c.u);
            EXPECT_EQ(v, c.v);
        } else {
            EXPECT_GT(y, 0);
            EXPECT_EQ(u, y);
            EXPECT_EQ(v, y);
        }
        converter->UnlockFrame(frame);
        converter->Control(CAPTURE_CONTROL_STOP, nullptr);
        camera.stop->Control(CAPTURE_CONTROL_STOP, nullptr);
    }
}
