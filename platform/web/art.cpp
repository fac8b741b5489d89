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

} // namespace

Art loadArt()
{
    Art art;
    for (const art::Entry& entry : art::entries())
        keepPicture(art, entry, pageImage(entry));
    return art;
}
