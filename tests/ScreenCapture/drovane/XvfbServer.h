#pragma once

// A headless X server for the screen source's tests: Xvfb on a display it picks itself
// (-displayfd), no TCP, kept as it is when its last client leaves (-noreset), one 1920x1080 screen of depth 24, its
// root window painted with a pattern in which every pixel tells its own position.

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

struct _XDisplay;

class XvfbServer {
public:
    static constexpr int kWidth = 1920;
    static constexpr int kHeight = 1080;

    XvfbServer() = default;
    // Kills the server (also a suspended one) and reaps it.
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    // Starts the server, paints the pattern and points $DISPLAY at it. Empty, or why it failed.
    std::string Start();
    // ":N"
    const std::string& Name() const { return m_name; }

    // Two active monitors side by side: "left" (0, 0, 960 x 1080) and "right" (960, 0, 960 x 1080),
    // the primary one. Empty, or why it failed.
    std::string SplitIntoTwoMonitors();
    // Stops the server's process: it keeps its connections but answers nothing.
    void Suspend();

private:
    pid_t m_pid = -1;
    std::string m_name;
};

// The pattern's pixel at root (x, y), as 32-bit B, G, R, X read little-endian (0xXXRRGGBB):
// red x mod 256, green y mod 256, blue the high bits of both.
uint32_t PatternPixel(int x, int y);
// The pattern over a rectangle of the root window: rows of 4 x width bytes, alpha 255.
std::vector<uint8_t> PatternImage(int x, int y, int width, int height);

// A thread with a connection of its own to the server ($DISPLAY), calling `step` with it every
// `period` (on absolute deadlines) until Stop or destruction.
class DisplayLoop {
public:
    DisplayLoop() = default;
    ~DisplayLoop() { Stop(); }
    DisplayLoop(const DisplayLoop&) = delete;
    DisplayLoop& operator=(const DisplayLoop&) = delete;

    // False when the server cannot be reached.
    bool Start(std::chrono::microseconds period, std::function<void(_XDisplay*)> step);
    // Waits for the step under way; the connection is closed.
    void Stop();

private:
    _XDisplay* m_display = nullptr;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
};
