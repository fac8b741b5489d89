// The pictures on Windows: bitmap resources of the program's own module, 32-bit with premultiplied alpha where
// they have transparency.
#include "render/art.h"

#include "platform/win32/gdisurface.h"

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
    for (int32_t n = 1; n <= 6; ++n)
        loadInto(art.backgrounds, n, (L"BACK" + std::to_wstring(n)).c_str());
    for (int32_t id = 1000; id <= 1009; ++id)
        loadInto(art.icons, id, MAKEINTRESOURCEW(id));
    for (int32_t id = 118; id <= 124; ++id)
        loadInto(art.icons, id, MAKEINTRESOURCEW(id));
    art.gaugeStrip = loadBitmapResource(MAKEINTRESOURCEW(125));
    art.logo = loadBitmapResource(L"AD_LOGO");
    return art;
}
