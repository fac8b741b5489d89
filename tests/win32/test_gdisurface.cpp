// The drawing surface on GDI, probed pixel by pixel under Wine: the surface's contract, which the Qt surface
// keeps too, with the shared figure, scene and turn drawn through it.
#include "platform/win32/gdisurface.h"
#include "surface_contract.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// The surface's contract, as every platform's surface keeps it (tests/surface_contract.h), on the GDI surface.
struct GdiKit {
    static std::unique_ptr<Surface> make(Rect area)
    {
        auto surface = std::make_unique<GdiSurface>(area);
        EXPECT_TRUE(surface->valid());
        return surface;
    }
    static uint32_t pixel(const Surface& s, Point p) { return static_cast<const GdiSurface&>(s).pixel(p); }
    static PictureRef square(int32_t size, uint32_t argb, int32_t border)
    {
        std::vector<uint32_t> pixels(static_cast<size_t>(size * size), 0);
        for (int32_t y = border; y < size - border; ++y)
            for (int32_t x = border; x < size - border; ++x)
                pixels[static_cast<size_t>(y * size + x)] = argb;
        return GdiPicture::fromPixels(size, size, pixels.data());
    }
};
INSTANTIATE_TYPED_TEST_SUITE_P(Gdi, SurfaceContract, GdiKit);

} // namespace
