// The preview: the saver's window made inside a given window, drawing the wall and the climbers there. The host
// window is this test's own, so that the pixels can be read back (Wine shows nothing one process draws into
// another's window).
#include "platform/win32/gdisurface.h"
#include "platform/win32/saverwindow.h"

#include <gtest/gtest.h>

namespace {

struct Seen {
    int32_t rock = 0;
    int32_t torso = 0;
    int32_t childWidth = 0;
};
Seen seen;

// Copies what the host window shows and counts its pixels: grey rock (or the light grey of a missing tile) and
// the default yellow torso.
void look(HWND host)
{
    RECT area = {};
    GetClientRect(host, &area);
    GdiSurface copy({0, 0, area.right, area.bottom});
    HDC dc = GetDC(host);
    BitBlt(copy.dc(), 0, 0, area.right, area.bottom, dc, 0, 0, SRCCOPY);
    ReleaseDC(host, dc);
    for (int32_t y = 0; y < area.bottom; ++y)
        for (int32_t x = 0; x < area.right; ++x) {
            const uint32_t p = copy.pixel({x, y});
            const int r = p >> 16, g = (p >> 8) & 0xFF, b = p & 0xFF;
            seen.rock += std::abs(r - g) < 24 && std::abs(g - b) < 24 && r > 50 && r < 230;
            seen.torso += p == 0xFFFF00;
        }
    if (HWND child = FindWindowExW(host, nullptr, L"WindowsScreenSaverClass", nullptr)) {
        RECT inner = {};
        GetClientRect(child, &inner);
        seen.childWidth = inner.right;
    }
}

LRESULT CALLBACK hostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_TIMER) {
        KillTimer(window, 1);
        look(window);
        DestroyWindow(window);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// The host window's size, and how many pixels of torso its miniature shows at least and at most: the climber as
// on a screen at least 640 by 480, reduced (at full size the torso alone would cover more).
struct PaneCase {
    int32_t width, height;
    int32_t leastTorso, mostTorso;
};
class Preview : public testing::TestWithParam<PaneCase> {};

TEST_P(Preview, DrawsTheWallAndTheClimbersIntoTheGivenWindowAndEndsWithIt)
{
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = hostProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    windowClass.lpszClassName = L"PreviewTestHost";
    RegisterClassW(&windowClass);
    const auto [width, height, leastTorso, mostTorso] = GetParam();
    seen = {};
    HWND host = CreateWindowExW(0, windowClass.lpszClassName, L"host", WS_POPUP | WS_VISIBLE, 0, 0, width, height,
                                nullptr, nullptr, windowClass.hInstance, nullptr);
    ASSERT_TRUE(host);
    // Three turns, then the host closes, which ends the preview.
    SetTimer(host, 1, 3000, nullptr);
    EXPECT_EQ(runSaverWindow(windowClass.hInstance, SaverWindowKind::Preview, host), 0);
    EXPECT_FALSE(IsWindow(host));
    EXPECT_EQ(seen.childWidth, width);
    EXPECT_GT(seen.rock, width * height / 2);
    EXPECT_GE(seen.torso, leastTorso);
    EXPECT_LT(seen.torso, mostTorso);
}

// Windows' own preview pane, a larger one, and a narrow, tall one whose miniature is held to a screen 16384
// high (27 times the pane), where no pixel keeps the torso's pure colour.
INSTANTIATE_TEST_SUITE_P(Panes, Preview,
                         testing::Values(PaneCase{152, 112, 5, 400}, PaneCase{320, 240, 5, 1500},
                                         PaneCase{20, 600, 0, 100}));

} // namespace
