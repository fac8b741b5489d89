// A console program that runs the command line after its own name in its console, with its standard handles,
// and ends with that program's status: what a command prompt does. A program of the windows subsystem started
// this way is on the console, so that the console's Ctrl+C reaches it (under Wine, SIGINT sent to its process).
#include <windows.h>

namespace {

// The command line after the first word (the host's own name, quoted or not).
wchar_t* commandAfterOwnName(wchar_t* line)
{
    const bool quoted = *line == L'"';
    ++line;
    while (*line && *line != (quoted ? L'"' : L' '))
        ++line;
    if (*line == L'"')
        ++line;
    while (*line == L' ')
        ++line;
    return line;
}

} // namespace

int wmain()
{
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, commandAfterOwnName(GetCommandLineW()), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                        &startup, &process))
        return 127;
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 1;
    GetExitCodeProcess(process.hProcess, &status);
    return static_cast<int>(status);
}
