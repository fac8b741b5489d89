/*
 * Finds where lines and circles meet on the screen, and on which side of a direction a point lies.
 * Two circles are reduced to a line and a circle: intersectCircles finds a point between them,
 * then has intersectLineCircle cut the first circle with the line through it, square to the line
 * of centres. The work is done in doubles relative to a centre, and comes back to whole pixels
 * before the centre is added again.
 */
#include "body/geometry.h"

#include "maths/crmath.h"

#include <cmath>

namespace {

constexpr double kFullTurn = 6.28318530718;
constexpr double kHalfTurn = 3.14159265359;

// The angle of p about the pivot, growing counter-clockwise as seen on the screen.
double angleAbout(Point pivot, Point p)
{
    // The y difference is reversed because screen y grows downward: a point 10 above the pivot
    // gives atan2(10, 0), a quarter turn.
    return crmath::atan2(static_cast<double>(pivot.y - p.y), static_cast<double>(p.x - pivot.x));
}

} // namespace

QuadraticRoots solveQuadratic(double a, double b, double c)
{
    // Needs b * b >= 4ac, or the roots are NaN. With a positive, as intersectLineCircle passes it,
    // plusRoot is the larger.
    const double s = std::sqrt(b * b - a * c * 4);
    return {(s - b) / (a + a), (-b - s) / (a + a)};
}

int32_t isCounterClockwise(Point pivot, Point from, Point to)
{
    // The added turn keeps fmod's argument from going negative: from 3 to -3 radians gives 0.28, a
    // small counter-clockwise step, not -6.
    const double d = std::fmod(angleAbout(pivot, to) + kFullTurn - angleAbout(pivot, from), kFullTurn);
    return d > kHalfTurn ? 0 : 1;
}

int32_t intersectLineCircle(Point through, Point direction, Point centre, int32_t radius, PointPair& meeting)
{
    const int32_t px = through.x - centre.x;
    const int32_t py = through.y - centre.y;
    const double radiusSquared = static_cast<double>(radius) * radius;
    // An upright line has no slope to divide by. With px = 3 and radius 5 the meetings are (3, 4)
    // and (3, -4). A direction of (0, 0) is taken as upright too.
    if (direction.x == 0) {
        const int32_t s = truncToInt(std::sqrt(radiusSquared - static_cast<double>(px) * px) + 0.5);
        meeting = {{px, s}, {px, -s}};
    } else if (direction.y == 0) {
        const int32_t s = truncToInt(std::sqrt(radiusSquared - static_cast<double>(py) * py) + 0.5);
        meeting = {{s, py}, {-s, py}};
    } else {
        const double m = static_cast<double>(direction.y) / direction.x;
        const double g = py - m * px;
        // Putting y = m * x + g into x * x + y * y = radius * radius gives this quadratic in x.
        const QuadraticRoots x = solveQuadratic(m * m + 1, g * m * 2, g * g - radiusSquared);
        meeting.first = {truncToInt(x.plusRoot + 0.5), truncToInt((x.plusRoot - px) * m + py + 0.5)};
        meeting.second = {truncToInt(x.minusRoot + 0.5), truncToInt((x.minusRoot - px) * m + py + 0.5)};
    }
    meeting.first.x += centre.x;
    meeting.first.y += centre.y;
    meeting.second.x += centre.x;
    meeting.second.y += centre.y;
    return 1;
}

int32_t intersectCircles(Point centreA, int32_t radiusA, Point centreB, int32_t radiusB, PointPair& joint)
{
    // A zero separation would divide by zero below; it counts as one pixel.
    const int32_t dx = centreB.x - centreA.x == 0 ? 1 : centreB.x - centreA.x;
    const int32_t dy = centreB.y - centreA.y == 0 ? 1 : centreB.y - centreA.y;
    const double d = crmath::hypot(static_cast<double>(dx), static_cast<double>(dy));
    // e is how far the near side of circle B lies from centreA. u and v are the x parts of radiusA
    // and e along the line of centres, so mid is halfway between them. For radii 70 and 50 and B
    // at (60, 80) from A: d = 100, e = 50, u = 42, v = 30 and mid = (36, 48).
    const double e = d - radiusB;
    const double m = static_cast<double>(dy) / dx;
    double u = std::sqrt(static_cast<double>(radiusA) * radiusA / (m * m + 1));
    double v = std::sqrt(e * e / (m * m + 1));
    if (dx < 0) {
        u = -u;
        v = -v;
    }
    const Point mid = {truncToInt((v + u + 1) * 0.5), truncToInt((m * v + m * u + 1) * 0.5)};
    // With radii 40 and 40 in that example mid is (30, 40), 50 from centreA, and the links cannot
    // meet. Passing this test puts mid within the circle, so the line through it has to cross.
    if (radiusA < crmath::hypot(static_cast<double>(mid.x), static_cast<double>(mid.y))) {
        const Point guess = {centreA.x + mid.x, centreA.y + mid.y};
        joint = {guess, guess};
        return 0;
    }
    // Neither dx nor dy can be zero here, so the sloping case is used and first is the joint with
    // the larger x.
    intersectLineCircle(mid, {dy, -dx}, {0, 0}, radiusA, joint);
    joint.first.x += centreA.x;
    joint.first.y += centreA.y;
    joint.second.x += centreA.x;
    joint.second.y += centreA.y;
    return 1;
}
