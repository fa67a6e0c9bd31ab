/*
 * Runs a timed grab loop on a worker thread and hands the pictures to a sink. Start launches
 * runSession, which calls captureDisplay to open the display, settle the crop, attach shared
 * memory and loop until stopped or until the display is lost. The owner and the thread meet in
 * Shared: one mutex guards the stop handshake, another guards the sink pointer. Stop asks the
 * thread to end, cuts off the sink, and then joins or detaches the thread.
 */
#include "drovane/X11ScreenSession.h"

#include "Scribbal/QVLogEx.h"
#include "Scribbal/WideText.h"
#include "drovane/ScreenGeometry.h"
#include "drovane/ScreenSessionSink.h"
#include "drovane/X11ErrorTrap.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xrandr.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

// Owned jointly by the session object and its thread through shared_ptr, so a detached thread
// still has valid state after the object is gone.
struct X11ScreenSession::Shared {
    std::mutex mutex; // guards stop and finished
    std::condition_variable changed;
    bool stop = false;
    bool finished = false;
    std::mutex sinkMutex; // held around every call of the sink, and while it is cut off
    ScreenSessionSink* sink = nullptr;
};

namespace {

using Clock = std::chrono::steady_clock;

// Calls the sink with sinkMutex held. Stop clears the pointer under the same mutex, so it waits
// for a call in progress, and later reports find null and do nothing.
template <typename Call> void report(X11ScreenSession::Shared& shared, Call call)
{
    std::lock_guard lock(shared.sinkMutex);
    if (shared.sink) {
        call(*shared.sink);
    }
}

// Sleeps until `deadline`; true when the session is asked to stop first.
bool stopBefore(X11ScreenSession::Shared& shared, Clock::time_point deadline)
{
    std::unique_lock lock(shared.mutex);
    // Returns the value of stop: a deadline already past gives false at once, and a stop already
    // requested gives true without sleeping.
    return shared.changed.wait_until(lock, deadline, [&shared] { return shared.stop; });
}

// The X connection and its trap; the connection closes while the trap still catches its errors.
struct Connection {
    Display* display = nullptr;
    std::unique_ptr<X11ErrorTrap> trap;

    Connection() : display(XOpenDisplay(nullptr))
    {
        if (display) {
            trap = std::make_unique<X11ErrorTrap>(display);
        }
    }
    // The body runs before the members are destroyed, so the trap is still registered during
    // XCloseDisplay.
    ~Connection()
    {
        if (display) {
            XCloseDisplay(display);
        }
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
};

// A shared-memory image the server grabs into.
struct ShmImage {
    Display* display;
    XShmSegmentInfo segment{};
    XImage* image = nullptr;
    bool attached = false;

