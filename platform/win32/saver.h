// The saver session hosted on Win32, one for each wall, each wall in a window of its own (platform/win32/
// saverwindow.h): Win32 timers of that window, a GDI screen shown with BitBlt, a full repaint through the
// background erase. And what the windows, their walls and their hosts share while the saver runs.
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

// One wall's session, hosted in the wall's own window: Win32 timers of that window, named by the wall's slot, a
// GDI screen shown with BitBlt, a full repaint through the background erase.
class WallHost final : public SessionHost {
public:
    WallHost(SaverState& saver, Rect wallArea, int32_t wallSlot, int32_t number, const Art& art);

    // Where the wall's window is: a monitor's rectangle (virtual-screen coordinates), or a preview's host's
    // client area.
    Rect area;
    const int32_t slot;
    // The wall's window, from its WM_CREATE until it is destroyed.
    HWND window = nullptr;
    // The window's scale: device pixels per pixel of a 96-DPI screen, the pixels the session works in.
    double pixelRatio = 1.0;
    StoreRouteSource routeSource;
    Session session;

    // Called from the window's WM_CREATE: the session starts at the window's scale, on the area's size in
    // 96-DPI pixels. False when its first route could not be made (it has said why).
    bool startSession();
    // Called once the area or the scale (WM_DPICHANGED) changed: the route starts again on the new size.
    void resizeSession(double newPixelRatio);
    // Copies the part of the screen that r covers (the session's client coordinates) to the same device pixels
    // of a device context of the window. Every screen of the session is one that makeScreen made: a GdiSurface.
    void showOn(HDC dc, const Rect& r) const;

private:
    int32_t clientLength(int32_t devicePixels) const;
    std::unique_ptr<Surface> makeScreen(Rect client, double pixelRatio) override;
    void startTimer(SessionTimer which, int32_t milliseconds) override;
    void stopTimer(SessionTimer which) override;
    void show(const std::vector<Rect>& areas) override;
    void repaintAll() override;
    void end(int endStatus) override;

    SaverState& saver_;
};

// The saver's walls, each in its window: one filling a preview's host window, one on each monitor full screen.
struct SaverState {
    SaverWindowKind kind = SaverWindowKind::FullScreen;
    HINSTANCE instance = nullptr;
    // The preview's host window; none full screen.
    HWND host = nullptr;
    Art art;
    std::vector<std::unique_ptr<WallHost>> walls;
    // The monitors last looked at, and the refusals last said, so that a change is noticed and said once.
    std::vector<Rect> monitorsSeen;
    RefusalsSaid refusals;
    InputRule rule;
    int status = 0;
    // Whether the reason the saver could not start, or ended, has been said.
    bool saidWhy = false;

    // The running wall shown in the window; null for any other window, and for a wall that is ending.
    WallHost* wallOf(HWND window) const
    {
        for (const auto& wall : walls)
            if (wall->window == window)
                return wall.get();
        return nullptr;
    }
};

// The saver that runs, from the start of runSaverWindow to its end.
extern SaverState* running;

// A rectangle of the program's own as Windows'.
RECT windowsRect(const Rect& r);

// The window's scale: its monitor's DPI over 96 (the system's before Windows 10).
double pixelRatioOf(HWND window);
