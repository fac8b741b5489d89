// The Windows front end's entry: the framework's share (the mode from the command line, the saver window, the
// configuration dialog) and the headless runner, as on Linux.
//
// What this front end implements, on Win32 and GDI:
//   [x] runner/fileops.h on the C runtime (platform/win32/fileops.cpp): files, standard streams, the console's
//       Ctrl+C and Ctrl+Break, processor time
//   [x] the session host (platform/win32/saver.cpp): Win32 timers, a GDI screen shown with BitBlt, a full
//       repaint through WM_ERASEBKGND; ScreenSaverProc and DefScreenSaverProc; full screen, a wall on each
//       monitor in a window of its own, following monitors plugged and unplugged
//   [x] each monitor's DPI: a wall in the pixels of a 96-DPI screen, drawn at its window's scale
//       (GetDpiForWindow, WM_DPICHANGED)
//   [x] the surface (platform/win32/gdisurface.h): GDI over a DIB section, at any pixel ratio
//   [x] the art (platform/win32/art.cpp) from the module's bitmap resources, listed from the art catalogue
//   [x] the route source (runner/settingsstore.h) over the registry (platform/win32/settingsstore.h)
//   [x] /s full screen, /p HWND a preview, /c or no argument dialog 2003 (platform/win32/dialog.h)
//   [x] --headless with --trace, --seed, --size, --holdspacing, --turns and --geometry, run and ended by the
//       runner as on Linux (runner/headlessrun.h)
// What it refuses: the Linux modes and --settings, --frames and --fps (status 2, one line); /p with no window
// (status 1). There is no password prompt, and /a does nothing.
#include "platform/win32/dialog.h"
#include "platform/win32/entry.h"
#include "platform/win32/settingsstore.h"
#include "platform/win32/resource.h"
#include "platform/win32/saver.h"
#include "runner/cmdline.h"
#include "runner/fileops.h"
#include "runner/headless.h"
#include "runner/headlessrun.h"
#include "runner/message.h"

#include <windows.h>

#include <cstdio>
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>
#include <string>
#include <vector>

namespace {

std::string utf8Of(const wchar_t* text)
{
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (bytes <= 1)
        return {};
    std::string out(static_cast<size_t>(bytes - 1), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), bytes, nullptr, nullptr);
    return out;
}

// The arguments after the program name, as UTF-8.
std::vector<std::string> commandArguments()
{
    int count = 0;
    wchar_t** words = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> args;
    for (int i = 1; words && i < count; ++i)
        args.push_back(utf8Of(words[i]));
    LocalFree(words);
    return args;
}

// The stream and the descriptor the runner writes to (1 or 2) on the console. The reopened stream may take
// another descriptor, since the C runtime holds 0 to 2 for a program started without them.
void openConsoleOutput(FILE* stream, int fd)
{
    if (std::freopen("CONOUT$", "w", stream) && _fileno(stream) != fd)
        _dup2(_fileno(stream), fd);
}

// What the console the program was started from serves: its messages alone, or also its Ctrl+C.
enum class ConsoleUse { Messages, MessagesAndInterrupt };

// A program of the windows subsystem has no console. When started from one, its messages go there where it has
// no other standard output or error; a headless run joins it anyway, since the console sends its Ctrl+C only to
// the programs attached to it.
void useParentConsole(ConsoleUse use = ConsoleUse::Messages)
{
    const bool hasOutput = GetStdHandle(STD_OUTPUT_HANDLE), hasError = GetStdHandle(STD_ERROR_HANDLE);
    if (use == ConsoleUse::Messages && hasOutput && hasError)
        return;
    if (!AttachConsole(ATTACH_PARENT_PROCESS))
        return;
    if (!hasOutput)
        openConsoleOutput(stdout, kStandardOutput);
    if (!hasError)
        openConsoleOutput(stderr, kStandardError);
}

// The long options: the headless runner with its trace, --help and --version.
int runOptions(const std::vector<std::string>& args)
{
    useParentConsole(ConsoleUse::MessagesAndInterrupt);
    takeOverSignals(requestStop);
    Options options;
    std::string error;
    if (!parseCommandLine(args, options, error, Platform::Windows))
        return refuse(error);
    if (options.mode == Mode::Help || options.mode == Mode::Version)
        return printHelpOrVersion(options.mode, Platform::Windows);
    if (options.mode != Mode::Headless)
        return refuse("the long options run the saver headless: give --headless (see --help)");
    // The trace's lines end in a line feed alone, as on every platform, also on standard output.
    if (options.traceFile == "-")
        _setmode(kStandardOutput, _O_BINARY);
    StoreRouteSource routeSource(std::make_unique<RegistrySettingsStore>(), options);
    return runHeadlessEntry(options, routeSource);
}

// The dialog procedure as the dialog manager calls it.
INT_PTR CALLBACK configureDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    return ScreenSaverConfigureDialog(dialog, message, wParam, lParam);
}

// Configuration: the dialog, modal to the given owner window when it names one.
int runConfigure(HINSTANCE instance, uintptr_t ownerNumber)
{
    HWND owner = reinterpret_cast<HWND>(ownerNumber);
    if (owner && !IsWindow(owner))
        owner = nullptr;
    if (!RegisterDialogClasses(instance))
        return 1;
    return DialogBoxParamW(instance, MAKEINTRESOURCEW(IDD_VELLOMAR_CONFIGURE), owner, configureDialog, 0) < 0 ? 1 : 0;
}

// What the saver has to say (a monitor that stays black, why it could not start) goes to the console it was
// started from, if any.
int runSaver(HINSTANCE instance, SaverWindowKind kind, HWND parent)
{
    useParentConsole();
    return runSaverWindow(instance, kind, parent);
}

} // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    const std::vector<std::string> args = commandArguments();
    const SaverCommand command = parseSaverCommand(args);
    switch (command.mode) {
    case SaverMode::Options:
        return runOptions(args);
    case SaverMode::FullScreen:
        return runSaver(instance, SaverWindowKind::FullScreen, nullptr);
    case SaverMode::Preview: {
        // A preview needs a window to live in; a number that names none ends the saver at once.
        HWND parent = reinterpret_cast<HWND>(command.window);
        if (!IsWindow(parent)) {
            useParentConsole();
            reportError("/p names no window");
            return 1;
        }
        return runSaver(instance, SaverWindowKind::Preview, parent);
    }
    case SaverMode::BadPreview:
        useParentConsole();
        return refuse("/p needs the number of the window to draw in");
    case SaverMode::Configure:
        return runConfigure(instance, command.window);
    case SaverMode::Ignore:
        return 0;
    }
    return 0;
}
