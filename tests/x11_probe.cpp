// A small X11 client for the tests on an X server, which also sums up the pixels of screenshots.
//
//   x11_probe window WIDTH HEIGHT [rgb|argb|inputonly]
//       Creates and maps a top-level window at 0,0 that belongs to this program, prints its id (0x hex) and
//       then obeys lines on standard input, answering each with "ok":
//         resize W H        the window takes the new size
//         cover X Y W H     a black window of this program covers that part of the first one
//         uncover           that covering window goes away
//         destroy           the first window is destroyed
//       End of input ends the program.
//   x11_probe look WINDOW [X Y W H]
//       Reads the pixels of a window (or of a part of it) and prints one line
//         size=WxH black=N yellow=N grey=N colours=N clear=N blackrows=N blackcolumns=N yellowspan=N
//       black: all channels below 8; yellow: exactly 255,255,0; grey: rock-coloured (channels within 24 of
//       each other, their mean between 60 and 200); colours: distinct colours; clear: pixels of a 32-bit
//       window that are not opaque; blackrows, blackcolumns: rows and columns that are black all through;
//       yellowspan: the rows from the highest yellow pixel to the lowest (the climbers' torsos), 0 with none.
//   x11_probe look-ppm FILE [X Y W H]
//       The same line for a binary PPM picture (a screenshot of a Wayland output, for instance).
//   x11_probe key-in-turn WINDOW
//       Waits for a turn's frames to begin on the window after a still spell, presses the space bar then, and
//       waits for the window to go away; prints "ended" and exits 0 when it went, or says what happened and
//       exits 1. The limits are generous (30 s each): this asks what happens, not how fast.
//   x11_probe stalled-reader FIFO
//       Opens the FIFO for reading, shrinks its buffer to one page, prints "reading" and then never reads:
//       a reader that has stopped keeping up. End of input ends the program.
#include "tests/x11_turn_key.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

[[noreturn]] void die(const std::string& message)
{
    std::fprintf(stderr, "x11_probe: %s\n", message.c_str());
    std::exit(3);
}

xcb_connection_t* connect(xcb_screen_t*& screen)
{
    int number = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &number);
    if (xcb_connection_has_error(connection))
        die("cannot open the display");
    auto screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < number; ++i)
        xcb_screen_next(&screens);
    screen = screens.data;
    return connection;
}

void sync(xcb_connection_t* connection)
{
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

xcb_visualid_t visualOfDepth(xcb_screen_t* screen, uint8_t depth)
{
    for (auto depths = xcb_screen_allowed_depths_iterator(screen); depths.rem; xcb_depth_next(&depths))
        if (depths.data->depth == depth)
            for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem; xcb_visualtype_next(&visuals))
                if (visuals.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR)
                    return visuals.data->visual_id;
    die("no TrueColor visual of depth " + std::to_string(depth));
}

