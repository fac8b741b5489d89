// What showing the saver's rhythm of frames costs any X client on this machine, with nothing drawn: a plain xcb
// program that wakes for each of a turn's ten frames, 50 ms apart, once a second, changes one box of a
// screen-sized picture shared with the server (MIT-SHM) and sends it with one ShmPutImage, as the saver does on
// X11. No toolkit, no event loop but a sleep to the next frame, no drawing but a fill. bench/cpu.sh runs it beside
// the saver, so that the saver's figures can be read against what waking up and sending alone cost.
//
//   frame_floor [WIDTHxHEIGHT]   (the box each frame sends, default 150x150: the size of an average frame's box)
//
// Runs on $DISPLAY until it is killed or the connection ends.
#include "runner/session.h"

#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

// The saver's own rhythm: a turn's frames, one per frame timer event, a turn a second.
constexpr long kFrameNanoseconds = long(kFrameMilliseconds) * 1'000'000;
constexpr long kTurnNanoseconds = long(kTurnMilliseconds) * 1'000'000;

bool parseBox(const char* text, int& width, int& height)
{
    char rest = 0;
    return std::sscanf(text, "%dx%d%c", &width, &height, &rest) == 2 && width > 0 && height > 0;
}

void sleepUntil(timespec& at, long nanoseconds)
{
    at.tv_nsec += nanoseconds;
    at.tv_sec += at.tv_nsec / 1'000'000'000;
    at.tv_nsec %= 1'000'000'000;
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) != 0) {}
}

// A screen-sized picture in memory shared with the server, as the saver holds its screen; null when the server
// or this machine cannot share memory.
uint32_t* sharePicture(xcb_connection_t* connection, size_t bytes, xcb_shm_seg_t& segment)
{
    const xcb_query_extension_reply_t* shm = xcb_get_extension_data(connection, &xcb_shm_id);
    if (!shm || !shm->present)
        return nullptr;
    const int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (id < 0)
        return nullptr;
    void* pixels = shmat(id, nullptr, 0);
    xcb_generic_error_t* error = nullptr;
    if (pixels != reinterpret_cast<void*>(-1)) {
        segment = xcb_generate_id(connection);
        error = xcb_request_check(connection, xcb_shm_attach_checked(connection, segment, uint32_t(id), 1));
    }
    // Marked for removal at once: it goes when both sides have let go of it, however this program ends.
    shmctl(id, IPC_RMID, nullptr);
    if (pixels == reinterpret_cast<void*>(-1) || error) {
        std::free(error);
        return nullptr;
    }
    return static_cast<uint32_t*>(pixels);
}

} // namespace

int main(int argc, char** argv)
{
    int boxWidth = 150, boxHeight = 150;
    if (argc > 2 || (argc == 2 && !parseBox(argv[1], boxWidth, boxHeight))) {
        std::fprintf(stderr, "usage: frame_floor [WIDTHxHEIGHT]\n");
        return 2;
    }
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "frame_floor: cannot open the display\n");
        return 2;
    }
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const int width = screen->width_in_pixels, height = screen->height_in_pixels;
    boxWidth = std::min(boxWidth, width);
    boxHeight = std::min(boxHeight, height);
    xcb_shm_seg_t segment = 0;
    uint32_t* pixels =
        screen->root_depth == 24 ? sharePicture(connection, size_t(width) * size_t(height) * 4, segment) : nullptr;
    if (!pixels) {
        std::fprintf(stderr, "frame_floor: needs a 24-bit screen that shares memory (MIT-SHM)\n");
        return 2;
    }
    const xcb_gcontext_t gc = xcb_generate_id(connection);
    xcb_create_gc(connection, gc, screen->root, 0, nullptr);

    timespec turn{};
    clock_gettime(CLOCK_MONOTONIC, &turn);
    for (uint32_t number = 0; !xcb_connection_has_error(connection); ++number) {
        timespec frame = turn;
        for (int i = 0; i < kFramesPerTurn; ++i) {
            // The box moves a little each frame, and its pixels change, as a climber's box does.
            const int left = int((number * kFramesPerTurn + uint32_t(i)) * 7 % uint32_t(width - boxWidth + 1));
            const int top = (height - boxHeight) / 2;
            for (int y = top; y < top + boxHeight; ++y)
                std::fill_n(pixels + size_t(y) * size_t(width) + size_t(left), boxWidth, 0x00102030u * uint32_t(i));
            xcb_shm_put_image(connection, screen->root, gc, uint16_t(width), uint16_t(height), uint16_t(left),
                              uint16_t(top), uint16_t(boxWidth), uint16_t(boxHeight), int16_t(left), int16_t(top), 24,
                              XCB_IMAGE_FORMAT_Z_PIXMAP, 0, segment, 0);
            xcb_flush(connection);
            if (i + 1 < kFramesPerTurn)
                sleepUntil(frame, kFrameNanoseconds);
        }
        sleepUntil(turn, kTurnNanoseconds);
    }
    return 0;
}
