// The recording where the program is built without FFmpeg's libraries: there is none.
#include "platform/linux/recording.h"

bool recordingBuiltIn()
{
    return false;
}

std::unique_ptr<PictureSink> makeRecording(const Options&, std::string& reason)
{
    reason = "this build of the program records no video (it was built without FFmpeg's libraries)";
    return nullptr;
}
