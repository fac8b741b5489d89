// Where the program finds its pictures: the art is compiled in under ":/art", one PNG per resource.
#pragma once

#include <QString>

namespace art {

// The path of a named bitmap, "BACK1" to "BACK6" (names match regardless of case); an empty string when the
// program has no bitmap of that name (the optional "ad_logo", for one).
QString bitmapPath(const QString& name);

// The path of a numbered resource: the saver's icon 100, chalk smudges 118 to 124, the gauge strip 125 and
// hold icons 1000 to 1009; an empty string for any other number.
QString resourcePath(int id);

// The saver's icon drawn at 256 by 256, for large displays.
QString largeIconPath();

}  // namespace art
