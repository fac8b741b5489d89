// The pictures on Windows: bitmap resources of the program's own module, 32-bit with premultiplied alpha where
// they have transparency.
#include "render/art.h"

#include "platform/win32/gdisurface.h"
#include "resources/catalogue.h"

#include <string>

namespace {

PictureRef loadBitmapResource(const wchar_t* name)
{
    HANDLE bitmap = LoadImageW(GetModuleHandleW(nullptr), name, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION);
    return GdiPicture::fromBitmap(static_cast<HBITMAP>(bitmap));
}

void loadInto(std::map<int32_t, PictureRef>& pictures, int32_t number, const wchar_t* name)
{
    if (PictureRef picture = loadBitmapResource(name))
        pictures[number] = std::move(picture);
}

} // namespace

Art loadArt()
{
    Art art;
    for (const art::Entry& entry : art::entries()) {
        switch (entry.kind) {
        case art::Kind::RockTile: {
            // Named like the rock tiles of the resource script: "BACK1" for "back1".
            std::wstring name;
            for (const char c : entry.name)
                name += static_cast<wchar_t>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
            loadInto(art.backgrounds, entry.number, name.c_str());
            break;
        }
        case art::Kind::Hold:
        case art::Kind::Chalk:
            loadInto(art.icons, entry.number, MAKEINTRESOURCEW(entry.number));
            break;
        case art::Kind::Gauge:
            art.gaugeStrip = loadBitmapResource(MAKEINTRESOURCEW(entry.number));
            break;
        case art::Kind::Icon:
        case art::Kind::LargeIcon:
            break; // the window's and the system's, not the scene's
        }
    }
    art.logo = loadBitmapResource(L"AD_LOGO");
    return art;
}
