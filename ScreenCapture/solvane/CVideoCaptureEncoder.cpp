/*
 * Turns video frames into stamped, encoded records for the output, either pulled by the worker
 * along a fixed time grid or pushed in through PushFrame. Pulled frames part by codec: MJPG
 * pictures pass through, FJPG pictures are compressed with TurboJPEG, and the rest go to the
 * encoder. A stamp waits in one queue until its packet comes out, and the newest packet waits in
 * another until the next one follows. The final drain runs on the worker when pulling and in Close
 * when pushing.
 */
#include "solvane/CVideoCaptureEncoder.h"

#include "ComSupport/CSingleLock.h"
#include "Scribbal/QVLogEx.h"
#include "Scribbal/WideText.h"
#include "solvane/CropRect.h"

#include <algorithm>
#include <cstring>

#include <turbojpeg.h>

namespace {

constexpr uint64_t kOneSecondNS = 1000000000ull;
// A step that ends this much after its deadline re-bases the grid instead of catching up.
constexpr uint64_t kMaxLagNS = 100000000ull;
// Elapsed-time messages in push mode, in stamp units (100 ns): about once a second.
constexpr int64_t kPushReportInterval = 10000000;
// The drain's limit of encoder calls.
constexpr int kMaxDrainPasses = 99;
// TurboJPEG's limit of a picture side.
constexpr int kMaxJpegSide = 65535;

MEDIA_FRAME encodedRecord(uint8_t* data, int32_t size, int32_t bufferSize, int64_t stamp)
{
    MEDIA_FRAME record{};
    record.mediaType = MEDIA_KIND_VIDEO;
    record.frameForm = FRAME_FORM_ENCODED;
    record.encoded.data = data;
    record.encoded.size = size;
    record.encoded.bufferSize = bufferSize;
    // Every JPEG picture stands on its own.
    record.encoded.keyFrame = 1;
    record.pts = stamp;
    record.dts = stamp;
    return record;
}

} // namespace

// The construction flag and EnablePushMode are separate: a filter constructed for push forwards
// frames as they come, while push mode sends pushed frames through the encoder.
CVideoCaptureEncoder::CVideoCaptureEncoder(signed char constructedForPush, IUnknown* outer)
    : CCaptureBase(outer), m_constructedForPush(constructedForPush), m_jpegPixelFormat(TJPF_BGRX)
{
}

CVideoCaptureEncoder::~CVideoCaptureEncoder()
{
    StopThread();
    if (m_pNextHandler) {
        m_pNextHandler->Release();
    }
    if (m_jpegHandle) {
        tjDestroy(m_jpegHandle);
    }
}

HRESULT CVideoCaptureEncoder::NonDelegatingQueryInterface(const _GUID& iid, void** out)
{
    if (out && iid == uuidof_class<ICaptureStreamPushFrameHandler>::get_guid()) {
        return scombase::GetInterface(static_cast<ICaptureStreamPushFrameHandler*>(this), out);
    }
    return CCaptureBase::NonDelegatingQueryInterface(iid, out);
}

HRESULT CVideoCaptureEncoder::Init()
{
    if (m_initialised) {
        return S_OK;
    }
    // This variant does not encode, so it only starts its input and makes the codec configuration.
    // After a failure Init can be called again.
    if (m_constructedForPush) {
        if (!m_pInput || FAILED(m_pInput->Start())) {
            return E_FAIL;
        }
        CreateExtraData();
        m_initialised = 1;
        return S_OK;
    }
    if (CCaptureBase::Init() != S_OK) {
        return S_FALSE;
    }
    if (!m_heldFrame) {
        m_heldFrame = CreateYV12Frame(m_setting.width, m_setting.height, true);
    }
    if (m_quality == CaptureQualityHigher) {
        m_jpegQuality = 95;
    } else if (m_quality == CaptureQualityLower) {
        // Integer division gives 42.
        m_jpegQuality = 85 / 2;
    }
    m_initialised = 1;
    return S_OK;
}

HRESULT CVideoCaptureEncoder::Start()
{
    CCaptureBase::Start();
    // Otherwise svc sets the flag, so PushFrame fails until the worker has got that far.
    if (m_constructedForPush) {
        m_started.store(1);
    }
    return S_OK;
}

HRESULT CVideoCaptureEncoder::Close()
{
    CCaptureBase::Close();
    {
        // Taking the mutex waits for a push in progress; a later one sees the closed flag and
        // fails. In push mode svc has returned without draining, so the remaining packets are
        // written here.
        CSingleLock lock(&m_pushMutex);
        m_closed = 1;
        if (m_pushMode.load()) {
            drainFrames();
        }
    }
    // No push uses the handler once the closed flag is set.
    if (m_pNextHandler) {
        m_pNextHandler->Release();
        m_pNextHandler = nullptr;
    }
    return S_OK;
}

