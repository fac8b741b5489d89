// A headless run recorded as a video through FFmpeg's libraries: the climb in real time, at a steady 20 frames a
// second, each turn its ten animation frames and then its still half, each new wall shown a turn's time.
#pragma once

#include "platform/linux/frames.h"
#include "runner/cmdline.h"

#include <memory>
#include <string>

// Whether this program was built with FFmpeg's libraries, and so records.
bool recordingBuiltIn();

// The sink that encodes every picture into options.recordFile, in options.recordFormat, at the client's size
// (an odd width or height loses its last column or row: the encoders take even sizes only). The video is written
// to a temporary beside the file and takes its name only once whole. Shows the progress on a terminal. Null with
// the one-line reason when the video cannot be begun.
std::unique_ptr<PictureSink> makeRecording(const Options& options, std::string& reason);
