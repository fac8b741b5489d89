// Where the program finds its pictures: the art is compiled in under ":/art", one PNG per resource.
#pragma once

#include <QString>

namespace art {

// The path of a named bitmap, the rock tiles "BACK1" to "BACK6" (names match regardless of case); an empty
// string when the program has no bitmap of that name (the optional "ad_logo", for one).
QString bitmapPath(const QString& name);

// The path of a numbered resource of the catalogue (resources/catalogue.h): the saver's icon, the chalk
// smudges, the gauge strip and the hold icons; an empty string for any other number.
QString resourcePath(int id);

// The saver's icon drawn at 256 by 256, for large displays.
QString largeIconPath();

} // namespace art
