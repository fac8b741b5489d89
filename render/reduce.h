// A picture made smaller by a whole factor, smoothly: each factor by factor block of pixels becomes one pixel,
// the rounded average of each of its four 8-bit channels. The surfaces of every platform reduce with it, so a
// miniature looks the same everywhere.
#pragma once

#include <cstddef>
#include <cstdint>

// A block of 32-bit pixels: the first pixel and the distance between rows, in pixels.
struct PixelBlock {
    const uint32_t* pixels;
    size_t stride;
};
struct PixelTarget {
    uint32_t* pixels;
    size_t stride;
};

// Writes width by height pixels of `to`, each the average of a factor by factor block of `from`; `from` must hold
// width * factor by height * factor pixels.
void averageBlocks(PixelBlock from, PixelTarget to, int32_t width, int32_t height, int32_t factor);

// The part of one surface, in device pixels, that a reduction writes, and the part of the larger surface it reads:
// `area` (client pixels of the smaller surface) at pixelRatio device pixels per client pixel, clipped so that
// both stay within their images (targetWidth by targetHeight, sourceWidth by sourceHeight device pixels). Empty
// (width or height 0) when nothing is left.
struct ReducedPart {
    int32_t left = 0;
    int32_t top = 0;
    int32_t width = 0;
    int32_t height = 0;
};
ReducedPart reducedPart(int32_t left, int32_t top, int32_t right, int32_t bottom, double pixelRatio, int32_t factor,
                        int32_t targetWidth, int32_t targetHeight, int32_t sourceWidth, int32_t sourceHeight);
