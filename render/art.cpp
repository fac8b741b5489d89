// The pictures on Qt: the art compiled in as Qt resources.
#include "render/art.h"

#include "render/qtsurface.h"
#include "resources/art.h"

namespace {

PictureRef loadPicture(const QString& path)
{
    // An empty path counts as a missing picture, just like one that fails to load: both give null.
    QImage picture;
    if (path.isEmpty() || !picture.load(path))
        return nullptr;
    return qtPicture(picture.convertToFormat(QImage::Format_ARGB32_Premultiplied));
}

// A picture that fails to load gets no entry, so findPicture gives nullptr for its number and the
// rest still load.
void loadInto(std::map<int32_t, PictureRef>& pictures, int32_t number, const QString& path)
{
    if (PictureRef picture = loadPicture(path))
        pictures[number] = std::move(picture);
}

} // namespace

Art loadArt()
{
    Art art;
    for (int32_t n = 1; n <= 6; ++n)
        loadInto(art.backgrounds, n, art::bitmapPath(QString("back%1").arg(n)));
    for (int32_t id = 1000; id <= 1009; ++id)
        loadInto(art.icons, id, art::resourcePath(id));
    // These share a map with 1000 to 1009 and 100; the numbers do not overlap, so no picture
    // replaces another.
    for (int32_t id = 118; id <= 124; ++id)
        loadInto(art.icons, id, art::resourcePath(id));
    loadInto(art.icons, 100, art::resourcePath(100));
    art.gaugeStrip = loadPicture(art::resourcePath(125));
    art.logo = loadPicture(art::bitmapPath("ad_logo"));
    return art;
}
