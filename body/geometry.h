// Small numeric operations on integer screen points, on which every joint of the figure is built.
#pragma once

#include "core/world.h"

struct PointPair {
    Point first;
    Point second;
    friend bool operator==(const PointPair&, const PointPair&) = default;
};

struct QuadraticRoots {
    double plusRoot;
    double minusRoot;
};

// The two roots of a x^2 + b x + c = 0; no input is checked.
QuadraticRoots solveQuadratic(double a, double b, double c);

// 1 when `to` lies counter-clockwise on the screen from the direction pivot->from, by at most a half turn.
int32_t isCounterClockwise(Point pivot, Point from, Point to);

// Where the line through `through` along `direction` meets the circle; first has the larger x (or y). Always 1.
int32_t intersectLineCircle(Point through, Point direction, Point centre, int32_t radius, PointPair& meeting);

// The two candidate joints between a link of radiusA from centreA and a link of radiusB from centreB.
// 1 when the links can meet, 0 when they cannot (both points are then the midpoint guess).
int32_t intersectCircles(Point centreA, int32_t radiusA, Point centreB, int32_t radiusB, PointPair& joint);
