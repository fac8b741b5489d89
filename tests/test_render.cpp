// Drawing: the surface's rules, the figure and its rope, the scene, the gauges and the animated turn, probed
// pixel by pixel.
#include "hand_world.h"
#include "printers.h"
#include "body/contacts.h"
#include "body/pose.h"
#include "climbing/turn.h"
#include "render/animation.h"
#include "render/bounds.h"
#include "render/figure.h"
#include "render/fps.h"
#include "platform/linux/qtsurface.h"
#include "resources/art.h"
#include "render/scene.h"
#include "wall/route.h"
#include "route_fixture.h"
#include "surface_contract.h"

#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>
#include <cstring>
#include <gtest/gtest.h>

namespace {

constexpr uint32_t kDefaultColours[9] = {0x000000, 0x00FFFF, 0x00FFFF, 0x408080, 0x800000,
                                         0x800000, 0x0000FF, 0x000080, 0x000080};

QRgb rgbOf(uint32_t colourRef)
{
    return colourOf(colourRef).rgb();
}

QRgb pixelAt(const QtSurface& s, Point p)
{
    const double r = s.pixelRatio();
    return s.image().pixel(static_cast<int>((p.x - s.area().left + 0.5) * r),
                           static_cast<int>((p.y - s.area().top + 0.5) * r)) |
        0xFF000000u;
}

// True when some pixel within `radius` of p has exactly the colour.
bool colourNear(const QtSurface& s, Point p, uint32_t colourRef, int32_t radius = 1)
{
    for (int32_t dy = -radius; dy <= radius; ++dy)
        for (int32_t dx = -radius; dx <= radius; ++dx) {
            const Point q{p.x + dx, p.y + dy};
            if (q.x >= s.area().left && q.x < s.area().right && q.y >= s.area().top && q.y < s.area().bottom &&
                pixelAt(s, q) == rgbOf(colourRef))
                return true;
        }
    return false;
}

// The point halfway along the rope curve between two points.
Point ropeMiddle(Point from, Point to)
{
    Point c[4];
    ropeCurve(from, to, c);
    return {(c[0].x + 3 * c[1].x + 3 * c[2].x + c[3].x) / 8, (c[0].y + 3 * c[1].y + 3 * c[2].y + c[3].y) / 8};
}

// A small world: size 5, default colours, a 1024 by 768 client, a few holds and no cracks.
struct SceneWorld {
    World world;
    explicit SceneWorld(const std::vector<Hold>& holds = {}, const std::vector<Crack>& cracks = {})
    {
        buildWorld(world, {0, 0, 1024, 768}, holds, cracks);
        std::copy(std::begin(kDefaultColours), std::end(kDefaultColours), world.colours);
        world.routeNumber = 2;
        world.anchorCount = 1;
        world.belayerAssignment = {-1, -1, -800, -840};
        placeBelayer(world);
    }
};

Pose climberPose(const World& world)
{
    Pose pose;
    solvePose(world, {{480, 320}, {520, 330}, {460, 440}, {560, 450}}, pose, PoseMode::Climber);
    return pose;
}

// The surface's contract, as every platform's surface keeps it (tests/surface_contract.h), on the Qt surface.
struct QtKit {
    static std::unique_ptr<Surface> make(Rect area) { return std::make_unique<QtSurface>(area); }
    static uint32_t pixel(const Surface& s, Point p) { return pixelAt(static_cast<const QtSurface&>(s), p) & 0xFFFFFF; }
    static PictureRef square(int32_t size, uint32_t argb, int32_t border)
    {
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(0);
        for (int32_t y = border; y < size - border; ++y)
            for (int32_t x = border; x < size - border; ++x)
                image.setPixel(x, y, argb);
        return qtPicture(image);
    }
};
INSTANTIATE_TYPED_TEST_SUITE_P(Qt, SurfaceContract, QtKit);

// Beyond the contract, the Qt surface centres a ball on its pixel.
TEST(Surface, BallsAreCentredOnTheirPixel)
{
    QtSurface s({0, 0, 64, 64});
    s.fillRect({0, 0, 64, 64}, 0);
    s.selectPen(kNullPen);
    s.selectBrush({0xFFFFFF, true});
    s.ellipse(30, 30, 41, 41);
    EXPECT_EQ(pixelAt(s, {30, 35}) & 0xFFFFFF, pixelAt(s, {40, 35}) & 0xFFFFFF);
    EXPECT_EQ(pixelAt(s, {35, 30}) & 0xFFFFFF, pixelAt(s, {35, 40}) & 0xFFFFFF);
}

TEST(Surface, HighDensityScreensDrawAtFullResolution)
{
    QtSurface s({0, 0, 40, 30}, 2.0);
    EXPECT_EQ(s.image().width(), 80);
    EXPECT_EQ(s.image().height(), 60);
    s.fillRect({0, 0, 40, 30}, 0);
    s.setPixel({5, 5}, 0xFFFFFF);
    EXPECT_EQ(s.image().pixel(10, 10) | 0xFF000000u, rgbOf(0xFFFFFF));
    EXPECT_EQ(s.image().pixel(11, 11) | 0xFF000000u, rgbOf(0xFFFFFF));
    EXPECT_EQ(s.image().pixel(12, 10) | 0xFF000000u, rgbOf(0));
}

// Copies between high-density surfaces over different parts of the client rectangle keep every device pixel:
// each lands where the client coordinates say, and the destination's clip holds.
TEST(Surface, HighDensityCopiesKeepEveryDevicePixel)
{
    QtSurface from({10, 20, 60, 70}, 2.0);
    QImage& source = const_cast<QImage&>(from.image());
    for (int y = 0; y < source.height(); ++y)
        for (int x = 0; x < source.width(); ++x)
            source.setPixel(x, y, qRgb(x * 2, y * 2, (x + y) % 256));
    QtSurface to({0, 0, 100, 100}, 2.0);
    to.setClip({0, 0, 100, 60});
    to.copyFrom(from, {15, 25, 45, 75}, {30, 40}); // the client rows 70 to 74 are not in the source
    for (int y = 0; y < to.image().height(); ++y)
        for (int x = 0; x < to.image().width(); ++x) {
            // Device pixel (x, y) of the destination shows client (x / 2 - 15, y / 2 - 15) of the source's copy.
            const bool copied = x >= 60 && x < 120 && y >= 80 && y < 120;
            const QRgb expected = copied ? source.pixel(x - 60 + 10, y - 80 + 10) : qRgb(0, 0, 0);
            ASSERT_EQ(to.image().pixel(x, y), expected) << x << "," << y;
        }
}

// Text is skipped where it cannot reach the clip, and only there: a clip holding nothing but the text's topmost,
// lowest, leftmost or rightmost lit pixels gets them as a whole drawing does.
TEST(Surface, TextReachingTheClipIsDrawnThereAsInAWholeDrawing)
{
    const std::string line = "\xC3\x89vellomar jgqpy"; // an accent above, descenders below
    QtSurface whole({0, 0, 400, 100});
    whole.text({20, 20}, line, 0xFFFFFF, 30);
    Rect lit = {400, 100, 0, 0};
    for (int32_t y = 0; y < 100; ++y)
        for (int32_t x = 0; x < 400; ++x)
            if ((pixelAt(whole, {x, y}) & 0xFFFFFF) != 0)
                lit = {std::min(lit.left, x), std::min(lit.top, y), std::max(lit.right, x + 1),
                       std::max(lit.bottom, y + 1)};
    ASSERT_FALSE(isEmptyRect(lit));
    for (const Rect& clip : {Rect{0, lit.top, 400, lit.top + 1}, Rect{0, lit.bottom - 1, 400, lit.bottom},
                             Rect{lit.left, 0, lit.left + 1, 100}, Rect{lit.right - 1, 0, lit.right, 100}}) {
        QtSurface part({0, 0, 400, 100});
        part.setClip(clip);
        part.text({20, 20}, line, 0xFFFFFF, 30);
        for (int32_t y = clip.top; y < clip.bottom; ++y)
            for (int32_t x = clip.left; x < clip.right; ++x)
                ASSERT_EQ(pixelAt(part, {x, y}), pixelAt(whole, {x, y})) << x << "," << y;
    }
}

// The rock tiles are read when first drawn, and then they are their files' pictures, held opaque; a file that
// cannot be read draws nothing.
TEST(LoadArt, TilesAreReadWhenFirstDrawnAsTheirFiles)
{
    const Art art = loadArt();
    ASSERT_EQ(art.backgrounds.size(), 6u);
    for (const auto& [number, tile] : art.backgrounds) {
        EXPECT_EQ(tile->width(), 256);
        EXPECT_EQ(tile->height(), 256);
        const QImage& drawn = static_cast<const QtPicture&>(*tile).image();
        EXPECT_EQ(drawn.format(), QImage::Format_RGB32);
        EXPECT_TRUE(drawn == readPicture(art::bitmapPath(QStringLiteral("back%1").arg(number)))) << number;
    }
    QtSurface s({0, 0, 8, 8});
    s.drawPicture({0, 0}, QtPicture(QStringLiteral("/nonexistent.png"), QSize(4, 4)));
    EXPECT_EQ(pixelAt(s, {1, 1}), rgbOf(0));
}

TEST(DrawFigure, EveryPartInItsColourAndTheRopeToTheWaist)
{
    SceneWorld w;
    w.world.anchors[0] = {800, 700, 0, 0};
    const Pose pose = climberPose(w.world);
    QtSurface s({0, 0, 1024, 768});
    s.fillRect({0, 0, 1024, 768}, 0x808080);
    drawFigure(s, w.world, pose, FigureRole::Climber);
    EXPECT_EQ(pixelAt(s, pose.headCentre), rgbOf(kDefaultColours[0]));
    const Point chest = {(pose.leftShoulder.x + pose.rightHip.x) / 2, (pose.leftShoulder.y + pose.rightHip.y) / 2};
    EXPECT_EQ(pixelAt(s, chest), rgbOf(kDefaultColours[1]));
    EXPECT_EQ(pixelAt(s, pose.leftHand), rgbOf(kDefaultColours[3]));
    EXPECT_EQ(pixelAt(s, pose.leftKnee), rgbOf(kDefaultColours[5]));
    EXPECT_TRUE(colourNear(s, ropeMiddle({800, 700}, pose.waist), kDefaultColours[6]));

    // The belayer is the same body without a rope.
    QtSurface b({0, 0, 1024, 768});
    b.fillRect({0, 0, 1024, 768}, 0x808080);
    drawFigure(b, w.world, pose, FigureRole::Belayer);
    EXPECT_EQ(pixelAt(b, pose.headCentre), rgbOf(kDefaultColours[0]));
    EXPECT_FALSE(colourNear(b, ropeMiddle({800, 700}, pose.waist), kDefaultColours[6], 3));
}

TEST(DrawFigure, AClippingHandCarriesTheRopeFromThePreviousAnchor)
{
    SceneWorld w;
    w.world.anchorCount = 3;
    w.world.anchors[0] = {100, 760, 0, 0};
    w.world.anchors[1] = {150, 500, 0, 0};
    w.world.anchors[2] = {900, 100, 0, 0};
    w.world.clipHand = 2;
    const Pose pose = climberPose(w.world);
    QtSurface s({0, 0, 1024, 768});
    s.fillRect({0, 0, 1024, 768}, 0x808080);
    drawFigure(s, w.world, pose, FigureRole::Climber);
    EXPECT_TRUE(colourNear(s, ropeMiddle({150, 500}, pose.rightHand), kDefaultColours[6]));
    EXPECT_FALSE(colourNear(s, ropeMiddle({900, 100}, pose.waist), kDefaultColours[6], 3));
}

TEST(DrawLimbSegment, CoincidingEndsFillNothing)
{
    QtSurface s({0, 0, 40, 40});
    s.fillRect({0, 0, 40, 40}, 0);
    s.selectPen(kNullPen);
    s.selectBrush({0xFFFFFF, true});
    drawLimbSegment(s, {20, 20}, 6, {20, 20}, 6);
    EXPECT_EQ(pixelAt(s, {20, 20}), rgbOf(0));
    drawLimbSegment(s, {20, 10}, 6, {20, 30}, 3);
    EXPECT_EQ(pixelAt(s, {24, 11}), rgbOf(0xFFFFFF)) << "6 wide at the top";
    EXPECT_EQ(pixelAt(s, {24, 29}), rgbOf(0)) << "3 wide at the bottom";
}

TEST(RopeCurve, SagsAThirdOfItsLength)
{
    Point c[4];
    ropeCurve({100, 200}, {130, 200}, c);
    EXPECT_EQ(c[1], (Point{110, 210}));
    EXPECT_EQ(c[2], (Point{120, 210}));
    ropeCurve({0, 0}, {-30, -3}, c);
    EXPECT_EQ(c[1], (Point{-10, -1 + 10}));
}

// Art whose pictures are flat squares of known colours, so that pixels tell which one was drawn.
Art flatArt(bool withTiles, bool withHoldIcons)
{
    Art art;
    auto square = [](int size, QRgb colour) {
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(colour);
        return image;
    };
    if (withTiles)
        for (int32_t n = 1; n <= 6; ++n)
            art.backgrounds[n] = qtPicture(square(256, qRgb(20 * n, 20 * n, 20 * n)));
    if (withHoldIcons)
        for (int32_t id = 1000; id <= 1009; ++id)
            art.icons[id] = qtPicture(square(32, qRgb(0, 0, 100 + id - 1000)));
    for (int32_t id = 118; id <= 124; ++id)
        art.icons[id] = qtPicture(square(32, qRgb(200, id, 0)));
    return art;
}

TEST(PaintScene, TilesFollowTheRouteAndPartialRepaintsMatchTheFullOne)
{
    SceneWorld w({{400, 300, 1003, 0}, {650, 500, 1004, 1}});
    const Art art = flatArt(true, true);
    QtSurface full({0, 0, 1024, 768});
    ASSERT_EQ(paintScene(w.world, full, art), 1);
    EXPECT_EQ(pixelAt(full, {10, 700}), qRgb(60, 60, 60)) << "route 2 uses the third tile";

    QtSurface part({0, 0, 1024, 768});
    part.fillRect({0, 0, 1024, 768}, 0x0000FF);
    part.setClip({300, 260, 700, 600});
    paintScene(w.world, part, art);
    for (int32_t y = 250; y < 610; y += 7)
        for (int32_t x = 290; x < 710; x += 7) {
            const bool inside = x >= 300 && x < 700 && y >= 260 && y < 600;
            ASSERT_EQ(pixelAt(part, {x, y}), inside ? pixelAt(full, {x, y}) : rgbOf(0x0000FF)) << x << "," << y;
        }
    // Hold 1 is chalked: chalk picture 118 + 1 % 7 over its hold picture.
    EXPECT_EQ(pixelAt(full, {650, 500}), qRgb(200, 119, 0));
    EXPECT_EQ(pixelAt(full, {400, 300}), qRgb(0, 0, 103));
}

// A partial repaint skips the cracks it cannot reach, and only those: every pixel inside the clip is as in a
// full paint, with cracks inside, across the edge, and outside with only their white line or their shadow
// reaching in.
TEST(PaintScene, CracksReachingIntoThePartialRepaintAreDrawnThere)
{
    const std::vector<Crack> cracks = {
        {400, 300, 450, 350}, // inside
        {250, 400, 350, 420}, // across the left edge
        {297, 300, 297, 400}, // left of it, its white line two pixels to the right
        {500, 180, 600, 190}, // above it, its shadow running down into it
        {900, 700, 950, 720}, // far off
    };
    SceneWorld w({}, cracks);
    const Art art = flatArt(true, true);
    QtSurface full({0, 0, 1024, 768});
    paintScene(w.world, full, art);
    QtSurface part({0, 0, 1024, 768});
    const Rect clip = {300, 260, 700, 600};
    part.setClip(clip);
    paintScene(w.world, part, art);
    int32_t crackPixels = 0;
    for (int32_t y = clip.top; y < clip.bottom; ++y)
        for (int32_t x = clip.left; x < clip.right; ++x) {
            ASSERT_EQ(pixelAt(part, {x, y}), pixelAt(full, {x, y})) << x << "," << y;
            crackPixels += pixelAt(full, {x, y}) != qRgb(60, 60, 60);
        }
    EXPECT_GT(crackPixels, 200) << "the cracks show inside the clip";
}

// A tile whose file gives its size but not its pixels keeps that size once the read has failed: the scene lays
// its tiles out by it, and paints over the rock where it would lie with nothing, rather than fail.
TEST(PaintScene, ATileWhosePixelsCannotBeReadKeepsItsSize)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QImage whole(64, 32, QImage::Format_RGB32);
    whole.fill(qRgb(90, 90, 90));
    const QString path = folder.filePath(QStringLiteral("back.png"));
    ASSERT_TRUE(whole.save(path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.resize(file.size() - 16)); // the size in its header, its pixels cut short
    file.close();
    const auto tile = std::make_shared<QtPicture>(path, QImageReader(path).size());
    EXPECT_TRUE(tile->image().isNull());
    EXPECT_EQ(tile->width(), 64);
    EXPECT_EQ(tile->height(), 32);
    SceneWorld w;
    Art art = flatArt(false, true);
    for (int32_t n = 1; n <= 6; ++n)
        art.backgrounds[n] = tile;
    QtSurface screen({0, 0, 1024, 768});
    EXPECT_EQ(paintScene(w.world, screen, art), 1);
}

TEST(PaintScene, MissingPicturesFallBack)
{
    SceneWorld w({{400, 300, 1003, 0}, {600, 301, 1004, 0}, {-100, -100, 1000, 0}});
    QtSurface s({0, 0, 1024, 768});
    ASSERT_EQ(paintScene(w.world, s, flatArt(false, false)), 1);
    EXPECT_EQ(pixelAt(s, {10, 700}), rgbOf(0xC0C0C0));
    // Even holds are marked up and left of their white pixel, odd ones down and right.
    EXPECT_EQ(pixelAt(s, {400, 300}), rgbOf(0xFFFFFF));
    EXPECT_EQ(pixelAt(s, {399, 300}), rgbOf(0x808080));
    EXPECT_EQ(pixelAt(s, {400, 299}), rgbOf(0x808080));
    EXPECT_EQ(pixelAt(s, {600, 301}), rgbOf(0xFFFFFF));
    EXPECT_EQ(pixelAt(s, {601, 301}), rgbOf(0x808080));
    EXPECT_EQ(pixelAt(s, {600, 302}), rgbOf(0x808080));
}

TEST(PaintScene, HoldsWithinHalfAnIconOfTheClipArePainted)
{
    // Pictures wider than the usual 32 pixels show whether a hold just left of the clip box was painted.
    SceneWorld w({{284, 400, 1000, 0}, {283, 450, 1000, 0}, {500, 244, 1000, 0}, {500, 243, 1001, 0}});
    Art art = flatArt(true, true);
    QImage large(40, 40, QImage::Format_ARGB32_Premultiplied);
    large.fill(qRgb(0, 0, 100));
    art.icons[1000] = qtPicture(large);
    large.fill(qRgb(0, 0, 101));
    art.icons[1001] = qtPicture(large);
    QtSurface s({0, 0, 1024, 768});
    s.fillRect({0, 0, 1024, 768}, 0x0000FF);
    s.setClip({300, 260, 700, 600});
    paintScene(w.world, s, art);
    EXPECT_EQ(pixelAt(s, {300, 400}), qRgb(0, 0, 100)) << "16 left of the clip: painted";
    EXPECT_NE(pixelAt(s, {300, 450}), qRgb(0, 0, 100)) << "17 left of the clip: not painted";
    EXPECT_EQ(pixelAt(s, {500, 260}), qRgb(0, 0, 100)) << "16 above the clip: painted";
    EXPECT_NE(pixelAt(s, {520, 260}), qRgb(0, 0, 101)) << "17 above the clip: not painted";
}

struct RopePiecesCase : NamedRow {
    int32_t anchorCount, clipHand, cleanIndex, seconding;
    std::vector<int32_t> piecesFrom;
};

class RopePiecesTest : public testing::TestWithParam<RopePiecesCase> {};

TEST_P(RopePiecesTest, RopeRunsBetweenTheAnchorsStillInPlace)
{
    const RopePiecesCase& c = GetParam();
    SceneWorld w;
    w.world.anchorCount = c.anchorCount;
    w.world.clipHand = c.clipHand;
    w.world.cleanIndex = c.cleanIndex;
    w.world.seconding = c.seconding;
    for (int32_t i = 1; i < 5; ++i)
        w.world.anchors[i] = {100 + 200 * i, 600 - 120 * i, 0, 0};
    QtSurface s({0, 0, 1024, 768});
    paintScene(w.world, s, flatArt(true, true));
    for (int32_t k = 0; k + 1 < std::max(c.anchorCount, 2); ++k) {
        const bool drawn = std::find(c.piecesFrom.begin(), c.piecesFrom.end(), k) != c.piecesFrom.end();
        const Point middle = ropeMiddle({w.world.anchors[k].x, w.world.anchors[k].y},
                                        {w.world.anchors[k + 1].x, w.world.anchors[k + 1].y});
        EXPECT_EQ(colourNear(s, middle, kDefaultColours[6], drawn ? 1 : 3), drawn) << "piece from anchor " << k;
    }
    EXPECT_EQ(pixelAt(s, w.world.belayerPose.headCentre) == rgbOf(kDefaultColours[0]), c.seconding == 0);
}

INSTANTIATE_TEST_SUITE_P(Table, RopePiecesTest,
                         testing::Values(RopePiecesCase{{"leading"}, 4, 0, 0, 0, {0, 1, 2}},
                                         RopePiecesCase{{"clipping"}, 4, 1, 0, 0, {0, 1}},
                                         RopePiecesCase{{"onlyTheBelay"}, 1, 0, 0, 0, {}},
                                         RopePiecesCase{{"seconding"}, 5, 0, 2, 1, {2, 3}}),
                         rowName);

TEST(PaintScene, TheBannerShowsOnTheFirstRouteOnly)
{
    for (const int32_t route : {1, 2}) {
        SceneWorld w;
        w.world.routeNumber = route;
        QtSurface s({0, 0, 1024, 768});
        paintScene(w.world, s, flatArt(true, true));
        int32_t red = 0;
        for (int32_t y = 0; y < 14; ++y)
            for (int32_t x = 0; x < 200; ++x)
                red += qRed(pixelAt(s, {x, y})) > 200 && qGreen(pixelAt(s, {x, y})) < 80;
        EXPECT_EQ(red > 20, route == 1) << "route " << route;
    }
}

TEST(PaintScene, NoRouteDrawsNothing)
{
    World world;
    QtSurface s({0, 0, 64, 64});
    s.fillRect({0, 0, 64, 64}, 0x123456);
    EXPECT_EQ(paintScene(world, s, flatArt(true, true)), 0);
    EXPECT_EQ(pixelAt(s, {30, 30}), rgbOf(0x123456));
}

struct GaugeCase {
    int32_t value;
    int32_t frame;
};

std::ostream& operator<<(std::ostream& out, const GaugeCase& c)
{
    return out << c.value;
}

class StaminaGaugeTest : public testing::TestWithParam<GaugeCase> {};
TEST_P(StaminaGaugeTest, Frame)
{
    EXPECT_EQ(staminaFrame(GetParam().value), GetParam().frame);
}
INSTANTIATE_TEST_SUITE_P(Table, StaminaGaugeTest,
                         testing::Values(GaugeCase{200, 10}, GaugeCase{189, 9}, GaugeCase{0, 0}, GaugeCase{9, 0},
                                         GaugeCase{10, 1}, GaugeCase{-29, 0}, GaugeCase{-500, 0}, GaugeCase{262, 10}));

class StrainGaugeTest : public testing::TestWithParam<GaugeCase> {};
TEST_P(StrainGaugeTest, Frame)
{
    EXPECT_EQ(strainFrame(GetParam().value), GetParam().frame);
}
INSTANTIATE_TEST_SUITE_P(Table, StrainGaugeTest,
                         testing::Values(GaugeCase{10, 1}, GaugeCase{14, 1}, GaugeCase{15, 2}, GaugeCase{94, 9},
                                         GaugeCase{95, 10}, GaugeCase{100, 10}));

TEST(DrawGauges, CopiesTheFramesColumnsToTheirPlaces)
{
    Art art;
    QImage strip(165, 45, QImage::Format_ARGB32_Premultiplied);
    for (int32_t frame = 0; frame <= 10; ++frame)
        for (int32_t x = 0; x < 15; ++x)
            for (int32_t y = 0; y < 45; ++y)
                strip.setPixel(15 * frame + x, y, qRgb(frame * 20, 0, 0));
    art.gaugeStrip = qtPicture(strip);
    QtSurface s({0, 0, 100, 100});
    s.fillRect({0, 0, 100, 100}, 0xFFFFFF);
    drawGauges(s, art, 189, 55);
    EXPECT_EQ(pixelAt(s, {7, 40}), qRgb(9 * 20, 0, 0));
    EXPECT_EQ(pixelAt(s, {27, 40}), qRgb(6 * 20, 0, 0));
    EXPECT_EQ(pixelAt(s, {7, 19}), rgbOf(0xFFFFFF));
    EXPECT_EQ(pixelAt(s, {17, 40}), rgbOf(0xFFFFFF));
    EXPECT_EQ(pixelAt(s, {7, 65}), rgbOf(0xFFFFFF));
}

// A real route on a small screen, turns animated frame by frame.
// A gauge strip whose every pixel differs, so that a gauge frame shown from the wrong place is seen.
std::shared_ptr<const Picture> gradientGaugeStrip()
{
    QImage strip(165, 45, QImage::Format_ARGB32_Premultiplied);
    for (int32_t x = 0; x < 165; ++x)
        for (int32_t y = 0; y < 45; ++y)
            strip.setPixel(x, y, qRgb(x, y, 7));
    return qtPicture(strip);
}

struct AnimatedRoute : RouteFixture {
    Art art = flatArt(true, true);
    QtSurface screen;
    AnimatedRoute(int32_t width, int32_t height, int64_t seed)
        : RouteFixture(width, height, seed), screen({0, 0, width, height})
    {
        startRoute(world);
        placeBelayer(world);
        paintFull(world, screen, art);
    }
    // Finishes a drawn turn as the saver does: a new route gets its belayer and a full repaint of `shown`.
    TurnResult finish(const Turn& turn, Surface& shown)
    {
        const TurnResult result = finishTurn(world, turn);
        if (result.outcome == Outcome::Restart) {
            placeBelayer(world);
            paintFull(world, shown, art);
        }
        return result;
    }
};

TEST(AnimateTurn, EveryFrameShowsTheClimberAndTheGauges)
{
    AnimatedRoute route(640, 480, 21);
    QImage strip(165, 45, QImage::Format_ARGB32_Premultiplied);
    strip.fill(qRgb(1, 2, 3));
    route.art.gaugeStrip = qtPicture(strip);
    for (int32_t turn = 0; turn < 40; ++turn) {
        Turn worked;
        ASSERT_TRUE(startTurn(route.world, worked));
        TurnAnimation animation;
        animation.begin(route.world, worked, route.art, route.screen);
        while (!animation.allFramesDrawn()) {
            std::vector<Rect> changed;
            animation.drawNextFrame(route.world, route.art, route.screen, changed);
            const Point head = worked.frames[animation.framesDrawn() - 1].pose.headCentre;
            if (head.x >= 0 && head.x < 640 && head.y >= 0 && head.y < 480) {
                ASSERT_TRUE(colourNear(route.screen, head, kDefaultColours[0])) << "turn " << turn;
            }
            ASSERT_EQ(pixelAt(route.screen, {7, 40}), qRgb(1, 2, 3));
            ASSERT_FALSE(changed.empty());
        }
        animation.end();
        route.finish(worked, route.screen);
    }
}

// What a frame shows: the screen as it was before the turn, with the part of the turn's dirty rectangle on the
// screen painted afresh in a buffer of its own (the scene, this frame's climber and the belayer over it), and the
// gauges.
void paintWholeFrame(const World& world, const Art& art, const QtSurface& before, QtSurface& expected,
                     const TurnFrame& frame)
{
    const Rect area = intersectRects(world.dirtyRect, world.client);
    const std::unique_ptr<Surface> scene = expected.makeOffscreen(area);
    scene->setClip(area);
    paintScene(world, *scene, art);
    drawFigure(*scene, world, frame.pose, FigureRole::Climber);
    if (world.seconding == 0)
        drawFigure(*scene, world, world.belayerPose, FigureRole::Belayer);
    expected.copyFrom(before, world.client, {0, 0});
    expected.copyFrom(*scene, area, {area.left, area.top});
    drawGauges(expected, art, world.stamina, frame.strain);
}

// True when every device pixel that differs between the two images lies in one of the rectangles (client pixels).
bool differencesWithin(const QImage& a, const QImage& b, const std::vector<Rect>& rects, double ratio)
{
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            if (a.pixel(x, y) == b.pixel(x, y))
                continue;
            // A device pixel that a rectangle covers in part counts as in it, as a host shows it.
            if (std::none_of(rects.begin(), rects.end(), [&](const Rect& r) {
                    return x + 1 > r.left * ratio && x < r.right * ratio && y + 1 > r.top * ratio &&
                        y < r.bottom * ratio;
                }))
                return false;
        }
    return true;
}

