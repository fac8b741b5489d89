// The pictures the scene and the gauges are drawn with; any of them may be missing.
#pragma once

#include <QImage>
#include <map>

struct Art {
    // Rock tiles "back1" to "back6", by number.
    std::map<int32_t, QImage> backgrounds;
    // Icons by resource number: hold pictures 1000 to 1009, chalk smudges 118 to 124, the saver's icon 100.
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
