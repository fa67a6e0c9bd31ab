#pragma once

#include <QImage>

#include <cstdint>

// One picture of a session, both views' images made on the decoding thread. Times in seconds.
struct LumivarVideoFrame {
    uint64_t session = 0;
    double time = 0.0;       // on the play timeline (joined in trim-joined mode)
    double sourceTime = 0.0; // in the source
    double duration = 0.0;
    QImage output;          // the edited picture at output size, RGB32
    QImage outputDisplay;   // the same scaled to its place in the output view (null: not made)
    QImage original;        // the source turned upright (dual preview only)
    QImage originalDisplay; // scaled to its place in the original view
};
