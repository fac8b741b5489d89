// The drawing surface's contract, the same for every platform's surface: a typed test suite that each platform's
// suite instantiates with a kit for its own surface (the Qt surface in the Linux suite, the GDI surface in the
// Wine suite). A kit gives:
//   static std::unique_ptr<Surface> make(Rect area);
//   static uint32_t pixel(const Surface& surface, Point p);   // 0x00RRGGBB at a client pixel
//   static PictureRef square(int32_t size, uint32_t argb, int32_t border);
//       a square picture of one premultiplied colour with a transparent border of `border` pixels
#pragma once

#include "body/pose.h"
#include "render/animation.h"
#include "render/art.h"
#include "render/surface.h"
#include "route_fixture.h"
#include "wall/route.h"

#include <gtest/gtest.h>

namespace contract {

// A COLORREF 0x00BBGGRR as the kits report pixels, 0x00RRGGBB.
constexpr uint32_t rgbOf(uint32_t colourRef)
{
    return ((colourRef & 0xFF) << 16) | (colourRef & 0xFF00) | ((colourRef >> 16) & 0xFF);
}

template <typename Kit>
bool colourNear(const Surface& s, Point p, uint32_t colourRef, int32_t radius)
{
    const Rect area = s.area();
    for (int32_t dy = -radius; dy <= radius; ++dy)
        for (int32_t dx = -radius; dx <= radius; ++dx) {
            const Point q{p.x + dx, p.y + dy};
            if (q.x >= area.left && q.x < area.right && q.y >= area.top && q.y < area.bottom &&
                Kit::pixel(s, q) == rgbOf(colourRef))
                return true;
        }
    return false;
}

// Plain art of the kit's pictures: six tiles of greys, ten icons, and a gauge strip of one colour.
template <typename Kit>
Art plainArt()
{
    Art art;
    for (int32_t n = 1; n <= 6; ++n)
        art.backgrounds[n] = Kit::square(256, 0xFF000000 | (0x141414 * n), 0);
    for (int32_t id = 1000; id <= 1009; ++id)
        art.icons[id] = Kit::square(32, 0xFF000064 + (id - 1000), 10);
    art.gaugeStrip = Kit::square(165, 0xFF010203, 0);
    return art;
}

// The pixels of `part` where two surfaces differ, with the first such pixel.
template <typename Kit>
int32_t differingPixels(const Surface& a, const Surface& b, const Rect& part, Point& first)
{
    int32_t count = 0;
    for (int32_t y = part.top; y < part.bottom; ++y)
        for (int32_t x = part.left; x < part.right; ++x)
            if (Kit::pixel(a, {x, y}) != Kit::pixel(b, {x, y}) && count++ == 0)
                first = {x, y};
    return count;
}

} // namespace contract

template <typename Kit>
class SurfaceContract : public testing::Test {
};
TYPED_TEST_SUITE_P(SurfaceContract);

TYPED_TEST_P(SurfaceContract, BoxesExcludeTheirRightAndBottomEdges)
{
    using Kit = TypeParam;
    const auto s = Kit::make({0, 0, 64, 64});
    s->fillRect({0, 0, 64, 64}, 0);
    s->selectPen(kNullPen);
    s->selectBrush({0xFFFFFF, true});
    s->rectangle(10, 10, 20, 20);
    EXPECT_EQ(Kit::pixel(*s, {10, 10}), 0xFFFFFFu);
    EXPECT_EQ(Kit::pixel(*s, {18, 18}), 0xFFFFFFu);
    EXPECT_EQ(Kit::pixel(*s, {20, 15}), 0u);
    EXPECT_EQ(Kit::pixel(*s, {15, 20}), 0u);
    s->ellipse(30, 30, 41, 41); // a ball of radius 5 at (35, 35)
    EXPECT_EQ(Kit::pixel(*s, {35, 35}), 0xFFFFFFu);
    EXPECT_EQ(Kit::pixel(*s, {42, 35}), 0u);
}

