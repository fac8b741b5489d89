// The drawing surface on GDI: a memory device context over a 32-bit DIB section, drawn in client coordinates at a
// pixel ratio (a monitor's DPI over 96): at 1 a client pixel is a device pixel; otherwise GDI's world transform
// scales the drawing, and copies between bitmaps go device pixel for device pixel.
#pragma once

#include "render/surface.h"

#include <windows.h>

// A picture as a 32-bit DIB section with premultiplied alpha, selected into a device context of its own so
// that surfaces can copy from it; opaque pictures are copied, the others blended.
class GdiPicture final : public Picture {
public:
    // Takes the bitmap; null when it is not a 32-bit or 24-bit DIB section.
    static std::shared_ptr<const GdiPicture> fromBitmap(HBITMAP bitmap);
    // width by height pixels, top row first, each 0xAARRGGBB premultiplied.
    static std::shared_ptr<const GdiPicture> fromPixels(int32_t width, int32_t height, const uint32_t* pixels);
    GdiPicture(HBITMAP bitmap, HDC dc, int32_t width, int32_t height, bool opaque);
    ~GdiPicture() override;
    GdiPicture(const GdiPicture&) = delete;
    GdiPicture& operator=(const GdiPicture&) = delete;

    int32_t width() const override { return width_; }
    int32_t height() const override { return height_; }
    HDC dc() const { return dc_; }
    bool opaque() const { return opaque_; }

private:
    HBITMAP bitmap_;
    HGDIOBJ previous_;
    HDC dc_;
    int32_t width_;
    int32_t height_;
    bool opaque_;
};

class GdiSurface final : public Surface {
public:
    // A surface covering `area` of the client rectangle at pixelRatio device pixels per client pixel, black at
    // first. valid() is false when the bitmap could not be made (a huge area, no memory): drawing on it then does
    // nothing.
    explicit GdiSurface(Rect area, double pixelRatio = 1.0);
    ~GdiSurface() override;
    GdiSurface(const GdiSurface&) = delete;
    GdiSurface& operator=(const GdiSurface&) = delete;

    bool valid() const { return bits_ != nullptr; }
    // The device context, in client coordinates.
    HDC dc() const { return dc_; }
    // Copies the part of the surface that client rectangle r covers to the same device pixels of a window's
    // device context (the window's client area is this surface's, unscaled).
    void showOn(HDC target, const Rect& r) const;
    // The device pixels that client rectangle r covers, relative to the surface's top-left pixel: its edges
    // scaled, outward.
    RECT devicePixels(const Rect& r) const;
    // The pixel at client point p (the top-left device pixel of those it covers) and the device pixel x, y of
    // the bitmap, as 0x00RRGGBB, for tests; 0 outside the surface.
    uint32_t pixel(Point p) const;
    uint32_t devicePixel(int32_t x, int32_t y) const;

    Rect area() const override { return area_; }
    double pixelRatio() const override { return pixelRatio_; }
    std::unique_ptr<Surface> makeOffscreen(Rect area) const override;
    Pen selectPen(const Pen& pen) override;
    Brush selectBrush(const Brush& brush) override;
    void ellipse(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
    void rectangle(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
    void polygon(const Point (&corners)[4]) override;
    void bezier(Point p0, Point p1, Point p2, Point p3) override;
    void moveTo(Point p) override;
    void lineTo(Point p) override;
    void setPixel(Point p, uint32_t colour) override;
    void fillRect(const Rect& r, uint32_t colour) override;
    void drawPicture(Point topLeft, const Picture& picture) override;
    void copyPicture(Point topLeft, const Picture& picture, const Rect& source) override;
    void copyFrom(const Surface& from, const Rect& source, Point destination) override;
    void reduceFrom(const Surface& from, const Rect& area, int32_t factor) override;
    void text(Point topLeft, const std::string& line, uint32_t colour, int32_t pixelSize = 0) override;
    void setClip(const Rect& r) override;
    void clearClip() override;
    Rect clipBox() const override { return clip_; }

private:
    void applyPen();
    void applyBrush();
    // Copies between bitmaps go device pixel for device pixel: until RestoreDC with the number returned, the
    // device context is in device pixels, the surface's top-left pixel at 0,0 (its clip region always is).
    int enterDevicePixels() const;
    // Copies device pixels of another device context (in device pixels) to these; stretched where the sizes
    // differ.
    void blit(const RECT& to, HDC from, const RECT& source) const;

    Rect area_;
    double pixelRatio_;
    int32_t deviceWidth_ = 0;
    int32_t deviceHeight_ = 0;
    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ previousBitmap_ = nullptr;
    HGDIOBJ previousPen_ = nullptr;
    HGDIOBJ previousBrush_ = nullptr;
    HGDIOBJ previousFont_ = nullptr;
    HPEN pen_ = nullptr;
    HBRUSH brush_ = nullptr;
    uint32_t* bits_ = nullptr;
    Pen penValue_;
    Brush brushValue_;
    Rect clip_;
};
