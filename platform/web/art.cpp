// The pictures in the browser: the PNG files the generator drew, which the page loads before the climb starts
// (page/page.js), found by their file names.
#include "render/art.h"

#include "platform/web/canvassurface.h"
#include "platform/web/page.h"
#include "resources/catalogue.h"

namespace {

// The page's image of that file of the art, at the size the catalogue gives; none when the page has none.
PictureRef pageImage(const art::Entry& entry)
{
    const int32_t image = vellomar_image_find(entry.file.c_str());
    return image < 0 ? nullptr : std::make_shared<CanvasPicture>(image, entry.width, entry.height);
}

void keepIn(std::map<int32_t, PictureRef>& pictures, int32_t number, PictureRef picture)
{
    if (picture)
        pictures[number] = std::move(picture);
}

} // namespace

Art loadArt()
{
    Art art;
    for (const art::Entry& entry : art::entries()) {
        switch (entry.kind) {
        case art::Kind::RockTile:
            keepIn(art.backgrounds, entry.number, pageImage(entry));
            break;
        case art::Kind::Hold:
        case art::Kind::Chalk:
        case art::Kind::Icon:
            keepIn(art.icons, entry.number, pageImage(entry));
            break;
        case art::Kind::Gauge:
            art.gaugeStrip = pageImage(entry);
            break;
        case art::Kind::LargeIcon:
            break; // for the desktop, not the scene
        }
    }
    return art;
}
