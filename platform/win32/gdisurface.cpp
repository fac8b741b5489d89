/*
 * Draws through GDI into bitmaps held in memory, whose pixels the program can also reach directly.
 * Drawing calls take client coordinates, which the device context's origin or world transform
 * turns into device pixels; copies and clipping first turn their rectangles into device pixels
 * with devicePixels, and copies then switch the context out of client coordinates for their
 * duration. A surface whose bitmap could not be made keeps its pen, brush and clip values but
 * draws nothing. Since GDI may batch its work, it is flushed before the bits are read or written
 * directly.
 */
#include "platform/win32/gdisurface.h"

#include "render/reduce.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// A 32-bit top-down DIB section of width by height pixels and its bits.
HBITMAP makeDibSection(int32_t width, int32_t height, uint32_t*& bits)
{
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    // A negative height makes row 0 the top row, so pixel x, y is at bits[y * width + x]; rows of
    // 32-bit pixels have no padding between them.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* memory = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &memory, nullptr, 0);
    bits = bitmap ? static_cast<uint32_t*>(memory) : nullptr;
    return bitmap;
}

// Converts in two passes: the first call only counts the UTF-16 units, the second fills a string
// of that length. Empty text counts 0 and gives an empty string.
std::wstring wideOf(const std::string& text)
{
    const int count = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(static_cast<size_t>(count), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), count);
    return out;
}

} // namespace

// Owns the bitmap from the moment of the call: it is deleted on each path that returns null, and
// otherwise the picture's destructor deletes it. The caller must not delete it in either case.
std::shared_ptr<const GdiPicture> GdiPicture::fromBitmap(HBITMAP bitmap)
{
    DIBSECTION section = {};
    // GetObject fills a whole DIBSECTION only for a DIB section; for an ordinary bitmap it returns
    // the smaller size of a BITMAP, which is how those are turned away.
    if (!bitmap || GetObject(bitmap, sizeof section, &section) != sizeof section ||
        (section.dsBm.bmBitsPixel != 32 && section.dsBm.bmBitsPixel != 24)) {
        if (bitmap)
            DeleteObject(bitmap);
        return nullptr;
    }
    HDC dc = CreateCompatibleDC(nullptr);
    if (!dc) {
        DeleteObject(bitmap);
        return nullptr;
    }
    // A 32-bit picture with any pixel less than fully opaque is blended; the others are copied.
    bool opaque = true;
    // The alpha is the fourth byte of each 0xAARRGGBB pixel in memory. A 24-bit picture has none
    // and stays opaque. The inner break leaves one row only; the test of opaque in the outer loop
    // ends the scan.
    if (section.dsBm.bmBitsPixel == 32 && section.dsBm.bmBits) {
        const auto* row = static_cast<const uint8_t*>(section.dsBm.bmBits);
        for (int32_t y = 0; y < section.dsBm.bmHeight && opaque; ++y, row += section.dsBm.bmWidthBytes)
            for (int32_t x = 0; x < section.dsBm.bmWidth; ++x)
                if (row[4 * x + 3] != 0xFF) {
                    opaque = false;
                    break;
                }
    }
    return std::make_shared<GdiPicture>(bitmap, dc, section.dsBm.bmWidth, section.dsBm.bmHeight, opaque);
}

std::shared_ptr<const GdiPicture> GdiPicture::fromPixels(int32_t width, int32_t height, const uint32_t* pixels)
{
    uint32_t* bits = nullptr;
    HBITMAP bitmap = makeDibSection(width, height, bits);
    if (!bitmap)
        return nullptr;
    // One copy does for the whole picture because both sides hold their rows top first and without
    // padding. The caller must supply width times height pixels.
    std::memcpy(bits, pixels, sizeof(uint32_t) * static_cast<size_t>(width) * static_cast<size_t>(height));
    return fromBitmap(bitmap);
}

// Members are initialised in the order of their declaration, previous_ before dc_, so SelectObject
// has to use the parameter dc and not the member.
GdiPicture::GdiPicture(HBITMAP bitmap, HDC dc, int32_t width, int32_t height, bool opaque)
    : bitmap_(bitmap), previous_(SelectObject(dc, bitmap)), dc_(dc), width_(width), height_(height), opaque_(opaque)
{
}

