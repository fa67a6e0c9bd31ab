#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include <cstdint>
#include <memory>

struct AVFrame;
struct LumivarEdits;

// One picture of a session. The edited picture stays as the edit graph gave it (output size,
// the conversion's pixel format); the images for the views are made from it on the decoding
// thread in one scaling step. Times in seconds.
struct LumivarVideoFrame {
    uint64_t session = 0;
    double time = 0.0;       // on the play timeline (joined in trim-joined mode)
    double sourceTime = 0.0; // in the source
    double duration = 0.0;
    std::shared_ptr<const AVFrame> outputPicture;   // the edited picture at output size
    std::shared_ptr<const AVFrame> originalPicture; // the source turned upright (dual preview only)
    QImage outputDisplay;                           // RGB32 at its place in the output view (null: no view size known)
    QImage originalDisplay;                         // RGB32 at its place in the original view
    // The source picture as decoded (pts in the stream's time base, source time), so a picture
    // that stays on screen is filtered again when its edits change.
    std::shared_ptr<const AVFrame> decodedPicture;
    // The bitmap subtitle canvas laid under `decodedPicture` (null: none), and the subtitle stream
    // it was drawn from (the probe's id, -1 none).
    std::shared_ptr<const AVFrame> subtitlePicture;
    int subtitleStreamId = -1;
    std::shared_ptr<const LumivarEdits> edits; // what the output picture was made with
    // Why `edits` are the last good ones rather than the session's own (libavfilter's reason);
    // empty when the picture shows its session's edits.
    QString editError;

    bool isNull() const { return !outputPicture; }
    QSize outputSize() const;
    QSize originalSize() const;
    // The pictures as RGB32 images at their own size (made on each call).
    QImage output() const;
    QImage original() const;

    // `picture`'s references moved into a shared picture (`picture` is left blank); null when
    // out of memory.
    static std::shared_ptr<const AVFrame> keep(AVFrame* picture);
};
