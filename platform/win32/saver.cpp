#include "platform/win32/saver.h"

#include "platform/win32/gdisurface.h"
#include "platform/win32/wallplan.h"

SaverState* running = nullptr;

namespace {

Rect offsetRect(const Rect& r, int32_t dx, int32_t dy)
{
    return {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

} // namespace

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

Rect WallHost::clientArea() const
{
    return offsetRect(area, -saver_.origin.x, -saver_.origin.y);
}

void WallHost::showOn(HDC dc, const Rect& r) const
{
    const Rect client = clientArea();
    if (const auto* screen = static_cast<const GdiSurface*>(session.screen()))
        BitBlt(dc, client.left + r.left, client.top + r.top, r.right - r.left, r.bottom - r.top, screen->dc(), r.left,
               r.top, SRCCOPY);
}

std::unique_ptr<Surface> WallHost::makeScreen(Rect client, double)
{
    auto made = std::make_unique<GdiSurface>(client);
    return made->valid() ? std::move(made) : nullptr;
}

void WallHost::startTimer(SessionTimer which, int32_t milliseconds)
{
    SetTimer(saver_.window, wallTimerId(slot, which), static_cast<UINT>(milliseconds), nullptr);
}

void WallHost::stopTimer(SessionTimer which)
{
    KillTimer(saver_.window, wallTimerId(slot, which));
}

void WallHost::show(const std::vector<Rect>& areas)
{
    HDC dc = GetDC(saver_.window);
    for (const Rect& r : areas)
        showOn(dc, r);
    ReleaseDC(saver_.window, dc);
}

// The wall's part of the window is painted anew through WM_ERASEBKGND, as a restart has always done.
void WallHost::repaintAll()
{
    const RECT part = windowsRect(clientArea());
    InvalidateRect(saver_.window, &part, TRUE);
}

void WallHost::end(int endStatus)
{
    saver_.status = endStatus;
    PostMessageW(saver_.window, WM_CLOSE, 0, 0);
}
