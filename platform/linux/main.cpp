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
//   [x] --headless, with --frames written as PNG files (platform/linux/frames.h)
// What it refuses, with one line: --window-id and --root where there is no X display; a screen of fewer than 16
// bits per pixel; full screen that the window system does not grant. There is no password prompt: a locker
// (XScreenSaver, xsecurelock) asks for it.
#include "platform/linux/dialog.h"
#include "platform/linux/display.h"
#include "platform/linux/frames.h"
#include "platform/linux/fullscreen.h"
#include "platform/linux/settingsstore.h"
#include "platform/linux/saver.h"
#include "platform/linux/saverwindow.h"
#include "platform/linux/x11window.h"
#include "runner/cmdline.h"
#include "runner/fileops.h"
#include "runner/headless.h"
#include "runner/message.h"
#include "runner/trace.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <memory>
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

int refuse(const std::string& message)
{
    reportError(message);
    return 2;
}

std::string traceName(const Options& options)
{
    return options.traceFile == "-" ? "standard output" : quotedText(options.traceFile);
}

// A path's parts, with "." and empty parts dropped: "./a//b/" and "a/b" are the same path.
std::vector<std::string> pathParts(const std::string& path)
{
    std::vector<std::string> parts{path.rfind('/', 0) == 0 ? "/" : "."};
    for (size_t from = 0; from <= path.size();) {
        const size_t slash = std::min(path.find('/', from), path.size());
        const std::string part = path.substr(from, slash - from);
        if (!part.empty() && part != ".")
            parts.push_back(part);
        from = slash + 1;
    }
    return parts;
}

// The frames folder, or a folder the frames would be made in, cannot also be the trace file.
bool traceInTheFramesWay(const Options& options)
{
    if (options.framesDir.empty() || options.traceFile.empty() || options.traceFile == "-")
        return false;
    const std::vector<std::string> trace = pathParts(options.traceFile), frames = pathParts(options.framesDir);
    return trace.size() <= frames.size() && std::equal(trace.begin(), trace.end(), frames.begin());
}

// The end of a headless run: the trace closed, the summary on standard output (standard error when the trace
// is standard output), and the status: 128 plus the signal for a run cut short.
int finishHeadless(TraceWriter& trace, const RunSummary& summary)
{
    if (!trace.close()) {
        reportError(trace.failure());
        return 1;
    }
    const int out = trace.toStandardOutput() ? STDERR_FILENO : STDOUT_FILENO;
    std::string reason;
    if (!writeLine(out, summaryLine(summary), reason)) {
        reportError(std::string("cannot write the summary to ") +
                    (out == STDOUT_FILENO ? "standard output: " : "standard error: ") + reason);
        return 1;
    }
    return summary.interruptedBy ? 128 + summary.interruptedBy : 0;
}

