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

// A stored colour reaches GDI's pens and brushes as it is, its top byte too: the surface draws what GDI itself
// draws with that COLORREF.
TEST(GdiSurface, PensAndBrushesTakeTheColourAsStored)
{
    for (const uint32_t stored : {0x01000004u, 0x02804020u, 0x00804020u}) {
        GdiSurface s({0, 0, 40, 20});
        ASSERT_TRUE(s.valid());
        s.selectPen({stored, 1, true});
        s.selectBrush({stored, true});
        s.rectangle(0, 0, 20, 20);
        GdiSurface reference({0, 0, 40, 20});
        HBRUSH brush = CreateSolidBrush(stored);
        const RECT box = {0, 0, 20, 20};
        FillRect(reference.dc(), &box, brush);
        DeleteObject(brush);
        EXPECT_EQ(s.pixel({10, 10}), reference.pixel({10, 10})) << std::hex << stored;
    }
}

} // namespace
