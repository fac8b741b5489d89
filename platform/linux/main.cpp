// The Linux front end's entry: the command line picks the mode.
//
// What this front end implements, on Qt 6:
//   [x] runner/fileops.h on POSIX (platform/linux/fileops.cpp): files, standard streams, signals, processor time
//   [x] the session host (platform/linux/saver.h): QTimers, a QtSurface screen, repaints of changed rectangles
//   [x] the surface (platform/linux/qtsurface.h): QPainter over a QImage, at the screen's device pixel ratio
//   [x] the art (platform/linux/art.cpp) from the Qt resources the generator draws
//   [x] the route source (runner/settingsstore.h) over the INI store (platform/linux/settingsstore.h)
//   [x] --window and --fullscreen on X11 and Wayland (platform/linux/saverwindow.h)
//   [x] --window-id and --root: another program's X11 window, XScreenSaver's and the root window
//       (platform/linux/x11window.h)
//   [x] pictures sent to X11 windows, these and the program's own, by its own requests over MIT-SHM
//       (platform/linux/x11output.h)
//   [x] --config: the dialog (platform/linux/dialog.h)
//   [x] --headless, run and ended by the runner (runner/headlessrun.h), with --frames written as PNG files
//       (platform/linux/frames.h) or --record as a video through FFmpeg (platform/linux/recording.h)
// What it refuses, with one line: --window-id and --root where there is no X display; a screen of fewer than 16
// bits per pixel; full screen that the window system does not grant. There is no password prompt: a locker
// (XScreenSaver, xsecurelock) asks for it.
#include "platform/linux/dialog.h"
#include "platform/linux/display.h"
#include "platform/linux/frames.h"
#include "platform/linux/recording.h"
#include "platform/linux/fullscreen.h"
#include "platform/linux/settingsstore.h"
#include "platform/linux/saver.h"
#include "platform/linux/saverwindow.h"
#include "platform/linux/x11window.h"
#include "runner/cmdline.h"
#include "runner/fileops.h"
#include "runner/headless.h"
#include "runner/headlessrun.h"
#include "runner/message.h"
#include "runner/trace.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// On fewer bits per pixel the toolkit cannot paint a window at all.
constexpr int kLeastScreenDepth = 16;

// The daemon ends a saver with SIGTERM: it ends at once. Every trace line is already written whole.
void endAtOnce(int)
{
    _exit(0);
}

// The toolkit wants a private runtime folder; where the session gives none, one is made as it would be,
// without the warning it prints about it.
void provideRuntimeFolder()
{
    if (std::getenv("XDG_RUNTIME_DIR"))
        return;
    const std::string folder = "/tmp/runtime-" + std::to_string(getuid());
    mkdir(folder.c_str(), 0700);
    struct stat info {};
    if (stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == getuid() &&
        (info.st_mode & 0077) == 0)
        setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
}

// Where the session runs no bus, the D-Bus library starts one for the X display (dbus-launch --autolaunch) as
// soon as the toolkit looks for a bus: a bus that outlives the saver and goes with the display, when a call the
// toolkit then waits on ends the program with an assertion of the library's. The saver's windows have nothing to
// say on a bus they would have to start, so there they are given an address where no bus is.
void startNoSessionBus()
{
    if (std::getenv("DBUS_SESSION_BUS_ADDRESS"))
        return;
    // The library's own choice before it starts one: the user's bus in the runtime folder.
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    struct stat info {};
    if (runtime && stat((std::string(runtime) + "/bus").c_str(), &info) == 0 && S_ISSOCK(info.st_mode))
        return;
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/dev/null", 1);
}

