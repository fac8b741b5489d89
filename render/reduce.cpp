/*
 * Shrinks a picture by a whole factor in two steps: reducedPart clips an area to what both
 * pictures can supply, and averageBlocks fills pixels from blocks. averageBlocks checks no bounds,
 * so the pointers and sizes passed to it must already fit.
 */
#include "render/reduce.h"

#include <algorithm>
#include <cmath>

void averageBlocks(PixelBlock from, PixelTarget to, int32_t width, int32_t height, int32_t factor)
{
    // The factor must be at least 1, as this count is a divisor below.
    const uint32_t count = uint32_t(factor) * uint32_t(factor);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            uint32_t sums[4] = {};
            const uint32_t* block = from.pixels + size_t(y) * size_t(factor) * from.stride + size_t(x) * size_t(factor);
            for (int32_t by = 0; by < factor; ++by, block += from.stride)
                for (int32_t bx = 0; bx < factor; ++bx)
                    for (int channel = 0; channel < 4; ++channel)
                        sums[channel] += (block[bx] >> (8 * channel)) & 0xFF;
            uint32_t average = 0;
            for (int channel = 0; channel < 4; ++channel)
                average |= ((sums[channel] + count / 2) / count) << (8 * channel);
            to.pixels[size_t(y) * to.stride + size_t(x)] = average;
        }
}

ReducedPart reducedPart(int32_t left, int32_t top, int32_t right, int32_t bottom, double pixelRatio, int32_t factor,
                        int32_t targetWidth, int32_t targetHeight, int32_t sourceWidth, int32_t sourceHeight)
{
    // Device pixels that cover the area, within both pictures.
    const int32_t deviceLeft = std::max(0, int32_t(std::floor(left * pixelRatio)));
    const int32_t deviceTop = std::max(0, int32_t(std::floor(top * pixelRatio)));
    // Edges round outwards, so 1 to 3 at ratio 1.5 becomes 1 to 5. The whole division leaves out
    // an incomplete last block: 1001 source pixels at factor 4 give 250.
    const int32_t deviceRight = std::min({int32_t(std::ceil(right * pixelRatio)), targetWidth, sourceWidth / factor});
    const int32_t deviceBottom =
        std::min({int32_t(std::ceil(bottom * pixelRatio)), targetHeight, sourceHeight / factor});
    if (deviceRight <= deviceLeft || deviceBottom <= deviceTop)
        return {};
    return {deviceLeft, deviceTop, deviceRight - deviceLeft, deviceBottom - deviceTop};
}
