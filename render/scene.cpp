#include "render/scene.h"

#include "render/bounds.h"
#include "render/figure.h"

#include <cstdlib>

namespace {

constexpr uint32_t kLightGrey = 0xC0C0C0;
constexpr uint32_t kCrackGrey = 0x808080;
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kBannerRed = 0x0000FF;
constexpr int32_t kIconHalf = 16;

// Rock tiles on the grid that starts at the client area's origin, whatever part is repainted.
void paintBackground(const World& world, Surface& s, const Art& art, const Rect& clip)
{
    const Picture* tile = findPicture(art.backgrounds, world.routeNumber % 6 + 1);
    if (!tile) {
        s.fillRect(clip, kLightGrey);
        return;
    }
    const int32_t w = tile->width();
    const int32_t h = tile->height();
    for (int32_t x = clip.left / w * w; x < clip.right; x += w)
        for (int32_t y = clip.top / h * h; y < clip.bottom; y += h)
            s.drawPicture({x, y}, *tile);
}

// A hold without its picture: a white pixel with two grey ones beside it.
void markHold(Surface& s, Point p, int32_t index)
{
    s.setPixel(p, kWhite);
    const int32_t side = index % 2 ? 1 : -1;
    s.setPixel({p.x + side, p.y}, kCrackGrey);
    s.setPixel({p.x, p.y + side}, kCrackGrey);
}

void paintHolds(const World& world, Surface& s, const Art& art, const Rect& clip)
{
    const Rect near = {clip.left - kIconHalf, clip.top - kIconHalf, clip.right + kIconHalf, clip.bottom + kIconHalf};
    for (int32_t i = 0; i < world.holdCount; ++i) {
        const Hold& hold = world.holds[i];
        if (hold.x < near.left || hold.x >= near.right || hold.y < near.top || hold.y >= near.bottom)
            continue;
        const Point corner = {hold.x - kIconHalf, hold.y - kIconHalf};
        if (const Picture* icon = findPicture(art.icons, hold.iconId & 0xFFFF))
            s.drawPicture(corner, *icon);
        else
            markHold(s, {hold.x, hold.y}, i);
        // The smudge is chosen by the hold's place in the table, not by its picture.
        if (hold.chalked)
            if (const Picture* chalk = findPicture(art.icons, chalkNumber(i)))
                s.drawPicture(corner, *chalk);
    }
}

// One crack: a grey line, a white one beside it, and a thin shadow line off the end of a flat crack.
void drawCrack(Surface& s, const Crack& c)
{
    s.selectPen({kCrackGrey, 2, true});
    s.moveTo({c.x1, c.y1});
    s.lineTo({c.x2, c.y2});
    s.selectPen(kWhitePen);
    s.moveTo({c.x1 + 2, c.y1 + 2});
    s.lineTo({c.x2 + 2, c.y2 + 2});
    const int32_t h = (c.y1 - c.y2) / 2;
    const int32_t dx = c.x2 - c.x1;
    if (std::abs(dx) > std::abs(h)) {
        s.selectPen({kCrackGrey, 1, true});
        s.lineTo({c.x2 + h, c.y2 + dx});
    }
}

// A turn repaints only round the climber, where few of the wall's cracks are: one that cannot reach the clip is
// not drawn, as drawing it would change nothing.
void paintCracks(const World& world, Surface& s)
{
    const Rect clip = s.clipBox();
    const Pen previous = s.selectPen(kNullPen);
    for (int32_t i = 0; i < world.crackCount; ++i) {
        BoundsSurface reach;
        drawCrack(reach, world.cracks[i]);
        if (!isEmptyRect(intersectRects(reach.box(), clip)))
            drawCrack(s, world.cracks[i]);
    }
    s.selectPen(previous);
}

// The rope between the anchors still in place; the piece to the climber is drawn with the climber.
void paintRopeBetweenAnchors(const World& world, Surface& s)
{
    const Pen previous = s.selectPen({world.colours[colourIndex(BodyColour::Rope)], 2, true});
    const int32_t n = world.clipHand ? world.anchorCount - 1 : world.anchorCount;
    if (world.anchorCount > 1 && world.cleanIndex + 1 < n)
        for (int32_t k = world.cleanIndex; k <= n - 2; ++k)
            drawRopeSegment(s, {world.anchors[k].x, world.anchors[k].y},
                            {world.anchors[k + 1].x, world.anchors[k + 1].y});
    s.selectPen(previous);
}

} // namespace

std::string bannerText()
{
    return "Vellomar " VELLOMAR_VERSION " \xE2\x80\x94 a climbing screen saver"; // with an em dash
}

int32_t paintScene(const World& world, Surface& s, const Art& art)
{
    if (!world.holds || !world.cracks)
        return 0;
    const Rect clip = s.clipBox();
    paintBackground(world, s, art, clip);
    if (art.logo)
        s.drawPicture({(world.client.right - art.logo->width()) / 2, (world.client.bottom - art.logo->height()) / 2},
                      *art.logo);
    paintHolds(world, s, art, clip);
    paintCracks(world, s);
    paintRopeBetweenAnchors(world, s);
    if (!world.seconding)
        drawFigure(s, world, world.belayerPose, FigureRole::Belayer);
    if (world.routeNumber == 1)
        s.text({0, 0}, bannerText(), kBannerRed);
    return 1;
}
