/*
 * Runs Xvfb as a child process, paints its root window with a pattern that encodes pixel
 * positions, and calls a step periodically on a thread with its own X connection.
 * XvfbServer::Start has to come first: it learns the display's name from the child through a pipe,
 * exports it as $DISPLAY and paints. SplitIntoTwoMonitors and the repainting open that name again,
 * while DisplayLoop opens whatever $DISPLAY holds. The functions that return a string report
 * success as an empty one and failure as the reason.
 */
#include "XvfbServer.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

extern char** environ;

namespace {

// Waits up to this long for the server to name its display.
constexpr int kStartTimeoutMs = 60000;

struct DisplayCloser {
    void operator()(Display* display) const { XCloseDisplay(display); }
};
using DisplayPtr = std::unique_ptr<Display, DisplayCloser>;

// Paints over a short-lived connection of its own, which DisplayPtr closes on each return. The
// XImage wraps the vector's bytes without copying them, so the vector has to outlive the XPutImage
// call.
std::string paintPattern(const std::string& name)
{
    DisplayPtr display(XOpenDisplay(name.c_str()));
    if (!display) {
        return "cannot open " + name;
    }
    Display* d = display.get();
    const int screen = DefaultScreen(d);
    std::vector<uint8_t> pixels = PatternImage(0, 0, XvfbServer::kWidth, XvfbServer::kHeight);
    XImage* image = XCreateImage(d, DefaultVisual(d, screen), unsigned(DefaultDepth(d, screen)), ZPixmap, 0,
                                 reinterpret_cast<char*>(pixels.data()), XvfbServer::kWidth, XvfbServer::kHeight, 32,
                                 4 * XvfbServer::kWidth);
    if (!image) {
        return "cannot make the pattern image";
    }
    XPutImage(d, DefaultRootWindow(d), DefaultGC(d, screen), image, 0, 0, 0, 0, XvfbServer::kWidth,
              XvfbServer::kHeight);
    // Waits until the server has handled the drawing, so whoever captures the screen after this
    // returns finds the pattern there.
    XSync(d, False);
    // XDestroyImage frees the data along with the structure; without this it would free memory
    // that the vector owns.
    image->data = nullptr; // the vector's
    XDestroyImage(image);
    return {};
}

} // namespace

uint32_t PatternPixel(int x, int y)
{
    const uint32_t red = uint32_t(x) & 0xFF;
    const uint32_t green = uint32_t(y) & 0xFF;
    // Red and green repeat every 256 pixels, so blue carries which repetition it is, x in the high
    // four bits and y in the low four. For (1000, 700) red is 0xE8, green 0xBC and blue 0x32,
    // giving 0xFFE8BC32.
    const uint32_t blue = (uint32_t(x >> 8) << 4) | (uint32_t(y >> 8) & 0xF);
    return 0xFF000000u | red << 16 | green << 8 | blue;
}

std::vector<uint8_t> PatternImage(int x, int y, int width, int height)
{
    std::vector<uint8_t> image(std::size_t(width) * std::size_t(height) * 4);
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            const uint32_t pixel = PatternPixel(x + column, y + row);
            // The position is counted in size_t, so a large rectangle does not overflow int. The
            // copy keeps the host's byte order, which puts blue first on a little-endian machine.
            std::memcpy(&image[(std::size_t(row) * std::size_t(width) + std::size_t(column)) * 4], &pixel, 4);
        }
    }
    return image;
}

XvfbServer::~XvfbServer()
{
    // The pid is -1 until a server has been started and again after a failed spawn. kill with -1
    // would signal every process the user may signal, so the check must stay.
    if (m_pid > 0) {
        kill(m_pid, SIGKILL);
        int status = 0;
        waitpid(m_pid, &status, 0);
    }
}