int runHeadlessMode(const Options& options, RouteSource& routeSource, TraceWriter& trace, int argc, char** argv)
{
    // A slow reader of the trace sets the pace, until a signal asks the run to stop.
    trace.setWaiting(TraceWaiting::UntilWritten, stopRequested);
    // Pictures need fonts and images but no display: Qt's offscreen platform.
    std::unique_ptr<QCoreApplication> app;
    std::unique_ptr<FrameDrawing> frames;
    if (options.framesDir.empty()) {
        app = std::make_unique<QCoreApplication>(argc, argv);
    } else {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QGuiApplication>(argc, argv);
        std::string error;
        frames = makeFrameWriter(options.framesDir, options.width, options.height, options.showFrameRate, error);
        if (!frames) {
            reportError("cannot write frames to " + quotedText(options.framesDir) + ": " + error);
            return 1;
        }
    }
    RunSummary summary;
    const int status = runHeadless(options, routeSource, trace, frames.get(), summary);
    return status != 0 ? status : finishHeadless(trace, summary);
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

// The saver full screen on every monitor until input ends it; its windows are gone on return.
int runFullScreen(const Options& options, TraceWriter& trace)
{
    FullScreenSaver saver(options, trace.isOpen() ? &trace : nullptr);
    return saver.show() ? QGuiApplication::exec() : 1;
}

// The saver in an ordinary window until Esc or the window's close; the window is gone on return.
int runWindow(StoreRouteSource& routeSource, const Options& options, TraceWriter& trace)
{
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

} // namespace

int main(int argc, char** argv)
{
    guardStandardStreams();
    keepTurnBuffers();
    Options options;
    std::string error;
    if (!parseCommandLine(std::vector<std::string>(argv + 1, argv + argc), options, error))
        return refuse(error);
    if (options.mode == Mode::Help) {
        std::fputs(usageText().c_str(), stdout);
        return 0;
    }
    if (options.mode == Mode::Version) {
        std::puts("vellomar " VELLOMAR_VERSION);
        return 0;
    }
    provideRuntimeFolder();
    StoreRouteSource routeSource(std::make_unique<IniSettingsStore>(options.settingsFile), options);
    // Every output path is checked before anything is created: the trace file at its first record, the frames
    // folder here.
    if (traceInTheFramesWay(options))
        return refuse("the trace " + traceName(options) + " cannot be where the frames go, " +
                      quotedText(options.framesDir));
    TraceWriter trace;
    if (!options.traceFile.empty()) {
        const TraceOpening opening = trace.open(options.traceFile, error);
        if (opening == TraceOpening::NoReader) {
            reportError("cannot write the trace to " + traceName(options) + ": " + error);
            return 1;
        }
        if (opening != TraceOpening::Ready)
            return refuse("cannot write the trace to " + traceName(options) + ": " + error);
    }
    if (!options.framesDir.empty()) {
        const std::string keep = options.traceFile == "-" ? "" : options.traceFile;
        if (const std::string reason = prepareFramesFolder(options.framesDir, keep); !reason.empty())
            return refuse("cannot write frames to " + quotedText(options.framesDir) + ": " + reason);
    }
    if (options.mode == Mode::Headless)
        return runHeadlessMode(options, routeSource, trace, argc, argv);

    if (!endDrawingModesOnSignals())
        return 0;
    // The saver's windows are painted from an image and need no OpenGL. Qt's Wayland platform would otherwise
    // start EGL, and with it the graphics driver, only to ask whether it may draw its own title bar (the
    // compositor draws one where it can); the driver, unloaded again at exit, is then all cost.
    qputenv("QT_WAYLAND_DISABLE_WINDOWDECORATION", "1");
    // The screen never waits for the trace's reader.
    trace.setWaiting(TraceWaiting::Never);
    const bool intoX11Window = options.mode == Mode::Embedded || options.mode == Mode::Root;
    if (!(intoX11Window ? canOpenX11Display(error) : canOpenDisplay(error))) {
        reportError(error);
        return 1;
    }
    if (options.mode == Mode::Config) {
        holdToolkitMessages(true);
        QApplication app(argc, argv);
        holdToolkitMessages(false);
        runConfigureDialog(options.settingsFile);
        return 0;
    }
    if (options.mode == Mode::Embedded || options.mode == Mode::Root) {
        uint32_t windowId = options.windowId;
        if (options.mode == Mode::Root && !namedRootTarget(windowId, error))
            return refuse(error);
        // Another program's window is an X11 window, also under Wayland.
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
    holdToolkitMessages(true);
    QGuiApplication app(argc, argv);
    holdToolkitMessages(false);
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Vellomar"));
    if (const QScreen* screen = QGuiApplication::primaryScreen(); screen && screen->depth() < kLeastScreenDepth) {
        reportError("the screen has " + std::to_string(screen->depth()) + "-bit colour, and the saver draws on " +
                    std::to_string(kLeastScreenDepth) + "-bit colour or more");
        return 1;
    }
    const int status =
        options.mode == Mode::Fullscreen ? runFullScreen(options, trace) : runWindow(routeSource, options, trace);
    return leaveToolkit(finishDrawing(status, trace));
}
