// Reads another program's window the way a screen reader would: window_text TITLE [CLASS] finds the top-level
// window whose title starts with TITLE and writes the text of each of its visible controls (of the class CLASS
// only, if given) on standard output in UTF-8, with line ends as "\n" and an empty line after each control. Its
// status is 1 when there is no such window. The setup program's test reads its pages with it.
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

struct Search {
    std::wstring title;
    HWND found = nullptr;
};

std::wstring textOf(HWND window)
{
    // WM_GETTEXT rather than GetWindowText: only the message reaches the text of another process's controls.
    const LRESULT length = SendMessageW(window, WM_GETTEXTLENGTH, 0, 0);
    std::vector<wchar_t> text(static_cast<size_t>(length) + 1);
    SendMessageW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
    return text.data();
}

BOOL CALLBACK findTopLevel(HWND window, LPARAM data)
{
    auto* search = reinterpret_cast<Search*>(data);
    if (IsWindowVisible(window) && textOf(window).starts_with(search->title)) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

void writeUtf8(const std::wstring& text)
{
    std::wstring lines;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n')
            continue;
        lines += text[i] == L'\r' ? L'\n' : text[i];
    }
    lines += L"\n\n";
    const int size =
        WideCharToMultiByte(CP_UTF8, 0, lines.data(), static_cast<int>(lines.size()), nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, lines.data(), static_cast<int>(lines.size()), bytes.data(), size, nullptr, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
}

BOOL CALLBACK writeControl(HWND window, LPARAM data)
{
    const auto* wanted = reinterpret_cast<const std::wstring*>(data);
    wchar_t name[256] = {};
    GetClassNameW(window, name, 256);
    if (IsWindowVisible(window) && (wanted->empty() || *wanted == name))
        writeUtf8(textOf(window));
    return TRUE;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: window_text TITLE [CLASS]\n");
        return 2;
    }
    _setmode(_fileno(stdout), _O_BINARY);
    Search search{argv[1]};
    EnumWindows(findTopLevel, reinterpret_cast<LPARAM>(&search));
    if (!search.found)
        return 1;
    const std::wstring wanted = argc > 2 ? argv[2] : L"";
    EnumChildWindows(search.found, writeControl, reinterpret_cast<LPARAM>(&wanted));
    std::fflush(stdout);
    return 0;
}