HRESULT CVideoCaptureEncoder::SetCallback(int (*callback)(void* user, long code, long value), void* user)
{
    if (m_setting.codec == 0 || m_setting.codec == FourCC::UREG) {
        return S_FALSE;
    }
    CCaptureBase::SetCallback(callback, user);
    return S_OK;
}

HRESULT CVideoCaptureEncoder::EnablePushMode()
{
    // svc reads this flag once, before its loop, so it has to be set by then; a pull loop already
    // running goes on.
    m_pushMode.store(1);
    return S_OK;
}

HRESULT CVideoCaptureEncoder::SetNextPushFrameHandler(ICaptureStreamPushFrameHandler* next)
{
    CSingleLock lock(&m_pushMutex);
    // The new handler is referenced before the old one is released, so passing the same handler
    // again cannot drop its last reference.
    if (next) {
        next->AddRef();
    }
    if (m_pNextHandler) {
        m_pNextHandler->Release();
    }
    m_pNextHandler = next;
    return S_OK;
}

int CVideoCaptureEncoder::GetCPUPersent()
{
    return 0;
}

// Only adds up the pause; the worker moves the grid later, in ApplyPacingShift or NextPullStamp,
// and clears the sum so that a pause counts once.
void CVideoCaptureEncoder::OnResumed(uint64_t pauseNS)
{
    m_pendingPacingShiftNS += pauseNS;
}

void CVideoCaptureEncoder::ApplyPacingShift()
{
    std::lock_guard lock(m_timeMutex);
    m_pacingNS += m_pendingPacingShiftNS;
    m_pendingPacingShiftNS = 0;
}

void CVideoCaptureEncoder::SendElapsed(long milliseconds)
{
    if (m_callback) {
        m_callback(m_callbackUser, CAPTURE_CALLBACK_ELAPSED, milliseconds);
    }
}

int CVideoCaptureEncoder::svc()
{
    CCaptureBase::svc();
    m_started.store(1);
    SendElapsed(0);
    if (m_pushMode.load()) {
        return 0;
    }

    const uint32_t codec = m_encoderCodec;
    m_copyMode = !(codec == FourCC::C264 || codec == FourCC::CVTB || checkHWAccelFormat(codec));
    StreamInfo info = PreparedStreamInfo();
    if (m_pInput) {
        m_pInput->GetStreamInfo(&info);
    }
    if (codec == FourCC::FJPG) {
        if (!m_jpegHandle) {
            m_jpegHandle = tjInitCompress();
        }
        if (info.width > 0 && info.height > 0) {
            m_jpegSource.resize((std::size_t(info.height) * 4 + 2) * std::size_t(info.width));
        }
    }
    const double frameRate = m_setting.frameRate >= 0.001 ? m_setting.frameRate : 30.0;
    m_intervalNS = std::max<uint64_t>(1, uint64_t(double(kOneSecondNS) / frameRate));
    {
        std::lock_guard lock(m_timeMutex);
        m_pacingNS = StartTimeLocked();
        m_pendingPacingShiftNS = 0;
    }
    m_lastReportNS = m_pacingNS;

    while (m_pInput) {
        ApplyPacingShift();
        if (IsPaused()) {
            // A stop has to be noticed during a pause as well, or the worker would circle here
            // until Resume.
            if (StopRequested()) {
                break;
            }
            m_runGate.wait(10);
            continue;
        }
        if (StopRequested()) {
            break;
        }
        if (codec == FourCC::MJPG) {
            PullCameraJpeg();
        } else if (codec == FourCC::FJPG) {
            PullRgbToJpeg();
        } else {
            PullEncodedFrame();
        }
        // Progress is measured on the grid: with steps of 40 ms the first report goes out at 1040
        // ms, as exactly 1000 ms is not yet more than a second.
        if (m_callback && m_pacingNS > m_lastReportNS + kOneSecondNS) {
            SendElapsed(long((int64_t(m_pacingNS) - int64_t(StartTimeNS())) / 1000000));
            m_lastReportNS = m_pacingNS;
        }
        const uint64_t now = NowNS();
        // With the grid at 1000 ms and steps of 40 ms, a pass that ends at 1100 moves the grid to
        // 1040 and later passes make up the lag; one that ends after 1140 sets the grid to the
        // present and gives up the missed steps.
        if (now > m_pacingNS + m_intervalNS + kMaxLagNS) {
            m_pacingNS = now;
        } else {
            m_pacingNS += m_intervalNS;
            m_clock->SleepToNS(m_pacingNS);
        }
    }
    if (codec != FourCC::FJPG) {
        drainFrames();
    }
    return 0;
}