std::string XvfbServer::Start()
{
    int fds[2];
    // Close-on-exec keeps both original ends out of the server; the descriptor 3 that the dup2
    // action makes for it comes without that flag.
    if (pipe2(fds, O_CLOEXEC) != 0) {
        return "no pipe";
    }
    // The server writes its display number into the pipe's write end, which it inherits as fd 3.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const std::string size = std::to_string(kWidth) + "x" + std::to_string(kHeight) + "x24";
    const char* argv[] = {"Xvfb",     "-displayfd", "3", "-nolisten",  "tcp",
                          "-noreset", "-screen",    "0", size.c_str(), nullptr};
    const int spawned = posix_spawnp(&m_pid, "Xvfb", &actions, nullptr, const_cast<char* const*>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    // With the parent's copy of the write end closed, a server that exits early ends the pipe, and
    // the read below returns 0 at once instead of waiting out the timeout.
    close(fds[1]);
    // posix_spawnp returns the error number itself rather than setting errno. The pid is
    // unspecified after a failure, so it goes back to -1 for the destructor's check.
    if (spawned != 0) {
        close(fds[0]);
        m_pid = -1;
        return "cannot start Xvfb: " + std::string(std::strerror(spawned));
    }
    std::string number;
    pollfd readable{fds[0], POLLIN, 0};
    // The number may arrive in pieces, so reading goes on until the newline that ends it: "99\n"
    // becomes ":99". The timeout applies to each wait, not to their sum.
    while (number.find('\n') == std::string::npos && poll(&readable, 1, kStartTimeoutMs) > 0) {
        char buffer[32];
        const ssize_t got = read(fds[0], buffer, sizeof buffer);
        if (got <= 0) {
            break;
        }
        number.append(buffer, std::size_t(got));
    }
    close(fds[0]);
    if (number.find('\n') == std::string::npos) {
        return "Xvfb named no display";
    }
    m_name = ":" + number.substr(0, number.find('\n'));
    // Clients that open the default display, as DisplayLoop does, find the server through this
    // variable.
    setenv("DISPLAY", m_name.c_str(), 1);
    return paintPattern(m_name);
}

std::string XvfbServer::SplitIntoTwoMonitors()
{
    DisplayPtr display(XOpenDisplay(m_name.c_str()));
    if (!display) {
        return "cannot open " + m_name;
    }
    Display* d = display.get();
    const Window root = DefaultRootWindow(d);
    int count = 0;
    XRRMonitorInfo* monitors = XRRGetMonitors(d, root, True, &count);
    if (!monitors || count < 1 || monitors[0].noutput < 1) {
        XRRFreeMonitors(monitors);
        return "the server lists no monitor with an output";
    }
    // The output's id is copied out because the list that holds it is freed next.
    const RROutput output = monitors[0].outputs[0];
    XRRFreeMonitors(monitors);

    // "right" takes the screen's output, so it replaces the automatic monitor and is primary.
    XRRMonitorInfo* left = XRRAllocateMonitor(d, 0);
    left->name = XInternAtom(d, "left", False);
    left->x = 0;
    left->y = 0;
    left->width = kWidth / 2;
    left->height = kHeight;
    left->mwidth = 260;
    left->mheight = 290;
    XRRMonitorInfo* right = XRRAllocateMonitor(d, 1);
    right->name = XInternAtom(d, "right", False);
    right->x = kWidth / 2;
    right->y = 0;
    right->width = kWidth / 2;
    right->height = kHeight;
    right->mwidth = 260;
    right->mheight = 290;
    right->outputs[0] = output;
    right->primary = True;
    XRRSetMonitor(d, root, left);
    XRRSetMonitor(d, root, right);
    XRRSetOutputPrimary(d, root, output);
    XSync(d, False);
    XFree(left);
    XFree(right);

    // XRRSetMonitor gives no result of its own, so the layout is read back and its monitors
    // counted.
    monitors = XRRGetMonitors(d, root, True, &count);
    XRRFreeMonitors(monitors);
    if (count != 2) {
        return "the server lists " + std::to_string(count) + " monitors, not 2";
    }
    // The new layout clears the root window.
    return paintPattern(m_name);
}

void XvfbServer::Suspend()
{
    if (m_pid > 0 && kill(m_pid, SIGSTOP) == 0) {
        // Only once it has stopped does it answer nothing; the signal alone does not wait for that.
        int status = 0;
        // WUNTRACED makes waitpid return for a child that has stopped, not just for one that has
        // ended. A wait interrupted by a signal is repeated.
        while (waitpid(m_pid, &status, WUNTRACED) < 0 && errno == EINTR) {
        }
    }
}

bool DisplayLoop::Start(std::chrono::microseconds period, std::function<void(_XDisplay*)> step)
{
    m_display = XOpenDisplay(nullptr);
    if (!m_display) {
        return false;
    }
    // Cleared before the thread exists, so a loop that was stopped can be started again.
    m_stop.store(false);
    m_thread = std::thread([this, period, step = std::move(step)] {
        auto next = std::chrono::steady_clock::now();
        while (!m_stop.load()) {
            step(m_display);
            // The deadline advances by the period and not from the present time, so a late step
            // does not shift the later ones. With a 10 ms period, a first step of 25 ms is
            // followed at once by the next ones until the schedule is caught up.
            next += period;
            std::this_thread::sleep_until(next);
        }
    });
    return true;
}

// The thread is joined before the connection is closed, since a step may still be using it. A
// second call finds nothing to join or close, so the destructor may follow an explicit Stop. The
// step itself must not call this, as a thread cannot join itself.
void DisplayLoop::Stop()
{
    m_stop.store(true);
    if (m_thread.joinable()) {
        m_thread.join();
    }
    if (m_display) {
        XCloseDisplay(m_display);
        m_display = nullptr;
    }
}
