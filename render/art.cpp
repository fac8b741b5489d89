#include "render/art.h"

#include "resources/art.h"

namespace {

void loadInto(std::map<int32_t, QImage>& pictures, int32_t number, const QString& path)
{
    QImage picture;
    if (!path.isEmpty() && picture.load(path))
        pictures[number] = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace

Art loadArt()
{
    Art art;
    for (int32_t n = 1; n <= 6; ++n)
        loadInto(art.backgrounds, n, art::bitmapPath(QString("back%1").arg(n)));
    for (int32_t id = 1000; id <= 1009; ++id)
        loadInto(art.icons, id, art::resourcePath(id));
    for (int32_t id = 118; id <= 124; ++id)
        loadInto(art.icons, id, art::resourcePath(id));
    loadInto(art.icons, 100, art::resourcePath(100));
    const QString gauge = art::resourcePath(125);
    if (!gauge.isEmpty())
        art.gaugeStrip.load(gauge);
    const QString logo = art::bitmapPath("ad_logo");
    if (!logo.isEmpty())
        art.logo.load(logo);
    return art;
}

const QImage* findPicture(const std::map<int32_t, QImage>& pictures, int32_t number)
{
    const auto found = pictures.find(number);
    return found == pictures.end() ? nullptr : &found->second;
}