// Stamps come from the grid in 100 ns units, so a grid time 40 ms after the start gives 400000;
// the first frame gets 0 wherever the grid stands. A pause may have ended since the loop last
// looked, so its shift is applied here too.
int64_t CVideoCaptureEncoder::NextPullStamp()
{
    std::lock_guard lock(m_timeMutex);
    m_pacingNS += m_pendingPacingShiftNS;
    m_pendingPacingShiftNS = 0;
    if (m_firstFrame) {
        m_firstFrame = 0;
        return 0;
    }
    return (int64_t(m_pacingNS) - int64_t(StartTimeLocked())) / 100;
}

MEDIA_FRAME* CVideoCaptureEncoder::LockInputFrame()
{
    MEDIA_FRAME* frame = nullptr;
    m_pInput->LockFrame(&frame);
    if (!frame) {
        // No frame: the grid moves one interval on.
        m_pacingNS += m_intervalNS;
        m_pInput->UnlockFrame(nullptr);
        m_clock->SleepToNS(m_pacingNS);
    }
    return frame;
}

// The size must not be negative; both callers check it first. The frame points into the buffer the
// same object owns, and moving the object keeps that address valid.
CVideoCaptureEncoder::QueuedPacket CVideoCaptureEncoder::CopyPacket(const MEDIA_FRAME& packet, int64_t stamp)
{
    QueuedPacket copy;
    const std::size_t size = std::size_t(packet.encoded.size);
    copy.data = std::make_unique<uint8_t[]>(size + 1024);
    std::memcpy(copy.data.get(), packet.encoded.data, size);
    copy.frame.mediaType = MEDIA_KIND_VIDEO;
    copy.frame.frameForm = FRAME_FORM_ENCODED;
    copy.frame.encoded.data = copy.data.get();
    copy.frame.encoded.size = packet.encoded.size;
    copy.frame.encoded.bufferSize = packet.encoded.bufferSize;
    copy.frame.encoded.keyFrame = packet.encoded.keyFrame;
    copy.frame.pts = stamp;
    copy.frame.dts = stamp;
    return copy;
}

void CVideoCaptureEncoder::PullEncodedFrame()
{
    StreamInfo info = PreparedStreamInfo();
    m_pInput->GetStreamInfo(&info);
    MEDIA_FRAME* frame = LockInputFrame();
    if (!frame) {
        return;
    }
    const int64_t stamp = NextPullStamp();
    m_lastStamp = stamp;
    // Queued before encoding, because the packet may come out of the same call and takes its stamp
    // from here.
    m_stampQueue.push_back(stamp);
    // The held picture gets the stamp even when another frame is encoded, since drainFrames may
    // use it to flush the encoder.
    if (m_heldFrame) {
        m_heldFrame->pts = stamp;
        m_heldFrame->dts = stamp;
        m_heldFrame->duration = 0;
    }
    if (!m_copyMode || !m_heldFrame || frame->frameForm != FRAME_FORM_YUV || info.fourcc == FourCC::YUV2) {
        frame->pts = stamp;
        frame->dts = stamp;
        frame->duration = 0;
        EncodeQueued(frame);
        // Here the encoder was given the input's own frame, so the unlock waits; the copied path
        // below unlocks before encoding.
        m_pInput->UnlockFrame(frame);
        return;
    }
    // A frame of another size leaves the held picture to be encoded again.
    if (frame->yuv.width == m_heldFrame->yuv.width && frame->yuv.height == m_heldFrame->yuv.height) {
        CopyVideoFrame(m_heldFrame.get(), frame, 0);
    }
    m_pInput->UnlockFrame(frame);
    EncodeQueued(m_heldFrame.get());
}

void CVideoCaptureEncoder::EncodeQueued(MEDIA_FRAME* frame)
{
    MEDIA_FRAME* packet = nullptr;
    int result = -1;
    if (m_pEncoderInfo && m_pEncoderInfo->encode && m_hEncoder) {
        result = m_pEncoderInfo->encode(m_hEncoder, frame, &packet, nullptr);
    }
    if (result < 0) {
        // The encoder took nothing: its stamp must not go to the next frame's packet.
        if (!m_stampQueue.empty()) {
            m_stampQueue.pop_back();
        }
        return;
    }
    HandlePacket(packet);
}

