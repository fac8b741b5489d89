#include "platform/win32/saver.h"

#include "platform/win32/gdisurface.h"
#include "platform/win32/wallplan.h"

#include <cmath>

SaverState* running = nullptr;

RECT windowsRect(const Rect& r)
{
    return {r.left, r.top, r.right, r.bottom};
}

WallHost::WallHost(SaverState& saver, Rect wallArea, int32_t wallSlot, int32_t number, const Art& art)
    : area(wallArea), slot(wallSlot), routeSource(std::make_unique<RegistrySettingsStore>(), Options(), number),
      // A preview pane is small: it shows the climb as on a screen, reduced.
      session(*this, {&routeSource, nullptr, false, saver.kind == SaverWindowKind::Preview}, art), saver_(saver)
{
}

void WallHost::showOn(HDC dc, const Rect& r) const
{
    if (const auto* screen = static_cast<const GdiSurface*>(session.screen()))
        screen->showOn(dc, r);
}

std::unique_ptr<Surface> WallHost::makeScreen(Rect client, double pixelRatio)
{
    auto made = std::make_unique<GdiSurface>(client, pixelRatio);
    return made->valid() ? std::move(made) : nullptr;
}

double pixelRatioOf(HWND window)
{
    // GetDpiForWindow comes with Windows 10 (1607); before it, one DPI holds for the whole system.
    using DpiForWindow = UINT(WINAPI*)(HWND);
    static const auto dpiForWindow = reinterpret_cast<DpiForWindow>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
    UINT dpi = dpiForWindow ? dpiForWindow(window) : 0;
    if (dpi == 0) {
        HDC screen = GetDC(nullptr);
        dpi = static_cast<UINT>(GetDeviceCaps(screen, LOGPIXELSX));
        ReleaseDC(nullptr, screen);
    }
    return dpi > 0 ? dpi / 96.0 : 1.0;
}

// The area's size in 96-DPI pixels, to the nearest, as the toolkit on Linux gives a screen's.
int32_t WallHost::clientLength(int32_t devicePixels) const
{
    return static_cast<int32_t>(std::lround(devicePixels / pixelRatio));
}

bool WallHost::startSession()
{
    pixelRatio = pixelRatioOf(window);
    return session.create(clientLength(area.right - area.left), clientLength(area.bottom - area.top), pixelRatio);
}

void WallHost::resizeSession(double newPixelRatio)
{
    pixelRatio = newPixelRatio;
    session.resize(clientLength(area.right - area.left), clientLength(area.bottom - area.top), pixelRatio);
}

void WallHost::startTimer(SessionTimer which, int32_t milliseconds)
{
    SetTimer(window, wallTimerId(slot, which), static_cast<UINT>(milliseconds), nullptr);
}

void WallHost::stopTimer(SessionTimer which)
{
    KillTimer(window, wallTimerId(slot, which));
}

void WallHost::show(const std::vector<Rect>& areas)
{
    HDC dc = GetDC(window);
    for (const Rect& r : areas)
        showOn(dc, r);
    ReleaseDC(window, dc);
}

// The window is painted anew through WM_ERASEBKGND, as a restart has always done.
void WallHost::repaintAll()
{
    InvalidateRect(window, nullptr, TRUE);
}

void WallHost::end(int endStatus)
{
    saver_.status = endStatus;
    PostMessageW(window, WM_CLOSE, 0, 0);
}