// Frames after the first show only what moved; each is still the whole picture, and every pixel that changed is
// named. At a fractional ratio, where copies blend at their edges, each frame is drawn as ever and its changes
// are named too.
TEST(AnimateTurn, EachFrameIsTheWholePictureWithEveryChangeNamed)
{
    for (const double ratio : {1.0, 2.0, 1.5}) {
        AnimatedRoute route(640, 480, 5);
        route.art.gaugeStrip = gradientGaugeStrip();
        QtSurface screen(route.world.client, ratio), before(route.world.client, ratio),
            expected(route.world.client, ratio);
        paintFull(route.world, screen, route.art);
        for (int32_t turn = 0; turn < 25; ++turn) {
            before.copyFrom(screen, route.world.client, {0, 0});
            Turn worked;
            ASSERT_TRUE(startTurn(route.world, worked));
            TurnAnimation animation;
            animation.begin(route.world, worked, route.art, screen);
            while (!animation.allFramesDrawn()) {
                const QImage last = screen.image().copy();
                std::vector<Rect> changed;
                animation.drawNextFrame(route.world, route.art, screen, changed);
                paintWholeFrame(route.world, route.art, before, expected, worked.frames[animation.framesDrawn() - 1]);
                ASSERT_TRUE(ratio == 1.5 || screen.image() == expected.image())
                    << "ratio " << ratio << " turn " << turn << " frame " << animation.framesDrawn();
                ASSERT_TRUE(differencesWithin(last, screen.image(), changed, ratio))
                    << "ratio " << ratio << " turn " << turn << " frame " << animation.framesDrawn();
            }
            animation.end();
            route.finish(worked, screen);
        }
    }
}

