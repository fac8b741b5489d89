// The gauge strip: eleven frames, each a grey-framed black column of ten LED segments, the lowest k lit.
#include "resources/artgen/pictures.h"
#include "resources/catalogue.h"

namespace artgen {

namespace {

constexpr int kGaugeFrames = art::kGaugeFrames;
constexpr int kGaugeFrameW = art::series(art::Kind::Gauge).width / kGaugeFrames;
constexpr int kGaugeH = art::series(art::Kind::Gauge).height;
constexpr int kSegments = kGaugeFrames - 1;
// The segments' rows below are laid out for frames of this size.
static_assert(kGaugeFrameW == 15 && kGaugeH == 45 &&
              kGaugeFrameW * kGaugeFrames == art::series(art::Kind::Gauge).width);

} // namespace

QImage drawGauge()
{
    QImage img(kGaugeFrameW * kGaugeFrames, kGaugeH, QImage::Format_RGB32);
    img.fill(qRgb(0, 0, 0));
    const QRgb light = qRgb(192, 192, 192);
    const QRgb mid = qRgb(160, 160, 160);
    const QRgb dark = qRgb(112, 112, 112);
    for (int k = 0; k < kGaugeFrames; ++k) {
        const int x0 = k * kGaugeFrameW;
        const int x1 = x0 + kGaugeFrameW - 1;
        // A bevelled frame two pixels wide: light on the top and left, dark on the bottom and right.
        for (int x = x0; x <= x1; ++x) {
            img.setPixel(x, 0, light);
            img.setPixel(x, 1, mid);
            img.setPixel(x, kGaugeH - 2, mid);
            img.setPixel(x, kGaugeH - 1, dark);
        }
        for (int y = 0; y < kGaugeH; ++y) {
            img.setPixel(x0, y, y == kGaugeH - 1 ? dark : light);
            img.setPixel(x0 + 1, y, y == 0 ? light : (y == kGaugeH - 1 ? dark : mid));
            img.setPixel(x1 - 1, y, y == 0 ? light : (y == kGaugeH - 1 ? dark : mid));
            img.setPixel(x1, y, y == 0 ? light : dark);
        }
        // The black inside spans columns x0 + 2 .. x0 + 12 and rows 2 .. 42. Segment s (0 the lowest) is
        // 9 pixels wide, x0 + 3 .. x0 + 11, and 3 rows high, 39 - 4s .. 41 - 4s, so its middle is at
        // (x0 + 7, 40 - 4s); one black row separates it from the next and from the frame.
        for (int s = 0; s < kSegments; ++s) {
            const bool lit = s < k;
            const int top = 39 - 4 * s;
            for (int row = 0; row < 3; ++row) {
                for (int x = x0 + 3; x <= x1 - 3; ++x) {
                    QRgb c;
                    if (lit)
                        c = row == 1 ? qRgb(96, 255, 96) : qRgb(0, 224, 0);
                    else
                        c = row == 1 ? qRgb(0, 84, 0) : qRgb(0, 64, 0);
                    if (x == x0 + 3 || x == x1 - 3)
                        c = lit ? qRgb(0, 176, 0) : qRgb(0, 52, 0);
                    img.setPixel(x, top + row, c);
                }
            }
        }
    }
    return img;
}

} // namespace artgen