int window(int argc, char** argv)
{
    if (argc < 4)
        die("window WIDTH HEIGHT [rgb|argb|inputonly]");
    const uint16_t width = uint16_t(std::atoi(argv[2]));
    const uint16_t height = uint16_t(std::atoi(argv[3]));
    const std::string kind = argc > 4 ? argv[4] : "rgb";
    xcb_screen_t* screen = nullptr;
    xcb_connection_t* connection = connect(screen);

    const xcb_window_t id = xcb_generate_id(connection);
    if (kind == "inputonly") {
        xcb_create_window(connection, 0, id, screen->root, 0, 0, width, height, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                          XCB_COPY_FROM_PARENT, 0, nullptr);
    } else if (kind == "argb") {
        // A 32-bit window needs its own colormap and border pixel.
        const xcb_visualid_t visual = visualOfDepth(screen, 32);
        const xcb_colormap_t colormap = xcb_generate_id(connection);
        xcb_create_colormap(connection, XCB_COLORMAP_ALLOC_NONE, colormap, screen->root, visual);
        const uint32_t values[] = {0, 0, 1, colormap};
        xcb_create_window(connection, 32, id, screen->root, 0, 0, width, height, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          visual, XCB_CW_BACK_PIXEL | XCB_CW_BORDER_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_COLORMAP,
                          values);
    } else {
        const uint32_t values[] = {screen->black_pixel, 1};
        xcb_create_window(connection, XCB_COPY_FROM_PARENT, id, screen->root, 0, 0, width, height, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                          XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
    }
    xcb_map_window(connection, id);
    sync(connection);
    std::printf("0x%x\n", id);
    std::fflush(stdout);

    xcb_window_t cover = 0;
    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream words(line);
        std::string command;
        words >> command;
        if (command == "resize") {
            uint32_t size[2] = {0, 0};
            words >> size[0] >> size[1];
            xcb_configure_window(connection, id, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);
        } else if (command == "cover") {
            int x = 0, y = 0, w = 1, h = 1;
            words >> x >> y >> w >> h;
            cover = xcb_generate_id(connection);
            const uint32_t values[] = {screen->black_pixel, 1};
            xcb_create_window(connection, XCB_COPY_FROM_PARENT, cover, screen->root, int16_t(x), int16_t(y),
                              uint16_t(w), uint16_t(h), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                              XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
            xcb_map_window(connection, cover);
        } else if (command == "uncover") {
            xcb_destroy_window(connection, cover);
        } else if (command == "destroy") {
            xcb_destroy_window(connection, id);
        } else {
            die("unknown command '" + command + "'");
        }
        sync(connection);
        std::printf("ok\n");
        std::fflush(stdout);
    }
    xcb_disconnect(connection);
    return 0;
}

// Prints the one-line summary of a W x H part of 32-bit pixels (red, green, blue in the low three bytes, alpha
// in the top one where `alpha`), rows `stride` pixels apart.
void summarise(const uint32_t* pixels, int w, int h, int stride, bool alpha)
{
    long black = 0, yellow = 0, grey = 0, clear = 0;
    std::set<uint32_t> colours;
    std::vector<int> blackInRow(size_t(h), 0), blackInColumn(size_t(w), 0);
    int firstYellowRow = h, lastYellowRow = -1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t pixel = pixels[size_t(y) * size_t(stride) + size_t(x)];
            const uint32_t p = pixel & 0xffffff;
            const int r = int(p >> 16), g = int((p >> 8) & 0xff), b = int(p & 0xff);
            colours.insert(p);
            clear += alpha && pixel >> 24 != 0xff;
            const bool dark = r < 8 && g < 8 && b < 8;
            black += dark;
            blackInRow[size_t(y)] += dark;
            blackInColumn[size_t(x)] += dark;
            if (p == 0xffff00) {
                ++yellow;
                firstYellowRow = std::min(firstYellowRow, y);
                lastYellowRow = y;
            }
            const int mean = (r + g + b) / 3;
            grey += std::max({r, g, b}) - std::min({r, g, b}) <= 24 && mean >= 60 && mean <= 200;
        }
    const auto whole = [](const std::vector<int>& counts, int length) {
        return std::count(counts.begin(), counts.end(), length);
    };
    std::printf("size=%dx%d black=%ld yellow=%ld grey=%ld colours=%zu clear=%ld blackrows=%ld blackcolumns=%ld "
                "yellowspan=%d\n",
                w, h, black, yellow, grey, colours.size(), clear, long(whole(blackInRow, w)),
                long(whole(blackInColumn, h)), std::max(lastYellowRow - firstYellowRow + 1, 0));
}

int look(int argc, char** argv)
{
    if (argc != 3 && argc != 7)
        die("look WINDOW [X Y W H]");
    const xcb_window_t id = xcb_window_t(std::strtoul(argv[2], nullptr, 0));
    xcb_screen_t* screen = nullptr;
    xcb_connection_t* connection = connect(screen);
    xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(connection, xcb_get_geometry(connection, id), nullptr);
    if (!geometry)
        die("no window " + std::string(argv[2]));
    int x = 0, y = 0, w = geometry->width, h = geometry->height;
    const int depth = geometry->depth;
    std::free(geometry);
    if (argc == 7) {
        x = std::atoi(argv[3]);
        y = std::atoi(argv[4]);
        w = std::atoi(argv[5]);
        h = std::atoi(argv[6]);
    }
    xcb_generic_error_t* error = nullptr;
    xcb_get_image_reply_t* image = xcb_get_image_reply(
        connection,
        xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, id, int16_t(x), int16_t(y), uint16_t(w), uint16_t(h), ~0u),
        &error);
    if (!image)
        die("cannot read the pixels of " + std::string(argv[2]) + " (error " +
            std::to_string(error ? error->error_code : 0) + ")");
    if (depth != 24 && depth != 32)
        die("depth " + std::to_string(depth) + " is not read here");
    // 24 and 32-bit TrueColor windows give 32-bit pixels with red, green and blue in the low three bytes.
    const auto* pixels = reinterpret_cast<const uint32_t*>(xcb_get_image_data(image));
    const int count = xcb_get_image_data_length(image) / 4;
    if (count < w * h)
        die("short image of " + std::string(argv[2]));
    summarise(pixels, w, h, w, depth == 32);
    std::free(image);
    xcb_disconnect(connection);
    return 0;
}