// While the climber is far from the belayer, the frames after the first leave the belayer out.
TEST(AnimateTurn, LaterFramesNameOnlyWhereTheClimberMoved)
{
    AnimatedRoute route(1024, 768, 9);
    int32_t farFrames = 0;
    for (int32_t turn = 0; turn < 40; ++turn) {
        Turn worked;
        ASSERT_TRUE(startTurn(route.world, worked));
        TurnAnimation animation;
        animation.begin(route.world, worked, route.art, route.screen);
        Rect lastBox;
        while (!animation.allFramesDrawn()) {
            std::vector<Rect> changed;
            animation.drawNextFrame(route.world, route.art, route.screen, changed);
            const Pose& pose = worked.frames[animation.framesDrawn() - 1].pose;
            const Rect box = figureBox(route.world, pose, FigureRole::Climber);
            const Rect belayer = figureBox(route.world, route.world.belayerPose, FigureRole::Belayer);
            const bool far = isEmptyRect(intersectRects(unionRects(lastBox, box), belayer));
            lastBox = box;
            if (animation.framesDrawn() == 1 || route.world.seconding || !far)
                continue;
            ++farFrames;
            for (const Rect& r : changed)
                ASSERT_TRUE(isEmptyRect(intersectRects(r, belayer))) << "turn " << turn;
        }
        animation.end();
        route.finish(worked, route.screen);
    }
    EXPECT_GT(farFrames, 50);
}

