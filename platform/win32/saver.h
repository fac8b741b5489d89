// The saver session hosted on Win32, one for each wall, all in the one saver window (platform/win32/saverwindow.h):
// Win32 timers of the wall's own slot (platform/win32/wallplan.h), a GDI screen shown with BitBlt at the wall's
// place, a full repaint of its part through the background erase. And what the window, its walls and their hosts
// share while the saver runs.
#pragma once

#include "platform/win32/settingsstore.h"
#include "platform/win32/saverwindow.h"
#include "runner/inputrule.h"
#include "runner/monitors.h"
#include "runner/session.h"

#include <windows.h>

#include <cstdint>
#include <memory>
#include <vector>

struct SaverState;

// One wall's session, hosted in a part of the saver window: Win32 timers of its own slot, a GDI screen shown
// with BitBlt at the wall's place, a full repaint of its part through the background erase.
class WallHost final : public SessionHost {
public:
    WallHost(SaverState& saver, Rect wallArea, int32_t wallSlot, int32_t number, const Art& art);

    // Where the wall is, in the coordinates its monitors are given in.
    Rect area;
    const int32_t slot;
    StoreRouteSource routeSource;
    Session session;

    // The wall's part of the window, in client coordinates.
    Rect clientArea() const;
    // Copies part of the screen (screen pixels) to a device context of the window. Every screen of the session
    // is one that makeScreen made: a GdiSurface.
    void showOn(HDC dc, const Rect& r) const;

private:
    std::unique_ptr<Surface> makeScreen(Rect client, double) override;
    void startTimer(SessionTimer which, int32_t milliseconds) override;
    void stopTimer(SessionTimer which) override;
    void show(const std::vector<Rect>& areas) override;
    void repaintAll() override;
    void end(int endStatus) override;

    SaverState& saver_;
};

// The saver window and its walls: one over the whole of a preview's window, one on each monitor full screen.
struct SaverState {
    SaverWindowKind kind = SaverWindowKind::FullScreen;
    HWND window = nullptr;
    // Where the window's client area starts, in the walls' coordinates (the virtual screen's, full screen).
    Point origin;
    Art art;
    std::vector<std::unique_ptr<WallHost>> walls;
    // The monitors last looked at, and the refusals last said, so that a change is noticed and said once.
    std::vector<Rect> monitorsSeen;
    RefusalsSaid refusals;
    InputRule rule;
    int status = 0;
    // Whether the reason the saver could not start has been said.
    bool saidWhy = false;

    WallHost* wallInSlot(int32_t slot) const
    {
        for (const auto& wall : walls)
            if (wall->slot == slot)
                return wall.get();
        return nullptr;
    }
};

// The saver that runs, from the start of runSaverWindow to its end.
extern SaverState* running;

// A rectangle of the program's own as Windows'.
RECT windowsRect(const Rect& r);
