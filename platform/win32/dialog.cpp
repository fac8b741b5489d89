// The configuration dialog: two trackbars and nine colour swatches over the registry's eleven values.
#include "platform/win32/dialog.h"

#include "about.h"
#include "core/settings.h"
#include "platform/win32/settingsstore.h"
#include "platform/win32/resource.h"

#include <commctrl.h>
#include <commdlg.h>
#include <shellapi.h>

#include <string>

namespace {

// A swatch: its control and the colour it carries.
struct Swatch {
    int id;
    BodyColour colour;
};

// The swatches in the order the dialog fills them.
constexpr Swatch kSwatches[9] = {
    {IDV_HEAD, BodyColour::Head},         {IDV_TORSO, BodyColour::Torso},       {IDV_UPPERARM, BodyColour::UpperArm},
    {IDV_LOWERARM, BodyColour::LowerArm}, {IDV_UPPERLEG, BodyColour::UpperLeg}, {IDV_LOWERLEG, BodyColour::LowerLeg},
    {IDV_ROPE, BodyColour::Rope},         {IDV_CHALKBAG, BodyColour::ChalkBag}, {IDV_BOOTS, BodyColour::Boots},
};

void setSlider(HWND dialog, int id, int32_t low, int32_t high, int32_t value)
{
    // The range goes first because a trackbar holds its position within the range it has at that
    // moment. Only the second message asks for a redraw.
    SendDlgItemMessageW(dialog, id, TBM_SETRANGE, FALSE, MAKELPARAM(low, high));
    SendDlgItemMessageW(dialog, id, TBM_SETPOS, TRUE, value);
}

// From here on the controls themselves hold the dialog's values. A swatch keeps its colour as a
// decimal number in its window text, which drawing, choosing and saving all read back through
// swatchColour.
void initialise(HWND dialog)
{
    const StoredSettings shown = dialogSettings(RegistrySettingsStore().read());
    setSlider(dialog, IDV_SIZE, kMinSize, kMaxSize, shown.size);
    setSlider(dialog, IDV_DIFFICULTY, kMinHoldSpacing, kMaxHoldSpacing, shown.holdSpacing);
    for (const Swatch& swatch : kSwatches)
        SetDlgItemInt(dialog, swatch.id, shown.colours[colourIndex(swatch.colour)], FALSE);
}

// The dialog in the middle of its owner's window, or of the work area of the monitor it is on.
void centre(HWND dialog)
{
    RECT around = {};
    HWND owner = GetWindow(dialog, GW_OWNER);
    // A missing or hidden owner, or one whose rectangle cannot be read, gives way to the monitor's
    // work area.
    if (!owner || !IsWindowVisible(owner) || !GetWindowRect(owner, &around)) {
        MONITORINFO monitor = {};
        monitor.cbSize = sizeof monitor;
        GetMonitorInfoW(MonitorFromWindow(dialog, MONITOR_DEFAULTTOPRIMARY), &monitor);
        around = monitor.rcWork;
    }
    RECT own = {};
    GetWindowRect(dialog, &own);
    const LONG width = own.right - own.left, height = own.bottom - own.top;
    // Half of the spare room goes on each side: around from 100 to 1100 with a dialog 400 wide
    // puts its left edge at 100 + 600 / 2 = 400. A dialog larger than the area sticks out evenly.
    SetWindowPos(dialog, nullptr, around.left + (around.right - around.left - width) / 2,
                 around.top + (around.bottom - around.top - height) / 2, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

COLORREF swatchColour(HWND dialog, int id)
{
    // Text that is not an unsigned number reads as 0, which is black.
    return GetDlgItemInt(dialog, id, nullptr, FALSE);
}

// All eleven values; false when the key could not be opened or a value was not taken.
bool save(HWND dialog)
{
    StoredSettings shown;
    shown.size = static_cast<int32_t>(SendDlgItemMessageW(dialog, IDV_SIZE, TBM_GETPOS, 0, 0));
    shown.holdSpacing = static_cast<int32_t>(SendDlgItemMessageW(dialog, IDV_DIFFICULTY, TBM_GETPOS, 0, 0));
    for (const Swatch& swatch : kSwatches)
        shown.colours[colourIndex(swatch.colour)] = swatchColour(dialog, swatch.id);
    std::string reason;
    return RegistrySettingsStore().write(dialogWrites(shown), reason);
}

void drawSwatch(HWND dialog, const DRAWITEMSTRUCT& item)
{
    // The mask keeps the three colour bytes; a high byte that is not zero would make GDI read the
    // value as a palette reference instead of a plain colour.
    HBRUSH brush = CreateSolidBrush(swatchColour(dialog, static_cast<int>(item.CtlID)) & 0xFFFFFF);
    HGDIOBJ previous = SelectObject(item.hDC, brush);
    Rectangle(item.hDC, item.rcItem.left, item.rcItem.top, item.rcItem.right, item.rcItem.bottom);
    if (item.itemState & ODS_FOCUS) {
        RECT focus = item.rcItem;
        InflateRect(&focus, -3, -3);
        DrawFocusRect(item.hDC, &focus);
    }
    // The brush has to leave the device context before it is deleted, since GDI objects must not
    // be deleted while selected.
    SelectObject(item.hDC, previous);
    DeleteObject(brush);
}

void chooseColour(HWND dialog, int id, HWND control)
{
    CHOOSECOLORW choice = {};
    choice.lStructSize = sizeof choice;
    choice.hwndOwner = dialog;
    // CC_RGBINIT makes the chooser open on this colour, the one the swatch shows now.
    choice.rgbResult = swatchColour(dialog, id);
    choice.lpCustColors = customColours();
    choice.Flags = CC_RGBINIT | CC_ANYCOLOR;
    // Cancelling, or a chooser that fails to open, leaves the swatch as it was.
    if (!ChooseColorW(&choice))
        return;
    // The number must be in the control before the repaint, because drawSwatch takes its colour
    // from there. Nothing reaches the registry until the dialog is accepted.
    SetDlgItemInt(dialog, id, choice.rgbResult, FALSE);
    InvalidateRect(control, nullptr, TRUE);
}

void accept(HWND dialog)
{
    // The dialog closes only after a successful save. Otherwise it stays open with the user's
    // choices still in its controls, to try again or cancel.
    if (save(dialog)) {
        EndDialog(dialog, 1);
        return;
    }
    MessageBoxW(dialog,
                L"The settings could not be saved to HKEY_CURRENT_USER\\Software\\Orlenk\\Vellomar: the registry "
                L"refused them.",
                L"Configure", MB_OK | MB_ICONWARNING);
}

void command(HWND dialog, int id, HWND control)
{
    switch (id) {
    case IDOK:
        accept(dialog);
        return;
    case IDCANCEL:
        // The changes live only in the controls, so closing without saving is enough to drop them.
        EndDialog(dialog, 0);
        return;
    case IDV_CONTACT:
        ShellExecuteW(dialog, L"open", L"mailto:" VELLOMAR_CONTACT_WIDE, nullptr, nullptr, SW_SHOWDEFAULT);
        return;
    default:
        for (const Swatch& swatch : kSwatches)
            if (swatch.id == id)
                chooseColour(dialog, id, control);
        return;
    }
}

} // namespace

COLORREF* customColours()
{
    // Static, so the custom colours a user mixes in one chooser are offered again in the next, for
    // as long as the program runs. ChooseColorW requires an array of 16 and writes into it.
    static COLORREF colours[16] = {};
    return colours;
}

BOOL WINAPI RegisterDialogClasses(HANDLE)
{
    // This registers the trackbar's window class, which must exist before a dialog with trackbars
    // can be created.
    InitCommonControls();
    return TRUE;
}

BOOL WINAPI ScreenSaverConfigureDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        initialise(dialog);
        // Comes while the dialog is still hidden, so it is not seen to jump.
        centre(dialog);
        return FALSE;
    case WM_DRAWITEM:
        drawSwatch(dialog, *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        return TRUE;
    case WM_COMMAND:
        command(dialog, LOWORD(wParam), reinterpret_cast<HWND>(lParam));
        return FALSE;
    default:
        return FALSE;
    }
}
