// The command line: the mode and its options.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

enum class Mode { Window, Fullscreen, Embedded, Root, Config, Headless, Help, Version };

// How a recording is written, chosen by its file's extension.
enum class VideoFormat { H264InMp4, Vp9InWebm };

struct Options {
    Mode mode = Mode::Window;
    uint32_t windowId = 0;
    int64_t seed = -1;
    std::string settingsFile;
    std::string traceFile;
    std::string framesDir;
    std::string recordFile;
    VideoFormat recordFormat = VideoFormat::H264InMp4;
    int64_t turns = 100;
    int32_t width = 1024;
    int32_t height = 768;
    // The figure size and hold spacing for this run in place of the stored ones; none: the stored values.
    std::optional<int32_t> size;
    std::optional<int32_t> holdSpacing;
    // The frame rate and the CPU load shown in a corner of the screen.
    bool showFrameRate = false;
};

inline constexpr int32_t kMaxClientSide = 16384;

// The front end a command line is for: each accepts its own options of the one table.
enum class Platform { Linux, Windows };

// Parses the arguments after the program name; false with a one-line message on bad input, an option the
// platform does not take among it.
bool parseCommandLine(const std::vector<std::string>& args, Options& options, std::string& error,
                      Platform platform = Platform::Linux);

// An X11 window id: decimal or 0x hex of either case, non-zero, nothing trailing.
bool parseWindowId(const std::string& text, uint32_t& id);

// How far apart the seeds of two monitors' walls start, so that neighbours never show the same route.
inline constexpr int64_t kMonitorSeedStride = 1000;

// The seed of route number routeNumber (the first is 1) on the wall of monitor number `monitor` (the first is 0)
// under the --seed option: (seed + 1000 monitor + n - 1) mod 32767 when a seed was given (seed 0 or more), else
// (the clock's seconds + 1000 monitor) mod 32767. With one monitor the monitor number is 0: seed + n - 1.
int32_t routeSeedFromOption(int64_t seed, int32_t routeNumber, int32_t monitor = 0);

// The text of --help: the platform's options, from the same table.
std::string usageText(Platform platform = Platform::Linux);

// Called by the entry for Mode::Help and Mode::Version: the platform's usage text, or the program's name and
// version, on standard output; 0, or 1 when it could not be written (the one line says why).
int printHelpOrVersion(Mode mode, Platform platform = Platform::Linux);
