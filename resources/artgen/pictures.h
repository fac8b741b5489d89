// What the art generator draws: one function per kind of picture in the catalogue (resources/catalogue.h),
// each drawing at the size the catalogue gives. A number past the drawings there are gives a null picture.
#pragma once

#include <QImage>

namespace artgen {

// Rock tile `index` (0 is "back1"): granite, limestone, sandstone-grey, slate, basalt and gneiss.
QImage drawRockTile(int index);

// Hold `index` (0 is the first hold number): jug, crimp, sloper, pinch, pocket, edge, horn, flake, knob and
// sidepull.
QImage drawHold(int index);

// Chalk smudge `index`, each one wiped differently.
QImage drawChalk(int index);

// The saver's icon: the small one drawn pixel by pixel, the large one oversized and averaged.
QImage drawSmallIcon();
QImage drawLargeIcon();

// The gauge strip: its frames side by side, frame k with k segments lit.
QImage drawGauge();

} // namespace artgen