// A headless run's recording, readied as the frames are: its file checked before anything is made.
HeadlessDrawing prepareRecording(const Options& options, std::unique_ptr<QCoreApplication>& app, int& argc, char** argv)
{
    HeadlessDrawing drawing;
    const std::string named = "cannot record " + quotedText(options.recordFile) + ": ";
    if (!recordingBuiltIn()) {
        drawing.status = refuse(named +
                                "this build of the program records no video (it was built without "
                                "FFmpeg's libraries)");
        return drawing;
    }
    if (const std::string reason = whyNotWritable(options.recordFile, FileKind::PlainOnly, MissingFolders::Refused);
        !reason.empty()) {
        drawing.status = refuse(named + reason);
        return drawing;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    app = std::make_unique<QGuiApplication>(argc, argv);
    std::string error;
    std::unique_ptr<PictureSink> recording = makeRecording(options, error);
    if (recording)
        drawing.frames =
            makePictureDrawing(std::move(recording), options.width, options.height, options.showFrameRate, error);
    if (!drawing.frames) {
        reportError(named + error);
        drawing.status = 1;
    }
    return drawing;
}

// What a headless run draws with, readied once its trace is checked: the toolkit, which the caller keeps until
// the run has ended (Qt's offscreen platform where pictures are drawn: they need fonts and images but no
// display), and with --frames the folder, cleared of an earlier run's frames, and the drawing that writes them.
HeadlessDrawing prepareHeadlessDrawing(const Options& options, std::unique_ptr<QCoreApplication>& app, int& argc,
                                       char** argv)
{
    HeadlessDrawing drawing;
    if (!options.recordFile.empty())
        return prepareRecording(options, app, argc, argv);
    if (options.framesDir.empty()) {
        app = std::make_unique<QCoreApplication>(argc, argv);
        return drawing;
    }
    const std::string keep = options.traceFile == "-" ? "" : options.traceFile;
    if (const std::string reason = prepareFramesFolder(options.framesDir, keep); !reason.empty()) {
        drawing.status = refuse("cannot write frames to " + quotedText(options.framesDir) + ": " + reason);
        return drawing;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    app = std::make_unique<QGuiApplication>(argc, argv);
    std::string error;
    drawing.frames = makeFrameWriter(options.framesDir, options.width, options.height, options.showFrameRate, error);
    if (!drawing.frames) {
        reportError("cannot write frames to " + quotedText(options.framesDir) + ": " + error);
        drawing.status = 1;
    }
    return drawing;
}

// Turns back to back with no display; with --frames every picture is written as a PNG file.
int runHeadlessMode(const Options& options, int argc, char** argv)
{
    provideRuntimeFolder();
    StoreRouteSource routeSource(std::make_unique<IniSettingsStore>(options.settingsFile), options);
    std::unique_ptr<QCoreApplication> app;
    return runHeadlessEntry(options, routeSource,
                            [&](const Options& run) { return prepareHeadlessDrawing(run, app, argc, argv); });
}

// The drawing modes end at once on SIGTERM, as the daemon expects, and on SIGINT as any program does; a signal
// that came before this point ends them now.
bool endDrawingModesOnSignals()
{
    std::signal(SIGTERM, endAtOnce);
    std::signal(SIGINT, SIG_DFL);
    if (stopSignal() == SIGINT)
        std::raise(SIGINT);
    return stopSignal() == 0;
}

// What a drawing mode's event loop returned, once the trace has taken its last records.
int finishDrawing(int status, TraceWriter& trace)
{
    if (!trace.close() && status == 0) {
        reportError(trace.failure());
        return 1;
    }
    return status;
}

// What every drawing mode does before its toolkit starts: a runtime folder for the toolkit, the trace checked,
// signals that end the program at once, and a display to draw on. None to go on, else the status to end with.
std::optional<int> startDrawingMode(const Options& options, TraceWriter& trace)
{
    provideRuntimeFolder();
    if (const int status = openTrace(options, trace); status != 0)
        return status;
    if (!endDrawingModesOnSignals())
        return 0;
    // The saver's windows are painted from an image and need no OpenGL. Qt's Wayland platform would otherwise
    // start EGL, and with it the graphics driver, only to ask whether it may draw its own title bar (the
    // compositor draws one where it can); the driver, unloaded again at exit, is then all cost.
    qputenv("QT_WAYLAND_DISABLE_WINDOWDECORATION", "1");
    // The screen never waits for the trace's reader.
    trace.setWaiting(TraceWaiting::Never);
    std::string error;
    const bool intoX11Window = options.mode == Mode::Embedded || options.mode == Mode::Root;
    if (!(intoX11Window ? canOpenX11Display(error) : canOpenDisplay(error))) {
        reportError(error);
        return 1;
    }
    return std::nullopt;
}

// --config: the settings dialog.
int runConfigMode(const Options& options, int argc, char** argv)
{
    TraceWriter trace;
    if (const std::optional<int> status = startDrawingMode(options, trace))
        return *status;
    holdToolkitMessages(true);
    QApplication app(argc, argv);
    holdToolkitMessages(false);
    runConfigureDialog(options.settingsFile);
    return 0;
}

// --window-id and --root: the saver in another program's X11 window, also under Wayland (XScreenSaver's, a
// locker's or the root window), until that window goes or a signal ends it.
int runX11WindowMode(const Options& options, int argc, char** argv)
{
    TraceWriter trace;
    if (const std::optional<int> status = startDrawingMode(options, trace))
        return *status;
    startNoSessionBus();
    uint32_t windowId = options.windowId;
    std::string error;
    if (options.mode == Mode::Root && !namedRootTarget(windowId, error))
        return refuse(error);
    qputenv("QT_QPA_PLATFORM", "xcb");
    holdToolkitMessages(true);
    QGuiApplication app(argc, argv);
    holdToolkitMessages(false);
    const X11Target target = options.mode == Mode::Embedded ? X11Target::WholeWindow
        : windowId != 0                                     ? X11Target::DaemonWindow
                                                            : X11Target::MonitorsOfRoot;
    if (windowId == 0 && (windowId = rootWindowOfDisplay()) == 0) {
        reportError("cannot find the root window of the display");
        return 1;
    }
    return finishDrawing(runInX11Window(options, trace.isOpen() ? &trace : nullptr, windowId, target), trace);
}

// The saver full screen on every monitor until input ends it; its windows are gone on return.
int runFullScreen(const Options& options, TraceWriter& trace)
{
    FullScreenSaver saver(options, trace.isOpen() ? &trace : nullptr);
    return saver.show() ? QGuiApplication::exec() : 1;
}

// The saver in an ordinary window until Esc or the window's close; the window is gone on return.
int runWindow(const Options& options, TraceWriter& trace)
{
    StoreRouteSource routeSource(std::make_unique<IniSettingsStore>(options.settingsFile), options);
    Saver saver({&routeSource, trace.isOpen() ? &trace : nullptr, options.showFrameRate});
    InputRule rule;
    SaverWindow window(saver, SaverWindow::Closing::OnEscape, rule);
    window.resize(1024, 768);
    window.show();
    return QGuiApplication::exec();
}

// Present only in a build with LeakSanitizer.
extern "C" [[gnu::weak]] void __lsan_do_leak_check();

// Ends the program once its windows are gone and its trace is closed. Qt's Wayland platform can hang for good
// while it is taken down: one of its event threads may wait for a read of the compositor's events that the main
// thread prepared just before the event loop ended, which nothing then finishes. On Wayland the program ends here
// instead, with nothing of its own left to do, and the system closes the connection.
int leaveToolkit(int status)
{
    if (QGuiApplication::platformName() != QLatin1String("wayland"))
        return status;
    std::fflush(nullptr);
    if (__lsan_do_leak_check)
        __lsan_do_leak_check();
    std::_Exit(status);
}

// The program's first code, before main and the program's static objects: from here on a signal ends the run
// as it should, with its summary.
[[gnu::constructor(101)]] void takeSignalsFirst()
{
    takeOverSignals(requestStop);
}

// Each turn makes its scene buffers afresh. Left to itself the allocator maps such a buffer and unmaps it when
// freed, so that every turn faults its pages in again; up to this size it keeps them instead.
void keepTurnBuffers()
{
    constexpr int kKeptBytes = 8 << 20;
    mallopt(M_MMAP_THRESHOLD, kKeptBytes);
    mallopt(M_TRIM_THRESHOLD, 2 * kKeptBytes);
}

// --window and --fullscreen: the saver in the program's own windows.
int runOwnWindowMode(const Options& options, int argc, char** argv)
{
    TraceWriter trace;
    if (const std::optional<int> status = startDrawingMode(options, trace))
        return *status;
    startNoSessionBus();
    holdToolkitMessages(true);
    QGuiApplication app(argc, argv);
    holdToolkitMessages(false);
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Vellomar"));
    if (const QScreen* screen = QGuiApplication::primaryScreen(); screen && screen->depth() < kLeastScreenDepth) {
        reportError("the screen has " + std::to_string(screen->depth()) + "-bit colour, and the saver draws on " +
                    std::to_string(kLeastScreenDepth) + "-bit colour or more");
        return 1;
    }
    const int status = options.mode == Mode::Fullscreen ? runFullScreen(options, trace) : runWindow(options, trace);
    return leaveToolkit(finishDrawing(status, trace));
}

} // namespace

int main(int argc, char** argv)
{
    guardStandardStreams();
    keepTurnBuffers();
    Options options;
    std::string error;
    if (!parseCommandLine(std::vector<std::string>(argv + 1, argv + argc), options, error))
        return refuse(error);
    switch (options.mode) {
    case Mode::Help:
    case Mode::Version:
        return printHelpOrVersion(options.mode);
    case Mode::Headless:
        return runHeadlessMode(options, argc, argv);
    case Mode::Config:
        return runConfigMode(options, argc, argv);
    case Mode::Embedded:
    case Mode::Root:
        return runX11WindowMode(options, argc, argv);
    case Mode::Window:
    case Mode::Fullscreen:
        return runOwnWindowMode(options, argc, argv);
    }
    return 0;
}
