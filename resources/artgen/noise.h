// Hashing and noise for the art generator: every value comes from an integer hash and plain double
// arithmetic, so the same build draws the same bytes on every run. The tile noises repeat with the rock tile.
#pragma once

#include "resources/catalogue.h"

#include <cstdint>

namespace artgen {

// The rock tile's side in pixels: the period of the tile noises.
inline constexpr int kTile = art::series(art::Kind::RockTile).width;

uint32_t mix32(uint32_t x);
uint32_t hashOf(uint32_t a, uint32_t b = 0, uint32_t c = 0);

// A value in [0, 1) from the top 24 bits of a hash.
double unitOf(uint32_t h);

// Per-pixel grain, a value in [-1, 1].
double grain(uint32_t seed, double x, double y);

// Noise over the tile, in pixels, with cx cells across and cy cells down: repeats every kTile pixels.
double tileNoise(uint32_t seed, double x, double y, int cx, int cy);

// Fractal sum of tile noise, starting with cx by cy cells and doubling per octave; normalised to about [-1, 1].
double stretchedFbm(uint32_t seed, double x, double y, int cx, int cy, int octaves, double gain = 0.5);

// The same with square cells.
double tileFbm(uint32_t seed, double x, double y, int cells, int octaves, double gain = 0.5);

// Noise on the plane, not repeating: for the icons.
double planeNoise(uint32_t seed, double x, double y, double scale);

// Cellular noise over the tile: distances to the nearest and second nearest feature points of a grid of
// cells by cells that wraps at the tile's edges.
struct Cells {
    double f1 = 1e9;
    double f2 = 1e9;
    uint32_t id = 0;
    double px = 0.0;
    double py = 0.0;
    // Distance from the point to the border of its cell, approximately.
    double edge() const { return 0.5 * (f2 - f1); }
};

Cells tileCells(uint32_t seed, double x, double y, int cells);

} // namespace artgen