TEST(AnimateTurn, DirtyRectanglesOffTheScreenAreHarmless)
{
    // Narrow and tiny screens put the figure and its belayer partly or wholly outside the client area.
    for (const auto& [width, height] : {std::pair{152, 112}, std::pair{1, 1}, std::pair{40, 900}}) {
        AnimatedRoute route(width, height, 3);
        for (int32_t turn = 0; turn < 60; ++turn) {
            Turn worked;
            ASSERT_TRUE(startTurn(route.world, worked));
            drawTurn(route.world, worked, route.art, route.screen, [] {});
            route.finish(worked, route.screen);
        }
    }
}

// The object representation of a world and of its tables, scratch slots included.
std::vector<unsigned char> worldBytes(const World& world)
{
    const size_t holdBytes = sizeof(Hold) * size_t(world.holdCount + kScratchSlots);
    const size_t crackBytes = sizeof(Crack) * size_t(std::max(world.crackCount, 1));
    // Sized once and copied into: GCC 12 at -O3 misreads a vector growing by insert as an overrun.
    std::vector<unsigned char> bytes(sizeof(World) + holdBytes + crackBytes);
    std::memcpy(bytes.data(), static_cast<const void*>(&world), sizeof(World));
    std::memcpy(bytes.data() + sizeof(World), static_cast<const void*>(world.holds.get()), holdBytes);
    std::memcpy(bytes.data() + sizeof(World) + holdBytes, static_cast<const void*>(world.cracks.get()), crackBytes);
    return bytes;
}