void CVideoCaptureEncoder::HandlePacket(MEDIA_FRAME* packet)
{
    // A call without a packet leaves the frame's stamp in the queue, for a packet that comes out
    // later.
    if (!packet || !packet->encoded.data || packet->encoded.size < 0) {
        return;
    }
    // This packet is only queued below, so the output gets the configuration before it.
    if (ExtraDataIncomplete()) {
        CreateExtraData();
        if (m_pExtradata && m_pOutput) {
            m_pOutput->SetExtradata(m_pExtradata);
        }
    }
    int64_t stamp = packet->pts;
    // First in, first out: with stamps 0, 400000 and 800000 queued, a first packet that appears on
    // the third frame gets 0.
    if (!m_stampQueue.empty()) {
        stamp = m_stampQueue.front();
        m_stampQueue.pop_front();
    }
    // One packet is kept back, so that drainFrames still has the last one in hand and can set its
    // duration.
    if (!m_packetQueue.empty()) {
        WritePacket(m_packetQueue.front());
        m_packetQueue.pop_front();
    }
    m_packetQueue.push_back(CopyPacket(*packet, stamp));
}

void CVideoCaptureEncoder::WritePacket(QueuedPacket& packet)
{
    if (m_pOutput) {
        m_pOutput->WriteFrame(&packet.frame, nullptr);
    }
}

void CVideoCaptureEncoder::drainFrames()
{
    const uint32_t codec = m_encoderCodec;
    const bool software = codec == FourCC::C264;
    const bool hardware = checkHWAccelFormat(codec);
    const bool platform = codec == FourCC::VTHW || codec == FourCC::VT64;
    const bool encodes = m_pEncoderInfo && m_pEncoderInfo->encode && m_hEncoder;
    for (int pass = 0; encodes && (software || hardware || platform) && pass < kMaxDrainPasses; ++pass) {
        if (m_stampQueue.empty()) {
            break;
        }
        MEDIA_FRAME* packet = nullptr;
        // Hardware codecs are flushed with a null frame, the others with the held picture marked
        // by the flush duration. The mark is cleared after each call.
        if (hardware) {
            m_pEncoderInfo->encode(m_hEncoder, nullptr, &packet, nullptr);
        } else if (m_heldFrame) {
            m_heldFrame->duration = kEncoderFlushDuration;
            m_pEncoderInfo->encode(m_hEncoder, m_heldFrame.get(), &packet, nullptr);
            m_heldFrame->duration = 0;
        }
        if (!packet || !packet->encoded.data || packet->encoded.size < 0) {
            if (platform) {
                continue;
            }
            break;
        }
        // Every packet is written below; none is written while draining.
        m_packetQueue.push_back(CopyPacket(*packet, m_stampQueue.front()));
        m_stampQueue.pop_front();
    }

    // The last packet has no successor to end it, so it lasts until the abort time: an end of
    // 100000000 and a stamp of 99600000 give 400000, or 40 ms. The 32-bit cap is reached at about
    // 214 s.
    const int64_t endStamp = (AbortTimeNS() - int64_t(StartTimeNS())) / 100;
    while (!m_packetQueue.empty()) {
        QueuedPacket& packet = m_packetQueue.front();
        if (m_packetQueue.size() == 1) {
            const int64_t duration = endStamp - packet.frame.pts;
            if (duration > 0) {
                packet.frame.duration = int32_t(std::min<int64_t>(duration, INT32_MAX));
            }
        }
        WritePacket(packet);
        m_packetQueue.pop_front();
    }
}

HRESULT CVideoCaptureEncoder::PushFrame(MEDIA_FRAME* frame)
{
    // Held for the whole push, handler and encoder included, so pushes run one at a time and Close
    // cannot drain in between.
    CSingleLock lock(&m_pushMutex);
    if (!m_started.load() || m_closed) {
        return E_FAIL;
    }
    if (IsPaused()) {
        return S_OK;
    }
    if (!frame) {
        return E_FAIL;
    }
    const int64_t stamp = ElapsedStamp();
    if (m_constructedForPush) {
        MEDIA_FRAME copy = *frame;
        copy.pts = stamp;
        copy.dts = stamp;
        if (m_pOutput) {
            m_pOutput->WriteFrame(&copy, nullptr);
        }
        return S_OK;
    }
    // A negative value means no push has been counted yet, so the first only sets the base. From a
    // base of 0, a stamp of 10400000 reports 1040 ms.
    if (m_lastPushReport < 0) {
        m_lastPushReport = stamp;
    } else if (m_callback && stamp > m_lastPushReport + kPushReportInterval) {
        SendElapsed(long(stamp / 10000));
        m_lastPushReport = stamp;
    }
    // Written into the caller's frame, so the next handler sees the same stamp that is queued for
    // the packet.
    frame->pts = stamp;
    frame->dts = stamp;
    m_stampQueue.push_back(stamp);
    if (m_pNextHandler) {
        m_pNextHandler->PushFrame(frame);
    }
    if (frame->frameForm == FRAME_FORM_PIXEL_BUFFER) {
        // The encoder finds the pixel-buffer reference in plane 0.
        MEDIA_FRAME reference = *frame;
        reference.yuv.plane[0] = frame->encoded.data;
        reference.yuv.layout = 0;
        reference.yuv.reserved20 = 0;
        EncodeQueued(&reference);
    } else {
        EncodeQueued(frame);
    }
    return S_OK;
}