TYPED_TEST_P(SurfaceContract, NothingIsDrawnOutsideTheClipOrTheSurface)
{
    using Kit = TypeParam;
    const auto s = Kit::make({100, 50, 200, 150});
    s->fillRect({0, 0, 1000, 1000}, 0x0000FF);
    s->setClip({120, 70, 140, 90});
    EXPECT_EQ(s->clipBox(), (Rect{120, 70, 140, 90}));
    s->fillRect({0, 0, 1000, 1000}, 0x00FF00);
    s->selectPen({0x00FF00, 2, true});
    s->moveTo({0, 0});
    s->lineTo({400, 400});
    EXPECT_EQ(Kit::pixel(*s, {130, 80}), contract::rgbOf(0x00FF00));
    for (const Point p : {Point{119, 80}, Point{140, 80}, Point{130, 69}, Point{130, 90}, Point{150, 149}})
        EXPECT_EQ(Kit::pixel(*s, p), contract::rgbOf(0x0000FF)) << p.x << "," << p.y;
    s->setClip({500, 500, 600, 600}); // wholly outside: an empty clip box
    EXPECT_TRUE(isEmptyRect(s->clipBox()));
    s->fillRect({0, 0, 1000, 1000}, 0xFFFFFF);
    EXPECT_EQ(Kit::pixel(*s, {130, 80}), contract::rgbOf(0x00FF00));
}

TYPED_TEST_P(SurfaceContract, CopiesOnlyWhatTheSourceHas)
{
    using Kit = TypeParam;
    const auto from = Kit::make({0, 0, 50, 50});
    const auto to = Kit::make({0, 0, 100, 100});
    from->fillRect({0, 0, 50, 50}, 0x00FFFF);
    to->fillRect({0, 0, 100, 100}, 0);
    to->copyFrom(*from, {-20, -20, 30, 30}, {-20, -20});
    EXPECT_EQ(Kit::pixel(*to, {0, 0}), contract::rgbOf(0x00FFFF));
    EXPECT_EQ(Kit::pixel(*to, {29, 29}), contract::rgbOf(0x00FFFF));
    EXPECT_EQ(Kit::pixel(*to, {30, 30}), 0u);
    to->copyFrom(*from, {200, 200, 300, 300}, {0, 0}); // nothing there
    to->copyFrom(*from, {10, 10, 10, 40}, {0, 0}); // empty
    EXPECT_EQ(Kit::pixel(*to, {30, 30}), 0u);
    // Between surfaces that cover different parts of the client rectangle, in client coordinates.
    const auto part = Kit::make({200, 100, 260, 160});
    part->fillRect({200, 100, 260, 160}, 0);
    part->copyFrom(*from, {10, 10, 20, 20}, {210, 110});
    EXPECT_EQ(Kit::pixel(*part, {215, 115}), contract::rgbOf(0x00FFFF));
    EXPECT_EQ(Kit::pixel(*part, {221, 115}), 0u);
}

// A miniature: each block of pixels becomes its rounded average, only inside the area asked for, and the same
// on every platform.
TYPED_TEST_P(SurfaceContract, ReducesEachBlockToItsAverage)
{
    using Kit = TypeParam;
    const auto large = Kit::make({0, 0, 60, 45});
    const auto small = Kit::make({0, 0, 20, 15});
    large->fillRect({0, 0, 60, 45}, 0x000000);
    large->fillRect({0, 0, 3, 1}, 0xFFFFFF); // a third of the first block
    large->fillRect({3, 0, 6, 3}, 0x0000FF); // all of the second: red
    large->fillRect({57, 42, 60, 45}, 0x00FF00); // the last
    large->fillRect({6, 0, 9, 3}, 0x102030);
    large->setPixel({6, 0}, 0x10203F); // 0x3F - 0x30 = 15 over nine pixels: 1.67 rounds to 2
    small->fillRect({0, 0, 20, 15}, 0xFF00FF);
    small->reduceFrom(*large, {0, 0, 20, 15}, 3);
    EXPECT_EQ(Kit::pixel(*small, {0, 0}), 0x555555u); // 255 / 3 = 85
    EXPECT_EQ(Kit::pixel(*small, {1, 0}), contract::rgbOf(0x0000FF));
    EXPECT_EQ(Kit::pixel(*small, {2, 0}), contract::rgbOf(0x102032));
    EXPECT_EQ(Kit::pixel(*small, {19, 14}), contract::rgbOf(0x00FF00));
    EXPECT_EQ(Kit::pixel(*small, {10, 10}), 0u);
    // Only the area asked for changes.
    small->fillRect({0, 0, 20, 15}, 0xFF00FF);
    small->reduceFrom(*large, {1, 0, 2, 1}, 3);
    EXPECT_EQ(Kit::pixel(*small, {1, 0}), contract::rgbOf(0x0000FF));
    EXPECT_EQ(Kit::pixel(*small, {0, 0}), contract::rgbOf(0xFF00FF));
    EXPECT_EQ(Kit::pixel(*small, {2, 0}), contract::rgbOf(0xFF00FF));
    // An area past either picture reads and writes nothing outside them.
    small->reduceFrom(*large, {15, 10, 40, 40}, 3);
    EXPECT_EQ(Kit::pixel(*small, {19, 14}), contract::rgbOf(0x00FF00));
}

