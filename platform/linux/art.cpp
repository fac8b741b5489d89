// The pictures on Qt: the art compiled in as Qt resources.
#include "render/art.h"

#include "platform/linux/qtsurface.h"
#include "resources/art.h"
#include "resources/catalogue.h"

namespace {

PictureRef loadPicture(const QString& path)
{
    QImage picture;
    if (path.isEmpty() || !picture.load(path))
        return nullptr;
    // A picture without transparency (the rock tiles, the gauge strip) is held as such, so that drawing it is a
    // copy rather than a blend of every pixel; the pixels come out the same.
    return qtPicture(picture.convertToFormat(picture.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                                         : QImage::Format_RGB32));
}

void loadInto(std::map<int32_t, PictureRef>& pictures, int32_t number, const QString& path)
{
    if (PictureRef picture = loadPicture(path))
        pictures[number] = std::move(picture);
}

} // namespace

Art loadArt()
{
    Art art;
    for (const art::Entry& p : art::entries()) {
        switch (p.kind) {
        case art::Kind::RockTile:
            loadInto(art.backgrounds, p.number, art::bitmapPath(QString::fromStdString(p.name)));
            break;
        case art::Kind::Hold:
        case art::Kind::Chalk:
        case art::Kind::Icon:
            loadInto(art.icons, p.number, art::resourcePath(p.number));
            break;
        case art::Kind::Gauge:
            art.gaugeStrip = loadPicture(art::resourcePath(p.number));
            break;
        case art::Kind::LargeIcon:
            break; // for the desktop and the dialog, not the scene
        }
    }
    art.logo = loadPicture(art::bitmapPath("ad_logo"));
    return art;
}
