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

// The bitmap resource of a picture of the catalogue: a rock tile by its name in the resource script ("BACK1" for
// "back1"), the others by number. The icons are the window's and the system's icon resources, not bitmaps.
PictureRef loadEntry(const art::Entry& entry)
{
    switch (entry.kind) {
    case art::Kind::RockTile: {
        std::wstring name;
        for (const char c : entry.name)
            name += static_cast<wchar_t>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
        return loadBitmapResource(name.c_str());
    }
    case art::Kind::Icon:
    case art::Kind::LargeIcon:
        return nullptr;
    default:
        return loadBitmapResource(MAKEINTRESOURCEW(entry.number));
    }
}

} // namespace

Art loadArt()
{
    Art art;
    for (const art::Entry& entry : art::entries())
        keepPicture(art, entry, loadEntry(entry));
    art.logo = loadBitmapResource(L"AD_LOGO");
    return art;
}
