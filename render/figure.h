// Figure drawing: a stick figure of coloured balls and tapered pieces, with its rope.
#pragma once

#include "render/surface.h"

// Which figure is drawn: the climbing one, with its rope to the waist, or the belayer, without.
enum class FigureRole { Climber, Belayer };

// The whole figure.
void drawFigure(Surface& surface, const World& world, const Pose& pose, FigureRole role);

// Every pixel the whole figure could touch, on any surface: the box of its shapes and rope, grown by the pen
// and a pixel of anti-aliasing.
Rect figureBox(const World& world, const Pose& pose, FigureRole role);

// A tapered piece from a (half-width halfA) to b (half-width halfB), with the current brush and pen.
void drawLimbSegment(Surface& surface, Point a, int32_t halfA, Point b, int32_t halfB);

// Both boots, with the current brush.
void drawBoots(Surface& surface, const World& world, const Pose& pose);

// One length of rope sagging between two points, with the current pen.
void drawRopeSegment(Surface& surface, Point from, Point to);

// The four control points of a rope between two points: it hangs a third of its length below the line.
void ropeCurve(Point from, Point to, Point (&curve)[4]);