// Drawing changes nothing of the climb: whole turns drawn in turn and ahead, at a whole and a fractional ratio,
// and full repaints, leave every byte of the world as startTurn left it.
TEST(AnimateTurn, DrawingLeavesTheWorldAsItWas)
{
    for (const double ratio : {1.0, 1.5}) {
        AnimatedRoute route(800, 600, 8);
        QtSurface screen(route.world.client, ratio);
        int32_t restarts = 0;
        for (int32_t turn = 0; turn < 300; ++turn) {
            Turn worked;
            ASSERT_TRUE(startTurn(route.world, worked));
            const std::vector<unsigned char> before = worldBytes(route.world);
            TurnAnimation animation;
            animation.begin(route.world, worked, route.art, screen);
            std::vector<Rect> changed;
            while (!animation.allFramesDrawn()) {
                animation.drawNextFrame(route.world, route.art, screen, changed);
                if (turn % 2 == 0 && animation.framesDrawn() == 1)
                    animation.drawAhead(route.world, screen);
            }
            animation.end();
            paintFull(route.world, screen, route.art);
            ASSERT_TRUE(worldBytes(route.world) == before) << "ratio " << ratio << " turn " << turn;
            restarts += route.finish(worked, screen).outcome == Outcome::Restart;
        }
        EXPECT_GT(restarts, 0) << "a new route was drawn too";
    }
}