// The summary of a binary PPM file with 8-bit channels, or of a part of it.
int lookPpm(int argc, char** argv)
{
    if (argc != 3 && argc != 7)
        die("look-ppm FILE [X Y W H]");
    std::ifstream file(argv[2], std::ios::binary);
    std::string magic;
    int width = 0, height = 0, maximum = 0;
    file >> magic >> width >> height >> maximum;
    file.get();
    if (!file || magic != "P6" || maximum != 255 || width <= 0 || height <= 0)
        die(std::string(argv[2]) + " is not a binary PPM picture with 8-bit channels");
    std::vector<unsigned char> bytes(size_t(width) * size_t(height) * 3);
    if (!file.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size())))
        die(std::string(argv[2]) + " is cut short");
    std::vector<uint32_t> pixels(size_t(width) * size_t(height));
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = uint32_t(bytes[3 * i]) << 16 | uint32_t(bytes[3 * i + 1]) << 8 | bytes[3 * i + 2];
    int x = 0, y = 0, w = width, h = height;
    if (argc == 7) {
        x = std::atoi(argv[3]);
        y = std::atoi(argv[4]);
        w = std::atoi(argv[5]);
        h = std::atoi(argv[6]);
        if (x < 0 || y < 0 || w <= 0 || h <= 0 || x + w > width || y + h > height)
            die("the part lies outside the picture");
    }
    summarise(pixels.data() + size_t(y) * size_t(width) + size_t(x), w, h, width, false);
    return 0;
}

// Presses a key while a turn animates and waits for the window to go.
int keyInTurn(int argc, char** argv)
{
    if (argc != 3)
        die("key-in-turn WINDOW");
    xcb_screen_t* screen = nullptr;
    xcb_connection_t* connection = connect(screen);
    const turnkey::Result result =
        turnkey::keyDuringTurn(connection, screen, xcb_window_t(std::strtoul(argv[2], nullptr, 0)), 200, 30000);
    xcb_disconnect(connection);
    if (result.outcome != turnkey::Outcome::Ended) {
        std::printf("%s\n", result.problem.c_str());
        return 1;
    }
    std::printf("ended\n");
    return 0;
}

// A reader of a FIFO that takes nothing, with the smallest buffer a pipe can have, so that it is full at once.
int stalledReader(int argc, char** argv)
{
    if (argc != 3)
        die("stalled-reader FIFO");
    const int fd = open(argv[2], O_RDONLY | O_NONBLOCK);
    if (fd < 0)
        die(std::string("cannot open ") + argv[2] + ": " + std::strerror(errno));
    fcntl(fd, F_SETPIPE_SZ, 4096);
    std::printf("reading\n");
    std::fflush(stdout);
    for (int c = std::getchar(); c != EOF; c = std::getchar()) {}
    close(fd);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string what = argc > 1 ? argv[1] : "";
    if (what == "window")
        return window(argc, argv);
    if (what == "look")
        return look(argc, argv);
    if (what == "look-ppm")
        return lookPpm(argc, argv);
    if (what == "key-in-turn")
        return keyInTurn(argc, argv);
    if (what == "stalled-reader")
        return stalledReader(argc, argv);
    die("usage: x11_probe window WIDTH HEIGHT [rgb|argb|inputonly] | look WINDOW [X Y W H] | look-ppm FILE [X Y W H] "
        "| key-in-turn WINDOW | stalled-reader FIFO");
}
