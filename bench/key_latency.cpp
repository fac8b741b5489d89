// How long a key pressed while a turn animates takes to end the full-screen saver: from the key event to the
// window's unmapping, measured in this one X client (no tool start-up counted). Connects to $DISPLAY, waits for
// the saver's full-screen window, waits for a turn's frames to begin, presses the space bar and prints
//   latency N ms
// bench/latency.sh starts the X server and the saver around it and takes the median of several runs.
#include "tests/x11_turn_key.h"

#include <chrono>
#include <cstdio>
#include <thread>

int main()
{
    int number = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &number);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "key_latency: cannot open the display\n");
        return 2;
    }
    auto screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < number; ++i)
        xcb_screen_next(&screens);
    xcb_screen_t* screen = screens.data;

    const auto start = turnkey::Clock::now();
    xcb_window_t window = 0;
    while (!(window = turnkey::fullScreenWindow(connection, screen, "Vellomar")) &&
           turnkey::millisecondsSince(start) < 30000)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (!window) {
        std::fprintf(stderr, "key_latency: no full-screen Vellomar window appeared\n");
        return 2;
    }
    // A still spell of 300 ms: the half second between a turn's last frame and the next turn.
    const turnkey::Result result = turnkey::keyDuringTurn(connection, screen, window, 300, 30000);
    xcb_disconnect(connection);
    if (result.outcome != turnkey::Outcome::Ended) {
        std::fprintf(stderr, "key_latency: %s\n", result.problem.c_str());
        return 1;
    }
    std::printf("latency %ld ms\n", result.milliseconds);
    return 0;
}
