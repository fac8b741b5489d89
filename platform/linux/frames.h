// Frames of a headless run written as pictures: what a person would have seen on the screen.
#pragma once

#include "runner/headless.h"

#include <QImage>
#include <memory>
#include <string>

// Where the pictures of a headless run go: a file each (the frames folder) or a video (the recording).
class PictureSink {
public:
    virtual ~PictureSink() = default;
    // What the next pictures show: a new wall's full paint, or a turn.
    enum class Shot { NewWall, Turn };
    // A new wall or a turn begins: the picture shown until now has been on the screen its time.
    virtual void startShot(Shot) {}
    // The screen's next picture; empty, or the one-line failure, after which nothing more is taken.
    virtual std::string take(const QImage& picture) = 0;
    // The run goes on no further (all its turns, or a signal): what was taken is made whole; empty, or the failure.
    virtual std::string finish() { return ""; }
};

// Draws into a screen of the client's size and hands every picture to the sink, with the frame-rate display
// over it when asked. Null with a reason when the screen cannot be made.
std::unique_ptr<FrameDrawing> makePictureDrawing(std::unique_ptr<PictureSink> sink, int32_t width, int32_t height,
                                                 bool showFrameRate, std::string& reason);

// Makes the frames folder where it is missing and readies it for a new run: frames of an earlier run there are
// removed; a folder that holds other files (but the trace, traceFile) is refused. Empty, or why it cannot be.
std::string prepareFramesFolder(const std::string& folder, const std::string& traceFile);

// Draws into a screen of the client's size and writes every picture as DIR/frame-NNNNNN.png, with the
// frame-rate display over it when asked: the rate at which the frames are written and the CPU load meanwhile.
// The folder is ready (prepareFramesFolder). Null with a reason when the picture cannot be made.
std::unique_ptr<FrameDrawing> makeFrameWriter(const std::string& folder, int32_t width, int32_t height,
                                              bool showFrameRate, std::string& reason);
