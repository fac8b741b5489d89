// The pictures the scene and the gauges are drawn with; any of them may be missing. Each platform loads them from
// its own resources through loadArt, which it implements once (platform/linux/art.cpp from the Qt resources,
// platform/win32/art.cpp from the module's bitmap resources).
#pragma once

#include "render/surface.h"
#include "resources/catalogue.h"

#include <map>
#include <memory>

using PictureRef = std::shared_ptr<const Picture>;

struct Art {
    // Rock tiles by their number in their names ("back1" is 1).
    std::map<int32_t, PictureRef> backgrounds;
    // Icons by resource number: the hold pictures, the chalk smudges and the saver's icon.
    std::map<int32_t, PictureRef> icons;
    // Eleven gauge frames of 15 by 45 pixels side by side.
    PictureRef gaugeStrip;
    // An optional picture drawn in the middle of the screen.
    PictureRef logo;
};

// Called before the first picture is drawn: by each saver session's host as it is made (platform/linux/saver.cpp
// for each Saver, platform/win32/saverwindow.cpp once for all the walls of a run), and by a headless run that
// writes frames. The program's own pictures, from the platform's resources; each one the build lacks is left out.
// A picture may be read only when it is first drawn.
Art loadArt();

// Called by each platform's loadArt for every picture of the catalogue it could have: keeps the picture where the
// drawing finds it, by its kind (a rock tile among the backgrounds; a hold, a chalk smudge or the icon among the
// icons; the gauge strip). A missing picture (null) is left out, and so is the large icon, which is the
// desktop's, not the scene's.
inline void keepPicture(Art& art, const art::Entry& entry, PictureRef picture)
{
    if (!picture)
        return;
    switch (entry.kind) {
    case art::Kind::RockTile:
        art.backgrounds[entry.number] = std::move(picture);
        break;
    case art::Kind::Hold:
    case art::Kind::Chalk:
    case art::Kind::Icon:
        art.icons[entry.number] = std::move(picture);
        break;
    case art::Kind::Gauge:
        art.gaugeStrip = std::move(picture);
        break;
    case art::Kind::LargeIcon:
        break;
    }
}

// The picture of that number, or nullptr when there is none.
inline const Picture* findPicture(const std::map<int32_t, PictureRef>& pictures, int32_t number)
{
    const auto found = pictures.find(number);
    return found == pictures.end() || !found->second ? nullptr : found->second.get();
}

// The chalk smudge drawn on the hold at that place in the hold table: the smudges taken in turn.
inline int32_t chalkNumber(int32_t holdIndex)
{
    const art::Series& chalk = art::series(art::Kind::Chalk);
    return chalk.first + holdIndex % chalk.count;
}
