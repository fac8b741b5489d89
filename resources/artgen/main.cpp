// The art generator: draws Vellomar's pictures, every one the catalogue (resources/catalogue.h) lists, and
// writes them as PNG files into the folder named on its command line. Run at build time; the pictures are
// then compiled into the program under ":/art". With --windows it writes the same pictures for the Windows
// build's resources instead (resources/artgen/windows.h).
//
// Every value comes from an integer hash and plain double arithmetic, so the same build writes the same bytes
// on every run.
#include "resources/artgen/pictures.h"
#include "resources/artgen/windows.h"
#include "resources/catalogue.h"

#include <QDir>
#include <QImage>
#include <QString>

#include <cstdio>
#include <cstring>

namespace {

// The drawing of a picture of the catalogue.
QImage draw(const art::Entry& p)
{
    switch (p.kind) {
    case art::Kind::RockTile:
        return artgen::drawRockTile(p.index);
    case art::Kind::Hold:
        return artgen::drawHold(p.index);
    case art::Kind::Chalk:
        return artgen::drawChalk(p.index);
    case art::Kind::Icon:
        return artgen::drawSmallIcon();
    case art::Kind::LargeIcon:
        return artgen::drawLargeIcon();
    case art::Kind::Gauge:
        return artgen::drawGauge();
    }
    return {};
}

// Writes a picture as PNG. The resolution recorded in the file is fixed at 96 dpi: left alone it would come
// from whatever screen Qt finds, and the bytes would differ from one machine to the next.
bool savePng(QImage img, const QDir& dir, const QString& name)
{
    constexpr int dotsPerMeter = 3780;
    img.setDotsPerMeterX(dotsPerMeter);
    img.setDotsPerMeterY(dotsPerMeter);
    const QString path = dir.filePath(name);
    if (!img.save(path, "PNG")) {
        std::fprintf(stderr, "artgen: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

// Draws one picture and writes it, when it comes out at the catalogue's size.
bool drawAndSave(const art::Entry& p, const QDir& dir, bool forWindows)
{
    const QImage img = draw(p);
    if (img.width() != p.width || img.height() != p.height) {
        std::fprintf(stderr, "artgen: %s is drawn at %dx%d, not the catalogue's %dx%d\n", p.file.c_str(), img.width(),
                     img.height(), p.width, p.height);
        return false;
    }
    const QString name = QString::fromStdString(p.file);
    return forWindows ? artgen::saveForWindows(img, dir, name) : savePng(img, dir, name);
}

} // namespace

int main(int argc, char** argv)
{
    // Only images are drawn and written, which needs no display; should a window system be touched at all,
    // the offscreen one does.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const bool forWindows = argc == 3 && std::strcmp(argv[1], "--windows") == 0;
    if (argc != 2 && !forWindows) {
        std::fprintf(stderr, "usage: artgen [--windows] OUTPUT_FOLDER\n");
        return 2;
    }
    const char* folder = argv[argc - 1];
    const QDir dir(QString::fromLocal8Bit(folder));
    if (!QDir().mkpath(dir.path())) {
        std::fprintf(stderr, "artgen: cannot create %s\n", folder);
        return 1;
    }
    bool ok = true;
    for (const art::Entry& p : art::entries())
        ok = drawAndSave(p, dir, forWindows) && ok;
    return ok ? 0 : 1;
}
