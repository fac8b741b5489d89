/*
 * Turns an oversized drawing into a finished picture and supplies the blur for soft edges.
 * shrink() averages samples while their colour is still multiplied by coverage, so empty samples
 * add no tint; image() then divides the coverage out and rounds through toByte(). Call shrink()
 * first, because image() is where fractions are lost.
 */
#include "resources/artgen/canvas.h"

#include <algorithm>

namespace artgen {

int toByte(double v)
{
    return static_cast<int>(std::lround(std::clamp(v, 0.0, 255.0)));
}

Layer Layer::shrink(int f) const
{
    // Integer division drops a right or bottom remainder narrower than f; f must be at least 1.
    Layer out(w / f, h / f);
    const double n = 1.0 / (f * f);
    for (int y = 0; y < out.h; ++y) {
        for (int x = 0; x < out.w; ++x) {
            Color c{0, 0, 0};
            double k = 0.0;
            for (int j = 0; j < f; ++j) {
                for (int i = 0; i < f; ++i) {
                    c = c + rgb[at(x * f + i, y * f + j)];
                    k += a[at(x * f + i, y * f + j)];
                }
            }
            out.rgb[out.at(x, y)] = c * n;
            out.a[out.at(x, y)] = k * n;
        }
    }
    return out;
}

QImage Layer::image() const
{
    QImage img(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const double k = a[at(x, y)];
            const int alpha = toByte(k * 255.0);
            // Coverage under about 0.002 rounds to alpha 0 and stops here, so the division by k
            // below never meets zero.
            if (alpha == 0) {
                line[x] = qRgba(0, 0, 0, 0);
                continue;
            }
            const Color c = rgb[at(x, y)] * (1.0 / k);
            line[x] = qRgba(toByte(c.r), toByte(c.g), toByte(c.b), alpha);
        }
    }
    return img;
}

// Blurs along rows into tmp, then down the columns of tmp, which takes 2 * (2r + 1) reads per
// pixel instead of (2r + 1) squared.
std::vector<double> boxBlur(const std::vector<double>& in, int w, int h, int r)
{
    std::vector<double> tmp(in.size());
    std::vector<double> out(in.size());
    const double n = 1.0 / (2 * r + 1);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            double s = 0.0;
            for (int i = -r; i <= r; ++i)
                s += in[static_cast<size_t>(y * w + std::clamp(x + i, 0, w - 1))];
            tmp[static_cast<size_t>(y * w + x)] = s * n;
        }
    }
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            double s = 0.0;
            for (int j = -r; j <= r; ++j)
                s += tmp[static_cast<size_t>(std::clamp(y + j, 0, h - 1) * w + x)];
            out[static_cast<size_t>(y * w + x)] = s * n;
        }
    }
    return out;
}

} // namespace artgen
