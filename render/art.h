// The pictures the scene and the gauges are drawn with; any of them may be missing.
#pragma once

#include <QImage>
#include <map>

struct Art {
    // Rock tiles by their number in their names ("back1" is 1).
    std::map<int32_t, QImage> backgrounds;
    // Icons by resource number: the hold pictures, the chalk smudges and the saver's icon.
    std::map<int32_t, QImage> icons;
    // Eleven gauge frames of 15 by 45 pixels side by side.
    QImage gaugeStrip;
    // An optional picture drawn in the middle of the screen.
    QImage logo;
};

// The program's own pictures; each one the build lacks is left out.
Art loadArt();

// The picture of that number, or nullptr when there is none.
const QImage* findPicture(const std::map<int32_t, QImage>& pictures, int32_t number);

// The chalk smudge drawn on the hold at that place in the hold table: the smudges taken in turn.
int32_t chalkNumber(int32_t holdIndex);
