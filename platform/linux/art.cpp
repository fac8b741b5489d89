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
        if (p.kind == art::Kind::LargeIcon)
            continue; // the desktop's, never drawn in the scene: not read
        keepPicture(art, p,
                    p.kind == art::Kind::RockTile ? tileOnFirstUse(art::bitmapPath(QString::fromStdString(p.name)))
                                                  : loadPicture(art::resourcePath(p.number)));
    }
    art.logo = loadPicture(art::bitmapPath("ad_logo"));
    return art;
}