void CVideoCaptureEncoder::PullCameraJpeg()
{
    MEDIA_FRAME* frame = LockInputFrame();
    if (!frame) {
        return;
    }
    MEDIA_FRAME record =
        encodedRecord(frame->encoded.data, frame->encoded.size, frame->encoded.bufferSize, NextPullStamp());
    if (m_pOutput && record.encoded.data) {
        m_pOutput->WriteFrame(&record, nullptr);
    }
    m_pInput->UnlockFrame(frame);
}

void CVideoCaptureEncoder::PullRgbToJpeg()
{
    MEDIA_FRAME* frame = LockInputFrame();
    if (!frame) {
        return;
    }
    const MEDIA_BITMAP_HEADER header = frame->rgb.header;
    const int width = header.biWidth;
    const int height = header.biHeight;
    // Negative sides count as 0, as converting them to an unsigned size would give a huge number;
    // the check below then drops the frame.
    const std::size_t rowBytes = std::size_t(std::max(width, 0)) * 4;
    const std::size_t bytes = rowBytes * std::size_t(std::max(height, 0));
    // Only a picture the header describes consistently is read: 32-bit rows of width x 4 bytes that
    // the image size covers.
    if (frame->frameForm != FRAME_FORM_RGB || header.biBitCount != 32 || !frame->rgb.pixels || width < 1 ||
        height < 1 || width > kMaxJpegSide || height > kMaxJpegSide || bytes > header.biSizeImage) {
        QVLogEx(L"[CVideoCaptureEncoder]FJPG frame dropped: form:%d width:%d height:%d bits:%d image size:%d",
                int(frame->frameForm), width, height, int(header.biBitCount), int(header.biSizeImage));
        m_pInput->UnlockFrame(frame);
        return;
    }
    // A frame larger than the stream announced grows the buffer.
    if (m_jpegSource.size() < bytes) {
        m_jpegSource.resize(bytes);
    }
    // The copy lets the input have its frame back before compression. The stamp is taken only
    // afterwards, so a dropped picture does not use up the first stamp of 0.
    std::memcpy(m_jpegSource.data(), frame->rgb.pixels, bytes);
    m_pInput->UnlockFrame(frame);
    const int64_t stamp = NextPullStamp();

    int left = 0;
    int top = 0;
    int pictureWidth = width;
    int pictureHeight = height;
    tagRECT crop = m_crop;
    if (m_cropFlag && ClampCropToFrame(crop, width, height) && (CropHeight(crop) < height || CropWidth(crop) < width)) {
        left = crop.left;
        top = crop.top;
        pictureWidth = CropWidth(crop);
        pictureHeight = CropHeight(crop);
    }
    if (!m_jpegHandle) {
        return;
    }
    // Given a null pointer, TurboJPEG allocates the output itself; tjFree releases it, after the
    // write because the record points into it.
    unsigned char* jpeg = nullptr;
    unsigned long jpegSize = 0;
    // Cropping moves the start and keeps the full row pitch: at 1920 wide, left 100 and top 50
    // start at 50 x 7680 + 400 = 384400 bytes.
    const unsigned char* start = m_jpegSource.data() + std::size_t(top) * rowBytes + std::size_t(left) * 4;
    if (tjCompress2(m_jpegHandle, start, pictureWidth, int(rowBytes), pictureHeight, m_jpegPixelFormat, &jpeg,
                    &jpegSize, TJSAMP_420, m_jpegQuality, 0) != 0) {
        const std::wstring reason = Scribbal::Utf8ToWide(tjGetErrorStr2(m_jpegHandle));
        QVLogEx(L"[CVideoCaptureEncoder]FJPG compression failed: %ls", reason.c_str());
        tjFree(jpeg);
        return;
    }
    MEDIA_FRAME record = encodedRecord(jpeg, int32_t(jpegSize), int32_t(jpegSize), stamp);
    if (m_pOutput) {
        m_pOutput->WriteFrame(&record, nullptr);
    }
    tjFree(jpeg);
}
