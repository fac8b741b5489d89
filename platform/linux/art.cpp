// The pictures on Qt: the art compiled in as Qt resources.
#include "render/art.h"

#include "platform/linux/qtsurface.h"
#include "resources/art.h"
#include "resources/catalogue.h"

#include <QImageReader>

namespace {

PictureRef loadPicture(const QString& path)
{
    return qtPicture(readPicture(path));
}

// A picture that could be had is kept under its number; one that could not is left out.
void keepIn(std::map<int32_t, PictureRef>& pictures, int32_t number, PictureRef picture)
{
    if (picture)
        pictures[number] = std::move(picture);
}

// A rock tile is read when a route first uses it: the first picture needs one of the six.
PictureRef tileOnFirstUse(const QString& path)
{
    const QSize size = path.isEmpty() ? QSize() : QImageReader(path).size();
    return size.isValid() ? std::make_shared<QtPicture>(path, size) : nullptr;
}

} // namespace

Art loadArt()
{
    Art art;
    for (const art::Entry& p : art::entries()) {
        switch (p.kind) {
        case art::Kind::RockTile:
            keepIn(art.backgrounds, p.number, tileOnFirstUse(art::bitmapPath(QString::fromStdString(p.name))));
            break;
        case art::Kind::Hold:
        case art::Kind::Chalk:
        case art::Kind::Icon:
            keepIn(art.icons, p.number, loadPicture(art::resourcePath(p.number)));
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