GdiPicture::~GdiPicture()
{
    // GDI does not delete a bitmap that is still selected into a device context, so the earlier
    // one goes back first.
    SelectObject(dc_, previous_);
    DeleteDC(dc_);
    DeleteObject(bitmap_);
}

// The new surface has the same pixel ratio, so that copies between the two need no change of
// scale. The pointer is set even when the bitmap could not be made; the surface is then not valid.
std::unique_ptr<Surface> GdiSurface::makeOffscreen(Rect area) const
{
    return std::make_unique<GdiSurface>(area, pixelRatio_);
}

// An empty area shrinks to no size at its top-left corner, and a ratio that is not above 0 becomes
// 1.
GdiSurface::GdiSurface(Rect area, double pixelRatio)
    : area_(isEmptyRect(area) ? Rect{area.left, area.top, area.left, area.top} : area),
      pixelRatio_(pixelRatio > 0 ? pixelRatio : 1.0), clip_(area_)
{
    // The rectangle is relative to the area's own corner, so its right and bottom are the size:
    // 101 client pixels at ratio 1.5 give 151.5, rounded up to 152. At least 1 is kept because a
    // DIB section cannot have a side of 0.
    const RECT whole = devicePixels(area_);
    deviceWidth_ = std::max<int32_t>(whole.right, 1);
    deviceHeight_ = std::max<int32_t>(whole.bottom, 1);
    dc_ = CreateCompatibleDC(nullptr);
    bitmap_ = dc_ ? makeDibSection(deviceWidth_, deviceHeight_, bits_) : nullptr;
    if (!bitmap_) {
        bits_ = nullptr;
        return;
    }
    previousBitmap_ = SelectObject(dc_, bitmap_);
    // Client coordinates: the surface's top-left pixel is area.left, area.top. Scaled, GDI's advanced mode
    // draws through the world transform (and takes a rectangle's right and bottom edges in).
    if (pixelRatio_ == 1.0) {
        SetViewportOrgEx(dc_, -area_.left, -area_.top, nullptr);
    } else {
        SetGraphicsMode(dc_, GM_ADVANCED);
        const auto ratio = static_cast<FLOAT>(pixelRatio_);
        // The last two values move the area's corner to device pixel 0,0. With area.left 100 and
        // ratio 1.5, client x 110 becomes 165 - 150 = 15.
        const XFORM scale = {ratio,
                             0,
                             0,
                             ratio,
                             static_cast<FLOAT>(-area_.left * pixelRatio_),
                             static_cast<FLOAT>(-area_.top * pixelRatio_)};
        SetWorldTransform(dc_, &scale);
    }
    SetPolyFillMode(dc_, ALTERNATE);
    SetBkMode(dc_, TRANSPARENT);
    // This stock font serves text() whenever no pixel size is asked for. The context's original
    // font is kept for the destructor.
    previousFont_ = SelectObject(dc_, GetStockObject(DEFAULT_GUI_FONT));
    applyPen();
    applyBrush();
    setClip(area_);
}

GdiSurface::~GdiSurface()
{
    if (!dc_)
        return;
    // The original objects are selected back before anything is deleted, as GDI keeps objects that
    // are in use. They were recorded only if the bitmap was made, hence the test.
    if (bitmap_) {
        SelectObject(dc_, previousPen_);
        SelectObject(dc_, previousBrush_);
        SelectObject(dc_, previousFont_);
        SelectObject(dc_, previousBitmap_);
        DeleteObject(bitmap_);
    }
    if (pen_)
        DeleteObject(pen_);
    if (brush_)
        DeleteObject(brush_);
    DeleteDC(dc_);
}

// Left and top round down, right and bottom up, so that partly covered device pixels count. At
// ratio 1.5 with origin 0, client pixel 1 spans 1.5 to 3 and gives 1 to 3, while client pixel 0
// gives 0 to 2: neighbours can share a device pixel.
RECT GdiSurface::devicePixels(const Rect& r) const
{
    const auto outward = [this](int32_t client, int32_t origin, bool up) {
        const double scaled = (client - origin) * pixelRatio_;
        return static_cast<LONG>(up ? std::ceil(scaled) : std::floor(scaled));
    };
    return {outward(r.left, area_.left, false), outward(r.top, area_.top, false), outward(r.right, area_.left, true),
            outward(r.bottom, area_.top, true)};
}