    // 0 is a valid segment id, so -1 marks that there is no segment to remove.
    explicit ShmImage(Display* d) : display(d) { segment.shmid = -1; }
    ~ShmImage()
    {
        // The server has to process the detach before the memory is unmapped below, hence the
        // XSync. It also brings in a late error while the trap still exists.
        if (attached) {
            XShmDetach(display, &segment);
            XSync(display, False);
        }
        if (image) {
            image->data = nullptr; // the segment is not Xlib's to free
            XDestroyImage(image);
        }
        if (segment.shmaddr && segment.shmaddr != reinterpret_cast<char*>(-1)) {
            shmdt(segment.shmaddr);
        }
        if (segment.shmid >= 0) {
            shmctl(segment.shmid, IPC_RMID, nullptr);
        }
    }
    ShmImage(const ShmImage&) = delete;
    ShmImage& operator=(const ShmImage&) = delete;
};

// XRandR's active monitors, primary or not; the whole screen when the server has no monitor list.
std::vector<DisplayBounds> activeDisplays(Display* display, Window root, int* primary)
{
    std::vector<DisplayBounds> displays;
    *primary = -1;
    int eventBase = 0;
    int errorBase = 0;
    int major = 0;
    int minor = 0;
    // The monitor list arrived with RandR 1.5, so older servers take the whole-screen path below.
    if (XRRQueryExtension(display, &eventBase, &errorBase) && XRRQueryVersion(display, &major, &minor) &&
        (major > 1 || (major == 1 && minor >= 5))) {
        int count = 0;
        if (XRRMonitorInfo* monitors = XRRGetMonitors(display, root, True, &count)) {
            for (int i = 0; i < count; ++i) {
                displays.push_back({monitors[i].x, monitors[i].y, monitors[i].width, monitors[i].height});
                // The first monitor marked primary wins. Its index also fits `displays`, since one
                // entry is pushed per monitor in the same order.
                if (monitors[i].primary && *primary < 0) {
                    *primary = i;
                }
            }
            XRRFreeMonitors(monitors);
        }
    }
    if (displays.empty()) {
        const int screen = DefaultScreen(display);
        displays.push_back({0, 0, DisplayWidth(display, screen), DisplayHeight(display, screen)});
    }
    return displays;
}

// Makes `shm` an image of `width` x `height` attached on the server. Empty, or why not.
std::wstring attachImage(Connection& connection, ShmImage& shm, int width, int height)
{
    Display* display = connection.display;
    const int screen = DefaultScreen(display);
    Visual* visual = DefaultVisual(display, screen);
    shm.image = XShmCreateImage(display, visual, unsigned(DefaultDepth(display, screen)), ZPixmap, nullptr,
                                &shm.segment, unsigned(width), unsigned(height));
    if (!shm.image) {
        return L"the X server cannot make a shared-memory image";
    }
    // Grabs are handed on as 32-bit B, G, R, X: other screen formats are not converted.
    if (shm.image->bits_per_pixel != 32 || shm.image->byte_order != LSBFirst || visual->red_mask != 0xFF0000 ||
        visual->green_mask != 0xFF00 || visual->blue_mask != 0xFF) {
        return L"the screen's pixel format is not 32-bit BGRX (depth " +
               std::to_wstring(DefaultDepth(display, screen)) + L")";
    }
    // The size uses the image's own row length, which may include padding. At 1920x1080 with
    // 7680-byte rows it is 8,294,400 bytes.
    shm.segment.shmid =
        shmget(IPC_PRIVATE, std::size_t(shm.image->bytes_per_line) * std::size_t(height), IPC_CREAT | 0600);
    if (shm.segment.shmid < 0) {
        return L"no shared memory segment for the grab";
    }
    shm.segment.shmaddr = static_cast<char*>(shmat(shm.segment.shmid, nullptr, 0));
    if (shm.segment.shmaddr == reinterpret_cast<char*>(-1)) {
        shm.segment.shmaddr = nullptr;
        return L"the grab's shared memory cannot be mapped";
    }
    shm.image->data = shm.segment.shmaddr;
    shm.segment.readOnly = False;
    // Drops an error left by an earlier request, so that the check below sees what the attach
    // caused.
    connection.trap->TakeError();
    shm.attached = XShmAttach(display, &shm.segment);
    // XShmAttach merely queues its request. The round trip makes the server carry it out and
    // report a refusal before the result is tested, and before the segment is marked for removal.
    XSync(display, False);
    // Freed by the system once both sides have let go of it.
    shmctl(shm.segment.shmid, IPC_RMID, nullptr);
    // Already marked for removal, so the destructor must not do it again.
    shm.segment.shmid = -1;
    if (!shm.attached || connection.trap->TakeError() != 0 || connection.trap->ConnectionLost()) {
        // Keeps the destructor from detaching a segment the server did not take.
        shm.attached = false;
        return L"the X server cannot attach shared memory (MIT-SHM needs a local display)";
    }
    return {};
}

// Runs the session until it is asked to stop: empty, or why it could not go on.
std::wstring captureDisplay(X11ScreenSession::Shared& shared, const X11ScreenSession::Settings& settings)
{
    Connection connection;
    if (!connection.display) {
        const char* name = std::getenv("DISPLAY");
        return L"cannot open the X display \"" + Scribbal::Utf8ToWide(name ? name : "") + L"\"";
    }
    Display* display = connection.display;
    int shmMajor = 0;
    int shmMinor = 0;
    Bool sharedPixmaps = False;
    if (!XShmQueryVersion(display, &shmMajor, &shmMinor, &sharedPixmaps)) {
        return L"the X server has no MIT-SHM extension";
    }
    const Window root = DefaultRootWindow(display);
    int primary = -1;
    const std::vector<DisplayBounds> displays = activeDisplays(display, root, &primary);
    const DisplayBounds chosen = ScreenGeometry::ChooseDisplay(displays, primary, settings.displayIndex);
    const tagRECT completed = ScreenGeometry::CompleteCrop(settings.crop, chosen);
    DisplayBounds grab;
    if (!ScreenGeometry::GrabRectangle(completed, chosen, &grab)) {
        return L"the crop " + std::to_wstring(completed.left) + L"," + std::to_wstring(completed.top) + L"," +
               std::to_wstring(completed.right) + L"," + std::to_wstring(completed.bottom) +
               L" is not within the display of " + std::to_wstring(chosen.width) + L"x" +
               std::to_wstring(chosen.height);
    }
    // Declared after the connection, so it is destroyed first, while the display is still open for
    // the detach.
    ShmImage shm(display);
    const std::wstring refused = attachImage(connection, shm, grab.width, grab.height);
    if (!refused.empty()) {
        return refused;
    }
    // Sent once the crop is valid and the memory is attached, so a failure before this point
    // reaches the sink without an opening report.
    report(shared, [&](ScreenSessionSink& sink) { sink.ScreenSessionOpened(chosen, completed); });

    // A duration of 1/60 second becomes about 16,666,666.67 ns. A denominator below 1 is taken as
    // 1, which avoids dividing by zero.
    const double durationNs =
        double(settings.frameDurationNum) * 1e9 / double(settings.frameDurationDen > 0 ? settings.frameDurationDen : 1);
    const Clock::time_point start = Clock::now();
    // Counts from the start instead of adding rounded steps, so rounding does not build up. At
    // 1/60 second, slot 3 falls at 50,000,000 ns, where three rounded steps would give 50,000,001.
    const auto slotTime = [&](int64_t slot) {
        return start + std::chrono::nanoseconds(int64_t(std::llround(double(slot) * durationNs)));
    };
    bool failureLogged = false;
    // Slot 0 is due at the start time itself, so the first grab is made without waiting.
    for (int64_t slot = 0;;) {
        if (stopBefore(shared, slotTime(slot))) {
            return {};
        }
        const Bool grabbed = XShmGetImage(display, root, shm.image, grab.x, grab.y, AllPlanes);
        // Tested before the error code, because a lost connection ends the session while a failed
        // grab just skips its slot.
        if (connection.trap->ConnectionLost()) {
            return L"lost the X display";
        }
        const int error = connection.trap->TakeError();
        if (grabbed && error == 0) {
            // A good grab re-arms the log, so a run of failures is logged once and the next run is
            // logged again.
            failureLogged = false;
            report(shared, [&](ScreenSessionSink& sink) {
                sink.ScreenSessionGrabbed(reinterpret_cast<const uint8_t*>(shm.image->data), shm.image->bytes_per_line,
                                          grab.width, grab.height);
            });
        } else if (!failureLogged) {
            // The screen changed under the crop (a mode change): slots are skipped until it fits again.
            QVLogEx(L"[X11ScreenSession]grab of %dx%d at %d,%d failed (X error %d)", grab.width, grab.height, grab.x,
                    grab.y, error);
            failureLogged = true;
        }
        // Slots that passed while the grab was held back are skipped, not made up for.
        const auto now = Clock::now();
        ++slot;
        if (slotTime(slot) <= now) {
            // Jumps to the first deadline after now. At 1/60 second, 90 ms after the start is 5.4
            // durations, which truncates to 5 and gives slot 6, due at 100 ms.
            slot = int64_t(double(std::chrono::duration_cast<std::chrono::nanoseconds>(now - start).count()) /
                           durationNs) +
                   1;
        }
    }
}

// Takes its own copies of the settings and the shared pointer, since the session object may be
// gone before the thread ends. A failure is reported before the end.
void runSession(std::shared_ptr<X11ScreenSession::Shared> shared, X11ScreenSession::Settings settings)
{
    const std::wstring failure = captureDisplay(*shared, settings);
    if (!failure.empty()) {
        report(*shared, [&](ScreenSessionSink& sink) { sink.ScreenSessionFailed(failure); });
    }
    report(*shared, [](ScreenSessionSink& sink) { sink.ScreenSessionEnded(); });
    // Set after the last sink call, so a Stop that sees it has just the thread's exit left to
    // join.
    std::lock_guard lock(shared->mutex);
    shared->finished = true;
    shared->changed.notify_all();
}

} // namespace

X11ScreenSession::X11ScreenSession(const Settings& settings, ScreenSessionSink* sink)
    : m_settings(settings), m_shared(std::make_shared<Shared>())
{
    m_shared->sink = sink;
}

X11ScreenSession::~X11ScreenSession()
{
    Stop();
}

bool X11ScreenSession::Start()
{
    // A thread that has ended by itself but has not been joined still counts as started.
    if (m_thread.joinable()) {
        return true;
    }
    try {
        m_thread = std::thread(runSession, m_shared, m_settings);
    } catch (const std::system_error& error) {
        QVLogEx(L"[X11ScreenSession]no capture thread: %ls", Scribbal::Utf8ToWide(error.what()).c_str());
        return false;
    }
    return true;
}

// Waits a bounded time for the thread, then clears the sink whether or not the thread finished.
// The two mutexes are taken one after the other, not nested.
void X11ScreenSession::Stop()
{
    if (!m_thread.joinable()) {
        return;
    }
    bool finished = false;
    {
        std::unique_lock lock(m_shared->mutex);
        m_shared->stop = true;
        // Wakes a thread sleeping in stopBefore, so it need not wait for its next deadline. The
        // wait below releases the mutex, which lets the thread read stop and set finished.
        m_shared->changed.notify_all();
        finished = m_shared->changed.wait_for(lock, std::chrono::milliseconds(kStopWaitMs),
                                              [this] { return m_shared->finished; });
    }
    {
        // Waits out a sink call in progress. After this the owner may destroy the sink, even if
        // the thread lives on.
        std::lock_guard lock(m_shared->sinkMutex);
        m_shared->sink = nullptr;
    }
    if (finished) {
        m_thread.join();
    } else {
        // Blocked inside Xlib by a server that does not answer: it ends when the server does.
        QVLogEx(L"[X11ScreenSession]the X server does not answer; the capture thread is left to end by itself");
        m_thread.detach();
    }
}
