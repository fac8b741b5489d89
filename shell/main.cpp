// The program's entry: the command line picks the mode.
#include "settings/dialog.h"
#include "shell/cmdline.h"
#include "shell/display.h"
#include "shell/frames.h"
#include "shell/headless.h"
#include "shell/routesource.h"
#include "shell/saver.h"
#include "shell/saverwindow.h"
#include "shell/trace.h"
#include "shell/x11window.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <csignal>
#include <cstdio>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The daemon ends a saver with SIGTERM: it ends at once. Every trace line is already written.
void endAtOnce(int)
{
    // _exit may be called from a signal handler; exit may not, since it runs destructors and exit
    // handlers that the interrupted code could be in the middle of.
    _exit(0);
}

// The toolkit wants a private runtime folder; where the session gives none, one is made as it would be,
// without the warning it prints about it.
void provideRuntimeFolder()
{
    if (std::getenv("XDG_RUNTIME_DIR"))
        return;
    const std::string folder = "/tmp/runtime-" + std::to_string(getuid());
    // The result is ignored because the folder may be left from an earlier run; the checks below
    // decide whether it is used.
    mkdir(folder.c_str(), 0700);
    struct stat info {};
    // The folder must belong to this user and give group and others no rights: mode 0700 passes,
    // while 0755 leaves 0055 after the mask and is turned down. The variable then stays unset.
    if (stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == getuid() &&
        (info.st_mode & 0077) == 0)
        setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
}

// Status 2 marks a command line or a target that cannot be used, while a missing display ends with
// 1.
int refuse(const std::string& message)
{
    std::fprintf(stderr, "vellomar: %s\n", message.c_str());
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    std::string error;
    if (!parseCommandLine(std::vector<std::string>(argv + 1, argv + argc), options, error))
        return refuse(error);
    // Help and version are answered before the trace is opened, so asking for them never empties
    // an existing trace file.
    if (options.mode == Mode::Help) {
        std::fputs(usageText().c_str(), stdout);
        return 0;
    }
    if (options.mode == Mode::Version) {
        std::puts("vellomar " VELLOMAR_VERSION);
        return 0;
    }
    std::signal(SIGTERM, endAtOnce);
    // Has to come before any of the application objects below, since Qt looks for the folder when
    // it starts.
    provideRuntimeFolder();
    // The route source and the trace are declared ahead of every saver and run below, which keep
    // only pointers or references to them, and so outlive them.
    StoreRouteSource routeSource(options.settingsFile, options.seed);
    TraceWriter trace;
    if (!options.traceFile.empty() && !trace.open(options.traceFile, error))
        return refuse("cannot write the trace to '" + options.traceFile + "': " + error);

    if (options.mode == Mode::Headless) {
        // Pictures need fonts and images but no display: Qt's offscreen platform.
        std::unique_ptr<QCoreApplication> app;
        // Declared after app so that it is destroyed first, while the application object still
        // exists.
        std::unique_ptr<FrameDrawing> frames;
        if (options.framesDir.empty()) {
            app = std::make_unique<QCoreApplication>(argc, argv);
        } else {
            // Qt reads the platform name when the application object is constructed, so setting it
            // later would have no effect.
            qputenv("QT_QPA_PLATFORM", "offscreen");
            app = std::make_unique<QGuiApplication>(argc, argv);
            frames = makeFrameWriter(options.framesDir, options.width, options.height, error);
            if (!frames)
                return refuse("cannot write frames to '" + options.framesDir + "': " + error);
        }
        RunSummary summary;
        const int status = runHeadless(options, routeSource, trace, frames.get(), summary);
        if (status == 0)
            std::printf("%s\n", summaryLine(summary).c_str());
        return status;
    }
    if (!canOpenDisplay(error)) {
        std::fprintf(stderr, "vellomar: %s\n", error.c_str());
        return 1;
    }
    if (options.mode == Mode::Config) {
        QApplication app(argc, argv);
        World world;
        runConfigureDialog(options.settingsFile, world.customColours);
        return 0;
    }
    if (options.mode == Mode::Embedded || options.mode == Mode::Root) {
        // Embedded mode takes the window from the command line; root mode has rootTargetWindow
        // fill it in.
        uint32_t windowId = options.windowId;
        if (options.mode == Mode::Root && !rootTargetWindow(windowId, error))
            return refuse(error);
        // Another program's window is an X11 window, also under Wayland.
        qputenv("QT_QPA_PLATFORM", "xcb");
        QGuiApplication app(argc, argv);
        Saver saver({&routeSource, trace.isOpen() ? &trace : nullptr});
        return runInX11Window(saver, windowId);
    }
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Vellomar"));
    // The saver gets a null trace when none was asked for, and tests the pointer before each use.
    // The window is declared after the saver it refers to, so it is destroyed first.
    Saver saver({&routeSource, trace.isOpen() ? &trace : nullptr});
    const bool fullscreen = options.mode == Mode::Fullscreen;
    SaverWindow window(saver, fullscreen ? SaverWindow::Closing::OnAnyInput : SaverWindow::Closing::OnEscape);
    if (fullscreen) {
        window.showCoveringAllScreens();
    } else {
        window.resize(1024, 768);
        window.show();
    }
    return app.exec();
}