uint32_t GdiSurface::pixel(Point p) const
{
    if (p.x < area_.left || p.x >= area_.right || p.y < area_.top || p.y >= area_.bottom)
        return 0;
    const RECT at = devicePixels({p.x, p.y, p.x + 1, p.y + 1});
    return devicePixel(at.left, at.top);
}

uint32_t GdiSurface::devicePixel(int32_t x, int32_t y) const
{
    if (!valid() || x < 0 || x >= deviceWidth_ || y < 0 || y >= deviceHeight_)
        return 0;
    // Without the flush, drawing that GDI still holds in its batch would be missing from the bits.
    GdiFlush();
    return bits_[static_cast<size_t>(y) * size_t(deviceWidth_) + size_t(x)] & 0xFFFFFF;
}

// SaveDC keeps the origin, the transform and the other settings on the context's stack, which is
// why each caller must pair this with RestoreDC. Only the context changes, so the method can be
// const.
int GdiSurface::enterDevicePixels() const
{
    const int saved = SaveDC(dc_);
    if (pixelRatio_ == 1.0)
        SetViewportOrgEx(dc_, 0, 0, nullptr);
    else
        ModifyWorldTransform(dc_, nullptr, MWT_IDENTITY);
    return saved;
}

void GdiSurface::blit(const RECT& to, HDC from, const RECT& source) const
{
    const int saved = enterDevicePixels();
    const int width = to.right - to.left, height = to.bottom - to.top;
    const int sourceWidth = source.right - source.left, sourceHeight = source.bottom - source.top;
    if (width == sourceWidth && height == sourceHeight) {
        BitBlt(dc_, to.left, to.top, width, height, from, source.left, source.top, SRCCOPY);
    } else {
        // This mode drops or repeats rows and columns instead of combining their colours. It is
        // set after the save, so RestoreDC undoes it too.
        SetStretchBltMode(dc_, COLORONCOLOR);
        StretchBlt(dc_, to.left, to.top, width, height, from, source.left, source.top, sourceWidth, sourceHeight,
                   SRCCOPY);
    }
    RestoreDC(dc_, saved);
}

void GdiSurface::showOn(HDC target, const Rect& r) const
{
    if (!valid())
        return;
    // Device pixels count from the surface's corner, so that corner lands on 0,0 of the target
    // whatever area_.left and area_.top are.
    const RECT part = devicePixels(intersectRects(r, area_));
    const int saved = enterDevicePixels();
    BitBlt(target, part.left, part.top, part.right - part.left, part.bottom - part.top, dc_, part.left, part.top,
           SRCCOPY);
    RestoreDC(dc_, saved);
}

// Pens and brushes are made when selected and deleted once the next one replaces them. Their colours go to GDI
// as they are stored, the top byte too (a palette index or palette-relative colour is GDI's to resolve).
void GdiSurface::applyPen()
{
    // GDI draws a pen of width 0 one device pixel wide at any scale; raising it to 1 lets it
    // scale, to 2 device pixels at ratio 2.
    HPEN pen = penValue_.visible ? CreatePen(PS_SOLID, std::max(penValue_.width, 1), penValue_.colour)
                                 : static_cast<HPEN>(GetStockObject(NULL_PEN));
    // The new pen is selected before the old one is deleted, since a selected pen cannot be. Only
    // the first call, from the constructor, sees the context's original pen and records it.
    HGDIOBJ previous = SelectObject(dc_, pen);
    if (!previousPen_)
        previousPen_ = previous;
    if (pen_)
        DeleteObject(pen_);
    // The stock pen is not the surface's to delete, so it is not stored.
    pen_ = penValue_.visible ? pen : nullptr;
}

void GdiSurface::applyBrush()
{
    HBRUSH brush =
        brushValue_.visible ? CreateSolidBrush(brushValue_.colour) : static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
    HGDIOBJ previous = SelectObject(dc_, brush);
    if (!previousBrush_)
        previousBrush_ = previous;
    if (brush_)
        DeleteObject(brush_);
    brush_ = brushValue_.visible ? brush : nullptr;
}

