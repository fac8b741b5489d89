// The drawing surface on GDI, probed pixel by pixel under Wine: the same rules as the Qt surface, and the shared
// figure, scene and turn drawn through it.
#include "platform/win32/gdisurface.h"
#include "body/pose.h"
#include "render/animation.h"
#include "render/scene.h"
#include "wall/route.h"
#include "route_fixture.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

constexpr uint32_t kHeadColour = 0x000000;

// A COLORREF 0x00BBGGRR as the surface reports pixels, 0x00RRGGBB.
uint32_t rgbOf(uint32_t colourRef)
{
    return ((colourRef & 0xFF) << 16) | (colourRef & 0xFF00) | ((colourRef >> 16) & 0xFF);
}

bool colourNear(const GdiSurface& s, Point p, uint32_t colourRef, int32_t radius)
{
    for (int32_t dy = -radius; dy <= radius; ++dy)
        for (int32_t dx = -radius; dx <= radius; ++dx)
            if (s.pixel({p.x + dx, p.y + dy}) == rgbOf(colourRef))
                return true;
    return false;
}

// A square picture of one premultiplied colour, with a transparent border of `border` pixels.
PictureRef square(int32_t size, uint32_t argb, int32_t border = 0)
{
    std::vector<uint32_t> pixels(static_cast<size_t>(size * size), 0);
    for (int32_t y = border; y < size - border; ++y)
        for (int32_t x = border; x < size - border; ++x)
            pixels[static_cast<size_t>(y * size + x)] = argb;
    return GdiPicture::fromPixels(size, size, pixels.data());
}

TEST(GdiSurface, BoxesExcludeTheirRightAndBottomEdges)
{
    GdiSurface s({0, 0, 64, 64});
    ASSERT_TRUE(s.valid());
    s.fillRect({0, 0, 64, 64}, 0);
    s.selectPen(kNullPen);
    s.selectBrush({0xFFFFFF, true});
    s.rectangle(10, 10, 20, 20);
    EXPECT_EQ(s.pixel({10, 10}), 0xFFFFFFu);
    EXPECT_EQ(s.pixel({18, 18}), 0xFFFFFFu);
    EXPECT_EQ(s.pixel({20, 15}), 0u);
    EXPECT_EQ(s.pixel({15, 20}), 0u);
    s.ellipse(30, 30, 41, 41);
    EXPECT_EQ(s.pixel({35, 35}), 0xFFFFFFu);
    EXPECT_EQ(s.pixel({42, 35}), 0u);
}

TEST(GdiSurface, NothingIsDrawnOutsideTheClipOrTheSurface)
{
    GdiSurface s({100, 50, 200, 150});
    s.fillRect({0, 0, 1000, 1000}, 0x0000FF);
    s.setClip({120, 70, 140, 90});
    EXPECT_EQ(s.clipBox(), (Rect{120, 70, 140, 90}));
    s.fillRect({0, 0, 1000, 1000}, 0x00FF00);
    s.selectPen({0x00FF00, 2, true});
    s.moveTo({0, 0});
    s.lineTo({400, 400});
    EXPECT_EQ(s.pixel({130, 80}), rgbOf(0x00FF00));
    for (const Point p : {Point{119, 80}, Point{140, 80}, Point{130, 69}, Point{130, 90}, Point{150, 149}})
        EXPECT_EQ(s.pixel(p), rgbOf(0x0000FF)) << p.x << "," << p.y;
    s.setClip({500, 500, 600, 600});
    EXPECT_TRUE(isEmptyRect(s.clipBox()));
    s.fillRect({0, 0, 1000, 1000}, 0xFFFFFF);
    EXPECT_EQ(s.pixel({130, 80}), rgbOf(0x00FF00));
}

TEST(GdiSurface, CopiesOnlyWhatTheSourceHas)
{
    GdiSurface from({0, 0, 50, 50}), to({0, 0, 100, 100});
    from.fillRect({0, 0, 50, 50}, 0x00FFFF);
    to.fillRect({0, 0, 100, 100}, 0);
    to.copyFrom(from, {-20, -20, 30, 30}, {-20, -20});
    EXPECT_EQ(to.pixel({0, 0}), rgbOf(0x00FFFF));
    EXPECT_EQ(to.pixel({29, 29}), rgbOf(0x00FFFF));
    EXPECT_EQ(to.pixel({30, 30}), 0u);
    // Between surfaces that cover different parts of the client rectangle, in client coordinates.
    GdiSurface part({200, 100, 260, 160});
    part.copyFrom(from, {10, 10, 20, 20}, {210, 110});
    EXPECT_EQ(part.pixel({215, 115}), rgbOf(0x00FFFF));
    EXPECT_EQ(part.pixel({221, 115}), 0u);
}

TEST(GdiSurface, PicturesKeepTheirTransparencyAndCopiesDoNot)
{
    GdiSurface s({0, 0, 100, 100});
    s.fillRect({0, 0, 100, 100}, 0x00FF00);
    const PictureRef holdLike = square(32, 0xFF0000C0, 8);
    ASSERT_TRUE(holdLike);
    EXPECT_EQ(holdLike->width(), 32);
    s.drawPicture({10, 10}, *holdLike);
    EXPECT_EQ(s.pixel({26, 26}), 0x0000C0u) << "the opaque middle";
    EXPECT_EQ(s.pixel({12, 12}), rgbOf(0x00FF00)) << "the transparent border";
    const PictureRef tile = square(32, 0xFF804020);
    s.copyPicture({60, 60}, *tile, {0, 0, 10, 10});
    EXPECT_EQ(s.pixel({65, 65}), 0x804020u);
    EXPECT_EQ(s.pixel({71, 65}), rgbOf(0x00FF00));
}

// Art of flat squares: tiles, hold icons, chalk and the gauge strip.
Art flatArt()
{
    Art art;
    for (int32_t n = 1; n <= 6; ++n)
        art.backgrounds[n] = square(256, 0xFF000000 | (0x141414 * n));
    for (int32_t id = 1000; id <= 1009; ++id)
        art.icons[id] = square(32, 0xFF000064 + (id - 1000), 10);
    art.gaugeStrip = square(165, 0xFF010203);
    return art;
}

TEST(GdiSurface, TheSharedDrawingShowsTheClimberAndTheGaugesInEveryFrame)
{
    RouteFixture f(640, 480, 21);
    ASSERT_TRUE(startRoute(f.world));
    const Art art = flatArt();
    GdiSurface screen(f.world.client);
    paintFull(f.world, screen, art);
    EXPECT_EQ(screen.pixel({300, 300}), 0x282828u) << "route 1 shows tile 2";
    for (int32_t turn = 0; turn < 20; ++turn) {
        TurnMove move;
        TurnResult result;
        int32_t frames = 0;
        ASSERT_TRUE(animateTurn(f.world, art, screen, move, result, [&] {
            ++frames;
            EXPECT_EQ(screen.pixel({7, 40}), 0x010203u) << "the gauges in frame " << frames;
        }));
        EXPECT_EQ(frames, kFramesPerTurn);
        if (result.outcome == Outcome::Restart)
            paintFull(f.world, screen, art);
        Pose pose;
        solvePose(f.world, move.to, pose, PoseMode::Climber);
        const Point head = pose.headCentre;
        if (result.outcome == Outcome::Climb && head.x > 2 && head.x < 638 && head.y > 2 && head.y < 478) {
            EXPECT_TRUE(colourNear(screen, head, kHeadColour, 2)) << "turn " << turn;
        }
    }
}

} // namespace
