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

// At a pixel ratio of 2 each client pixel is a block of two by two device pixels: fills, single pixels, pictures,
// copies between surfaces and the clip, drawn at 1 and at 2, agree block for block (the surfaces away from the
// client origin, as a turn's buffers are).
TEST(GdiSurface, AtARatioOfTwoEachClientPixelIsTwoByTwoDevicePixels)
{
    const Rect area = {10, 20, 50, 46};
    const auto draw = [&area](GdiSurface& s) {
        s.fillRect({12, 22, 30, 40}, 0x00336699);
        s.setPixel({40, 30}, 0x00FFFF00);
        s.drawPicture({33, 24}, *GdiKit::square(6, 0xFFAA0000, 0));
        const auto other = s.makeOffscreen({0, 0, 8, 8});
        other->fillRect({0, 0, 8, 8}, 0x0000CC00);
        s.copyFrom(*other, {2, 2, 6, 6}, {44, 38});
        s.setClip({20, 30, 26, 46});
        s.fillRect(area, 0x00EEEEEE);
        s.clearClip();
    };
    GdiSurface one(area, 1.0), two(area, 2.0);
    ASSERT_TRUE(one.valid() && two.valid());
    EXPECT_EQ(two.pixelRatio(), 2.0);
    draw(one);
    draw(two);
    int32_t differing = 0;
    for (int32_t y = area.top; y < area.bottom; ++y)
        for (int32_t x = area.left; x < area.right; ++x)
            for (int32_t corner = 0; corner < 4; ++corner)
                differing += two.devicePixel(2 * (x - area.left) + corner % 2, 2 * (y - area.top) + corner / 2) !=
                    one.pixel({x, y});
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(two.devicePixel(80, 52), 0u) << "outside the 80 by 52 device pixels";
}

// A fractional ratio makes a bitmap that covers the client area, its last pixels rounded up.
TEST(GdiSurface, AFractionalRatioCoversTheAreaRoundedUp)
{
    GdiSurface s({0, 0, 853, 533}, 1.5);
    ASSERT_TRUE(s.valid());
    const RECT whole = s.devicePixels({0, 0, 853, 533});
    EXPECT_EQ(whole.right, 1280);
    EXPECT_EQ(whole.bottom, 800);
    s.fillRect({0, 0, 853, 533}, 0x00123456);
    EXPECT_NE(s.devicePixel(0, 0), 0u);
    EXPECT_EQ(s.devicePixel(1279, 799), s.devicePixel(0, 0));
}

} // namespace