// Returns the earlier value so that the caller can select it again afterwards. The value changes
// even on a surface that is not valid.
Pen GdiSurface::selectPen(const Pen& pen)
{
    const Pen previous = penValue_;
    penValue_ = pen;
    if (valid())
        applyPen();
    return previous;
}

Brush GdiSurface::selectBrush(const Brush& brush)
{
    const Brush previous = brushValue_;
    brushValue_ = brush;
    if (valid())
        applyBrush();
    return previous;
}

void GdiSurface::ellipse(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    if (valid())
        Ellipse(dc_, left, top, right, bottom);
}

void GdiSurface::rectangle(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    if (valid())
        Rectangle(dc_, left, top, right, bottom);
}

void GdiSurface::polygon(const Point (&corners)[4])
{
    if (!valid())
        return;
    const POINT points[4] = {{corners[0].x, corners[0].y},
                             {corners[1].x, corners[1].y},
                             {corners[2].x, corners[2].y},
                             {corners[3].x, corners[3].y}};
    Polygon(dc_, points, 4);
}

// Drawn with the pen alone. PolyBezier neither uses nor moves the current position, so a moveTo
// before it still holds for the next lineTo.
void GdiSurface::bezier(Point p0, Point p1, Point p2, Point p3)
{
    if (!valid())
        return;
    const POINT points[4] = {{p0.x, p0.y}, {p1.x, p1.y}, {p2.x, p2.y}, {p3.x, p3.y}};
    PolyBezier(dc_, points, 4);
}

void GdiSurface::moveTo(Point p)
{
    if (valid())
        MoveToEx(dc_, p.x, p.y, nullptr);
}

// Starts at the position that the context keeps from the last moveTo or lineTo, and leaves it at
// p.
void GdiSurface::lineTo(Point p)
{
    if (valid())
        LineTo(dc_, p.x, p.y);
}

// The colour is in GDI's order, red in the low byte, while pixel() reads the bitmap's order:
// 0x0000FF set here reads back as 0xFF0000. The mask drops the top byte, which GDI would otherwise
// take as a palette flag.
void GdiSurface::setPixel(Point p, uint32_t colour)
{
    if (!valid())
        return;
    // Scaled, a client pixel covers several device pixels.
    if (pixelRatio_ == 1.0)
        SetPixel(dc_, p.x, p.y, colour & 0xFFFFFF);
    else
        fillRect({p.x, p.y, p.x + 1, p.y + 1}, colour);
}

// Uses a brush of its own, so the selected brush and pen stay as they are.
void GdiSurface::fillRect(const Rect& r, uint32_t colour)
{
    if (!valid())
        return;
    HBRUSH brush = CreateSolidBrush(colour & 0xFFFFFF);
    const RECT box = {r.left, r.top, r.right, r.bottom};
    FillRect(dc_, &box, brush);
    DeleteObject(brush);
}

void GdiSurface::drawPicture(Point topLeft, const Picture& drawn)
{
    // Pictures of one program are all of one kind.
    const GdiPicture& picture = static_cast<const GdiPicture&>(drawn);
    if (!valid())
        return;
    // A picture's pixels are client pixels: scaled, they are stretched.
    const RECT to = devicePixels({topLeft.x, topLeft.y, topLeft.x + picture.width(), topLeft.y + picture.height()});
    if (picture.opaque()) {
        blit(to, picture.dc(), {0, 0, picture.width(), picture.height()});
        return;
    }
    // The constant alpha of 255 leaves the blending to each pixel's own alpha, which GDI expects
    // to be premultiplied into the colours.
    const BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    const int saved = enterDevicePixels();
    GdiAlphaBlend(dc_, to.left, to.top, to.right - to.left, to.bottom - to.top, picture.dc(), 0, 0, picture.width(),
                  picture.height(), blend);
    RestoreDC(dc_, saved);
}

