// The pictures as the Windows build's resources want them.
#pragma once

#include <QDir>
#include <QImage>
#include <QString>

namespace artgen {

// Writes the picture named pngName as the Windows build keeps it: the saver's small icon as icon100.ico, the
// large icon not at all (Windows has no use for it), every other picture as a .bmp of the same stem.
bool saveForWindows(const QImage& img, const QDir& dir, const QString& pngName);

} // namespace artgen
