// The pictures written for the Windows build's resources: each as a 32-bit bitmap file with premultiplied
// alpha for the resource compiler, and the saver's icon as an icon file at every size Windows shows it.
#include "resources/artgen/windows.h"

#include "resources/artgen/pictures.h"

#include <QByteArray>
#include <QFile>

#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

void putLittle(QByteArray& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.append(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// A 40-byte BITMAPINFOHEADER for a 32-bit picture; icons give twice the height (colour rows, then the mask).
void putInfoHeader(QByteArray& out, int width, int height, uint32_t imageBytes)
{
    putLittle(out, 40, 4);
    putLittle(out, static_cast<uint32_t>(width), 4);
    putLittle(out, static_cast<uint32_t>(height), 4);
    putLittle(out, 1, 2); // planes
    putLittle(out, 32, 2); // bits per pixel
    putLittle(out, 0, 4); // BI_RGB
    putLittle(out, imageBytes, 4);
    putLittle(out, 3780, 4);
    putLittle(out, 3780, 4);
    putLittle(out, 0, 4);
    putLittle(out, 0, 4);
}

// The pixels as Windows bitmaps keep them: rows bottom up, blue-green-red-alpha, premultiplied.
QByteArray bottomUpPixels(const QImage& picture)
{
    const QImage img = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QByteArray out;
    for (int y = img.height() - 1; y >= 0; --y) {
        const auto* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x)
            putLittle(out, row[x], 4);
    }
    return out;
}

bool writeFile(const QDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "artgen: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

// A 32-bit bitmap file with premultiplied alpha, for the Windows build's bitmap resources.
bool saveBmp(const QImage& img, const QDir& dir, const QString& name)
{
    const QByteArray pixels = bottomUpPixels(img);
    QByteArray out("BM");
    putLittle(out, static_cast<uint32_t>(14 + 40 + pixels.size()), 4);
    putLittle(out, 0, 4);
    putLittle(out, 14 + 40, 4);
    putInfoHeader(out, img.width(), img.height(), static_cast<uint32_t>(pixels.size()));
    return writeFile(dir, name, out + pixels);
}

// One picture of an icon file: 32-bit colour rows bottom up (straight alpha, as icons keep it), then the
// transparency mask.
QByteArray iconImage(const QImage& picture)
{
    const QImage img = picture.convertToFormat(QImage::Format_ARGB32);
    QByteArray image;
    const int maskStride = ((img.width() + 31) / 32) * 4;
    putInfoHeader(image, img.width(), img.height() * 2, 0);
    for (int y = img.height() - 1; y >= 0; --y) {
        const auto* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x)
            putLittle(image, row[x], 4);
    }
    for (int y = img.height() - 1; y >= 0; --y) {
        QByteArray maskRow(maskStride, '\0');
        const auto* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x)
            if (qAlpha(row[x]) == 0)
                maskRow[x / 8] = static_cast<char>(maskRow[x / 8] | (0x80 >> (x % 8)));
        image += maskRow;
    }
    return image;
}

// An icon file holding the pictures, smallest first: a directory of 16-byte entries, then the pictures.
bool saveIco(const std::vector<QImage>& pictures, const QDir& dir, const QString& name)
{
    QByteArray out;
    putLittle(out, 0, 2);
    putLittle(out, 1, 2); // an icon
    putLittle(out, static_cast<uint32_t>(pictures.size()), 2);
    QByteArray images;
    uint32_t offset = static_cast<uint32_t>(6 + 16 * pictures.size());
    for (const QImage& picture : pictures) {
        const QByteArray image = iconImage(picture);
        // A side of 256 is written as 0.
        out.append(static_cast<char>(picture.width() & 0xFF));
        out.append(static_cast<char>(picture.height() & 0xFF));
        putLittle(out, 0, 2); // no palette, reserved
        putLittle(out, 1, 2); // planes
        putLittle(out, 32, 2);
        putLittle(out, static_cast<uint32_t>(image.size()), 4);
        putLittle(out, offset, 4);
        offset += static_cast<uint32_t>(image.size());
        images += image;
    }
    return writeFile(dir, name, out + images);
}

// The saver's icon at every size Windows shows it: the small icon drawn for 32 pixels, the large one at 256 and
// reduced smoothly from it for 16, 24 and 48.
std::vector<QImage> iconSizes(const QImage& small)
{
    const QImage large = artgen::drawLargeIcon();
    const auto reduced = [&](int side) {
        return large.scaled(side, side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    };
    return {reduced(16), reduced(24), small, reduced(48), large};
}

} // namespace

namespace artgen {

// The pictures for the Windows build: bitmap files for the resource compiler, and the icon file.
bool saveForWindows(const QImage& img, const QDir& dir, const QString& pngName)
{
    QString name = pngName;
    if (name == QLatin1String("icon100.png"))
        return saveIco(iconSizes(img), dir, QStringLiteral("icon100.ico"));
    if (name == QLatin1String("icon256.png"))
        return true;
    return saveBmp(img, dir, name.replace(QLatin1String(".png"), QLatin1String(".bmp")));
}

} // namespace artgen
