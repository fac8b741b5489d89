// Frames of a headless run written as pictures: what a person would have seen on the screen.
#pragma once

#include "runner/headless.h"

#include <memory>

// Makes the frames folder where it is missing and readies it for a new run: frames of an earlier run there are
// removed; a folder that holds other files (but the trace, traceFile) is refused. Empty, or why it cannot be.
std::string prepareFramesFolder(const std::string& folder, const std::string& traceFile);

// Draws into a screen of the client's size and writes every picture as DIR/frame-NNNNNN.png, with the
// frame-rate display over it when asked: the rate at which the frames are written and the CPU load meanwhile.
// The folder is ready (prepareFramesFolder). Null with a reason when the picture cannot be made.
std::unique_ptr<FrameDrawing> makeFrameWriter(const std::string& folder, int32_t width, int32_t height,
                                              bool showFrameRate, std::string& reason);