TYPED_TEST_P(SurfaceContract, AnOffscreenSurfaceIsOfTheSameKindAndStartsBlack)
{
    using Kit = TypeParam;
    const auto screen = Kit::make({0, 0, 300, 200});
    screen->fillRect({0, 0, 300, 200}, 0xFFFFFF);
    const std::unique_ptr<Surface> buffer = screen->makeOffscreen({40, 30, 140, 90});
    ASSERT_TRUE(buffer);
    EXPECT_EQ(buffer->area(), (Rect{40, 30, 140, 90}));
    EXPECT_EQ(buffer->pixelRatio(), screen->pixelRatio());
    EXPECT_EQ(Kit::pixel(*buffer, {40, 30}), 0u);
    buffer->fillRect({60, 40, 70, 50}, 0x0000FF);
    screen->copyFrom(*buffer, {40, 30, 140, 90}, {40, 30});
    EXPECT_EQ(Kit::pixel(*screen, {65, 45}), contract::rgbOf(0x0000FF));
    EXPECT_EQ(Kit::pixel(*screen, {45, 35}), 0u);
    EXPECT_EQ(Kit::pixel(*screen, {39, 29}), 0xFFFFFFu);
}

TYPED_TEST_P(SurfaceContract, PicturesKeepTheirTransparencyAndCopiesDoNot)
{
    using Kit = TypeParam;
    const auto s = Kit::make({0, 0, 100, 100});
    s->fillRect({0, 0, 100, 100}, 0x00FF00);
    const PictureRef holdLike = Kit::square(32, 0xFF0000C0, 8);
    ASSERT_TRUE(holdLike);
    EXPECT_EQ(holdLike->width(), 32);
    s->drawPicture({10, 10}, *holdLike);
    EXPECT_EQ(Kit::pixel(*s, {26, 26}), 0x0000C0u) << "the opaque middle";
    EXPECT_EQ(Kit::pixel(*s, {12, 12}), contract::rgbOf(0x00FF00)) << "the transparent border";
    const PictureRef tile = Kit::square(32, 0xFF804020, 0);
    s->copyPicture({60, 60}, *tile, {0, 0, 10, 10});
    EXPECT_EQ(Kit::pixel(*s, {65, 65}), 0x804020u);
    EXPECT_EQ(Kit::pixel(*s, {71, 65}), contract::rgbOf(0x00FF00));
}

// The shared drawing through the surface: the climber's head and the gauges in every frame of twenty turns.
TYPED_TEST_P(SurfaceContract, TheSharedDrawingShowsTheClimberAndTheGaugesInEveryFrame)
{
    using Kit = TypeParam;
    const Art art = contract::plainArt<Kit>();
    RouteFixture f(640, 480, 21);
    ASSERT_TRUE(startRoute(f.world));
    placeBelayer(f.world);
    const auto screen = Kit::make(f.world.client);
    paintFull(f.world, *screen, art);
    EXPECT_EQ(Kit::pixel(*screen, {300, 300}), 0x282828u) << "route 1 shows tile 2";
    for (int32_t turn = 0; turn < 20; ++turn) {
        Turn worked;
        ASSERT_TRUE(startTurn(f.world, worked));
        int32_t frames = 0;
        drawTurn(f.world, worked, art, *screen, [&] {
            ++frames;
            EXPECT_EQ(Kit::pixel(*screen, {7, 40}), 0x010203u) << "the gauges in frame " << frames;
        });
        EXPECT_EQ(frames, kFramesPerTurn);
        const TurnResult result = finishTurn(f.world, worked);
        if (result.outcome == Outcome::Restart) {
            placeBelayer(f.world);
            paintFull(f.world, *screen, art);
        }
        const Point head = worked.frames.back().pose.headCentre;
        if (result.outcome == Outcome::Climb && head.x > 2 && head.x < 638 && head.y > 2 && head.y < 478) {
            EXPECT_TRUE(contract::colourNear<Kit>(*screen, head, 0x000000, 2)) << "turn " << turn;
        }
    }
}

