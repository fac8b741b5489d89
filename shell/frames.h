// Frames of a headless run written as pictures: what a person would have seen on the screen.
#pragma once

#include "shell/headless.h"

#include <memory>

// Draws into a screen of the client's size and writes every picture as DIR/frame-NNNNNN.png, with the
// frame-rate display over it when asked: the rate at which the frames are written and the CPU load meanwhile.
// Null with a reason when the folder cannot be made.
std::unique_ptr<FrameDrawing> makeFrameWriter(const std::string& folder, int32_t width, int32_t height,
                                              bool showFrameRate, std::string& reason);
