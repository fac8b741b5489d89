#include "platform/win32/saver.h"

#include "platform/win32/gdisurface.h"
#include "platform/win32/wallplan.h"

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
        BitBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, screen->dc(), r.left, r.top, SRCCOPY);
}

std::unique_ptr<Surface> WallHost::makeScreen(Rect client, double)
{
    auto made = std::make_unique<GdiSurface>(client);
    return made->valid() ? std::move(made) : nullptr;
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