// A saver draws a turn's later frames ahead, each in a buffer of its own: every frame shows the same pixels, in the
// same rectangles, as when each frame is drawn onto the screen in its turn.
TYPED_TEST_P(SurfaceContract, FramesDrawnAheadShowWhatFramesDrawnInTurnShow)
{
    using Kit = TypeParam;
    const Art art = contract::plainArt<Kit>();
    RouteFixture inTurn(640, 480, 21), ahead(640, 480, 21);
    for (World* world : {&inTurn.world, &ahead.world}) {
        ASSERT_TRUE(startRoute(*world));
        placeBelayer(*world);
    }
    const auto inTurnScreen = Kit::make(inTurn.world.client), aheadScreen = Kit::make(ahead.world.client);
    paintFull(inTurn.world, *inTurnScreen, art);
    paintFull(ahead.world, *aheadScreen, art);
    int32_t framesAhead = 0;
    for (int32_t turn = 0; turn < 12; ++turn) {
        Turn inTurnTurn, aheadTurn;
        ASSERT_TRUE(startTurn(inTurn.world, inTurnTurn));
        ASSERT_TRUE(startTurn(ahead.world, aheadTurn));
        TurnAnimation one, other;
        one.begin(inTurn.world, inTurnTurn, art, *inTurnScreen);
        other.begin(ahead.world, aheadTurn, art, *aheadScreen);
        for (int32_t frame = 1; frame <= kFramesPerTurn; ++frame) {
            std::vector<Rect> changed, changedAhead;
            one.drawNextFrame(inTurn.world, art, *inTurnScreen, changed);
            other.drawNextFrame(ahead.world, art, *aheadScreen, changedAhead);
            if (frame == 1) {
                other.drawAhead(ahead.world, *aheadScreen);
                framesAhead += other.framesAhead();
            }
            ASSERT_EQ(changed, changedAhead) << "turn " << turn << " frame " << frame;
            for (const Rect& part : changed) {
                Point first;
                ASSERT_EQ(contract::differingPixels<Kit>(*inTurnScreen, *aheadScreen, part, first), 0)
                    << "turn " << turn << " frame " << frame << ", first at " << first.x << "," << first.y;
            }
        }
        one.end();
        other.end();
        const TurnResult result = finishTurn(inTurn.world, inTurnTurn);
        ASSERT_EQ(finishTurn(ahead.world, aheadTurn).outcome, result.outcome);
        if (result.outcome == Outcome::Restart) {
            placeBelayer(inTurn.world);
            placeBelayer(ahead.world);
            paintFull(inTurn.world, *inTurnScreen, art);
            paintFull(ahead.world, *aheadScreen, art);
        }
    }
    EXPECT_GT(framesAhead, 9 * 6) << "most turns' frames were drawn ahead";
}

REGISTER_TYPED_TEST_SUITE_P(SurfaceContract, BoxesExcludeTheirRightAndBottomEdges,
                            NothingIsDrawnOutsideTheClipOrTheSurface, CopiesOnlyWhatTheSourceHas,
                            ReducesEachBlockToItsAverage, AnOffscreenSurfaceIsOfTheSameKindAndStartsBlack,
                            PicturesKeepTheirTransparencyAndCopiesDoNot,
                            TheSharedDrawingShowsTheClimberAndTheGaugesInEveryFrame,
                            FramesDrawnAheadShowWhatFramesDrawnInTurnShow);