// The frames show the poses and strains of the turn they are given, whatever they are: here a real turn's frames
// in reverse, each with its own strain.
TEST(AnimateTurn, FramesShowThePosesAndStrainsOfTheTurnGiven)
{
    AnimatedRoute route(640, 480, 5);
    route.art.gaugeStrip = gradientGaugeStrip();
    QtSurface before(route.world.client), expected(route.world.client);
    int32_t movingTurns = 0;
    for (int32_t turn = 0; turn < 12; ++turn) {
        Turn worked;
        ASSERT_TRUE(startTurn(route.world, worked));
        Turn reversed = worked;
        std::reverse(reversed.frames.begin(), reversed.frames.end());
        for (int32_t k = 0; k < kFramesPerTurn; ++k)
            reversed.frames[k].strain = 10 * (k + 1);
        movingTurns += worked.move.from != worked.move.to;
        before.copyFrom(route.screen, route.world.client, {0, 0});
        TurnAnimation animation;
        animation.begin(route.world, reversed, route.art, route.screen);
        while (!animation.allFramesDrawn()) {
            std::vector<Rect> changed;
            animation.drawNextFrame(route.world, route.art, route.screen, changed);
            paintWholeFrame(route.world, route.art, before, expected, reversed.frames[animation.framesDrawn() - 1]);
            ASSERT_TRUE(route.screen.image() == expected.image())
                << "turn " << turn << " frame " << animation.framesDrawn();
        }
        animation.end();
        // The screen ends on the turn's first pose; a full repaint puts the climber where the turn left it.
        route.finish(worked, route.screen);
        paintFull(route.world, route.screen, route.art);
    }
    EXPECT_GT(movingTurns, 6);
}

