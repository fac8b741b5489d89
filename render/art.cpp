#include "render/art.h"

#include "resources/art.h"
#include "resources/catalogue.h"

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
    for (const art::Picture& p : art::pictures()) {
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
            if (const QString gauge = art::resourcePath(p.number); !gauge.isEmpty())
                art.gaugeStrip.load(gauge);
            break;
        case art::Kind::LargeIcon:
            break;  // for the desktop and the dialog, not the scene
        }
    }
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

int32_t chalkNumber(int32_t holdIndex)
{
    const art::Series& chalk = art::series(art::Kind::Chalk);
    return chalk.first + holdIndex % chalk.count;
}