// Copies the pixels as they are, even from a picture that is not opaque; nothing is blended. The
// source rectangle is not cut to the picture's size.
void GdiSurface::copyPicture(Point topLeft, const Picture& copied, const Rect& source)
{
    const GdiPicture& picture = static_cast<const GdiPicture&>(copied);
    if (valid())
        blit(devicePixels({topLeft.x, topLeft.y, topLeft.x + source.right - source.left,
                           topLeft.y + source.bottom - source.top}),
             picture.dc(), {source.left, source.top, source.right, source.bottom});
}

void GdiSurface::copyFrom(const Surface& other, const Rect& source, Point destination)
{
    const GdiSurface& from = static_cast<const GdiSurface&>(other);
    // What lies outside the source surface is not copied.
    const Rect part = intersectRects(source, from.area_);
    if (!valid() || !from.valid() || isEmptyRect(part))
        return;
    // The destination moves by as much as was cut off at the left and top: with source.left -5, a
    // source area starting at 0 and destination.x 20, copying starts at 25.
    const Point to = {destination.x + part.left - source.left, destination.y + part.top - source.top};
    // blit expects the source context in device pixels. When a surface copies from itself, blit
    // saves and restores the same context one level deeper, so this state still holds until the
    // RestoreDC below.
    const int saved = from.enterDevicePixels();
    blit(devicePixels({to.x, to.y, to.x + part.right - part.left, to.y + part.bottom - part.top}), from.dc_,
         from.devicePixels(part));
    RestoreDC(from.dc_, saved);
}

// Works on the bitmaps' memory directly, so neither the clip region nor the transform has a part
// in it.
void GdiSurface::reduceFrom(const Surface& other, const Rect& area, int32_t factor)
{
    const GdiSurface& from = static_cast<const GdiSurface&>(other);
    if (!valid() || !from.valid())
        return;
    const int32_t width = deviceWidth_, fromWidth = from.deviceWidth_;
    const ReducedPart part = reducedPart(area.left, area.top, area.right, area.bottom, pixelRatio_, factor, width,
                                         deviceHeight_, fromWidth, from.deviceHeight_);
    if (part.width == 0)
        return;
    // GDI may still hold drawing for either bitmap.
    GdiFlush();
    // Part is in pixels of this surface, and each stands for a block of factor by factor source
    // pixels. With part.top 2, part.left 10, factor 4 and a source 800 wide, reading starts at 2 *
    // 4 * 800 + 10 * 4 = 6440.
    averageBlocks(
        {from.bits_ + size_t(part.top) * size_t(factor) * size_t(fromWidth) + size_t(part.left) * size_t(factor),
         size_t(fromWidth)},
        {bits_ + size_t(part.top) * size_t(width) + size_t(part.left), size_t(width)}, part.width, part.height, factor);
}

void GdiSurface::text(Point topLeft, const std::string& line, uint32_t colour, int32_t pixelSize)
{
    if (!valid())
        return;
    const std::wstring wide = wideOf(line);
    // A negative height asks for that many pixels of character height.
    HFONT font = pixelSize > 0
        ? CreateFontW(-pixelSize, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                      CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, nullptr)
        : nullptr;
    // With no size asked for, or if the font could not be made, the default font stays selected.
    // The size is in client pixels, so 20 becomes 30 device pixels at ratio 1.5.
    const HGDIOBJ previousFont = font ? SelectObject(dc_, font) : nullptr;
    const COLORREF previous = SetTextColor(dc_, colour & 0xFFFFFF);
    TextOutW(dc_, topLeft.x, topLeft.y, wide.c_str(), static_cast<int>(wide.size()));
    SetTextColor(dc_, previous);
    if (font) {
        SelectObject(dc_, previousFont);
        DeleteObject(font);
    }
}

void GdiSurface::setClip(const Rect& r)
{
    // Set before the validity test, so that clipBox() answers correctly on a surface without a
    // bitmap too.
    clip_ = intersectRects(r, area_);
    if (!valid())
        return;
    // Clip regions are in device pixels, the surface's own.
    const RECT pixels = devicePixels(clip_);
    HRGN region = CreateRectRgn(pixels.left, pixels.top, pixels.right, pixels.bottom);
    // SelectClipRgn takes a copy of the region, so the original can be deleted at once.
    SelectClipRgn(dc_, region);
    DeleteObject(region);
}

void GdiSurface::clearClip()
{
    setClip(area_);
}