// A screen that changes size starts a new wall whatever the last turn left behind: the picture and the state
// are those of a saver started on that wall, with no clip in hand, no cleaning reach, no rest and no second.
struct PendingCase : NamedRow {
    bool (*leftBehind)(const World&, const TurnResult&);
};

class ResizeAfterTurnTest : public testing::TestWithParam<PendingCase> {};

TEST_P(ResizeAfterTurnTest, StartsTheNewWallAfresh)
{
    AnimatedRoute route(1024, 768, 11);
    Turn worked;
    TurnResult result;
    int32_t turn = 0;
    do {
        ASSERT_LT(++turn, 3000) << "no turn left that state behind";
        ASSERT_TRUE(runTurn(route.world, worked, result));
        if (result.outcome == Outcome::Restart)
            placeBelayer(route.world);
    } while (!GetParam().leftBehind(route.world, result));

    route.world.client = {0, 0, 700, 500};
    ASSERT_EQ(restartRouteAfresh(route.world), 1);
    placeBelayer(route.world);
    QtSurface resized({0, 0, 700, 500});
    paintFull(route.world, resized, route.art);

    AnimatedRoute fresh(700, 500, 11);
    fresh.world.routeNumber = route.world.routeNumber - 1;
    ASSERT_EQ(restartRoute(fresh.world), 1);
    placeBelayer(fresh.world);
    paintFull(fresh.world, fresh.screen, fresh.art);
    expectNothingPending(route.world);
    EXPECT_EQ(route.world.limbs, fresh.world.limbs);
    EXPECT_TRUE(resized.image() == fresh.screen.image()) << "after turn " << turn;

    // And the climb goes on from there as it does on the fresh wall.
    for (int32_t k = 0; k < 20; ++k) {
        Turn a, b;
        TurnResult ra, rb;
        ASSERT_TRUE(runTurn(route.world, a, ra));
        ASSERT_TRUE(runTurn(fresh.world, b, rb));
        ASSERT_EQ(a.move.to, b.move.to) << k;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, ResizeAfterTurnTest,
    testing::Values(
        PendingCase{{"clipInHand"}, [](const World& w, const TurnResult&) { return w.clipHand != 0; }},
        PendingCase{{"cleaningReach"}, [](const World& w, const TurnResult&) { return w.cleanPending != 0; }},
        PendingCase{{"fell"}, [](const World&, const TurnResult& r) { return r.falls > 0; }},
        PendingCase{{"mustRest"}, [](const World& w, const TurnResult&) { return w.mustRest != 0; }},
        PendingCase{{"seconding"}, [](const World& w, const TurnResult&) { return w.seconding && w.cleanIndex > 1; }}),
    rowName);

// The frame-rate display covers its box in the bottom-left corner, clear of the gauges and the banner, and not
// one pixel elsewhere, whatever the clip; the clip is as it was afterwards.
TEST(FrameRateDisplay, DrawnInItsBoxOnly)
{
    for (const double ratio : {1.0, 2.0}) {
        const Rect client = {0, 0, 640, 480};
        QtSurface s(client, ratio);
        s.fillRect(client, 0x123456);
        s.setClip({100, 100, 200, 200});
        drawFrameRate(s, client, {9.97, 3.25});
        EXPECT_EQ(s.clipBox(), (Rect{100, 100, 200, 200}));

        const Rect box = frameRateArea(client);
        EXPECT_EQ(box, (Rect{0, 480 - kFrameRateHeight, kFrameRateWidth, 480}));
        EXPECT_TRUE(isEmptyRect(intersectRects(box, kStaminaGauge)) && isEmptyRect(intersectRects(box, kStrainGauge)));
        int64_t outsideChanged = 0, black = 0, light = 0;
        for (int32_t y = 0; y < 480; ++y)
            for (int32_t x = 0; x < 640; ++x) {
                const QRgb p = pixelAt(s, {x, y});
                if (x >= box.left && x < box.right && y >= box.top && y < box.bottom) {
                    black += p == qRgb(0, 0, 0);
                    light += qGray(p) > 160;
                } else {
                    outsideChanged += p != rgbOf(0x123456);
                }
            }
        const int64_t area = int64_t(kFrameRateWidth) * kFrameRateHeight;
        EXPECT_EQ(outsideChanged, 0) << "ratio " << ratio;
        EXPECT_GT(black, area / 2) << "an opaque black box, ratio " << ratio;
        EXPECT_GT(light, 60) << "legible white text, ratio " << ratio;
    }
}

TEST(FrameRateDisplay, EveryReadingShowsDifferently)
{
    const Rect client = {0, 0, 200, 100};
    std::vector<QImage> pictures;
    for (const FrameRate rate :
         {FrameRate{}, FrameRate{10.0, 1.5}, FrameRate{10.0, 12.5}, FrameRate{59.9, 1.5}, FrameRate{1234.5, 250.0}}) {
        QtSurface s(client);
        drawFrameRate(s, client, rate);
        for (const QImage& earlier : pictures)
            EXPECT_NE(s.image(), earlier) << frameRateLine(rate) << " " << cpuLoadLine(rate);
        pictures.push_back(s.image());
    }
    EXPECT_EQ(frameRateLine({}), "FPS: -");
    EXPECT_EQ(frameRateLine({9.96, 2}), "FPS: 10.0");
    EXPECT_EQ(cpuLoadLine({9.96, 2.26}), "CPU: 2.3%");
}

} // namespace
