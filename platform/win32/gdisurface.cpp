#include "platform/win32/gdisurface.h"

#include "render/reduce.h"

#include <cstring>
#include <vector>

namespace {

// A 32-bit top-down DIB section of width by height pixels and its bits.
HBITMAP makeDibSection(int32_t width, int32_t height, uint32_t*& bits)
{
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* memory = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &memory, nullptr, 0);
    bits = bitmap ? static_cast<uint32_t*>(memory) : nullptr;
    return bitmap;
}

std::wstring wideOf(const std::string& text)
{
    const int count = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(static_cast<size_t>(count), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), count);
    return out;
}

} // namespace

std::shared_ptr<const GdiPicture> GdiPicture::fromBitmap(HBITMAP bitmap)
{
    DIBSECTION section = {};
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
    std::memcpy(bits, pixels, sizeof(uint32_t) * static_cast<size_t>(width) * static_cast<size_t>(height));
    return fromBitmap(bitmap);
}

GdiPicture::GdiPicture(HBITMAP bitmap, HDC dc, int32_t width, int32_t height, bool opaque)
    : bitmap_(bitmap), previous_(SelectObject(dc, bitmap)), dc_(dc), width_(width), height_(height), opaque_(opaque)
{
}

GdiPicture::~GdiPicture()
{
    SelectObject(dc_, previous_);
    DeleteDC(dc_);
    DeleteObject(bitmap_);
}

std::unique_ptr<Surface> GdiSurface::makeOffscreen(Rect area) const
{
    return std::make_unique<GdiSurface>(area);
}

GdiSurface::GdiSurface(Rect area)
    : area_(isEmptyRect(area) ? Rect{area.left, area.top, area.left, area.top} : area), clip_(area_)
{
    const int32_t width = std::max(area_.right - area_.left, 1);
    const int32_t height = std::max(area_.bottom - area_.top, 1);
    dc_ = CreateCompatibleDC(nullptr);
    bitmap_ = dc_ ? makeDibSection(width, height, bits_) : nullptr;
    if (!bitmap_) {
        bits_ = nullptr;
        return;
    }
    previousBitmap_ = SelectObject(dc_, bitmap_);
    // Client coordinates: the surface's top-left pixel is area.left, area.top.
    SetViewportOrgEx(dc_, -area_.left, -area_.top, nullptr);
    SetPolyFillMode(dc_, ALTERNATE);
    SetBkMode(dc_, TRANSPARENT);
    previousFont_ = SelectObject(dc_, GetStockObject(DEFAULT_GUI_FONT));
    applyPen();
    applyBrush();
    setClip(area_);
}

GdiSurface::~GdiSurface()
{
    if (!dc_)
        return;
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

uint32_t GdiSurface::pixel(Point p) const
{
    if (!valid() || p.x < area_.left || p.x >= area_.right || p.y < area_.top || p.y >= area_.bottom)
        return 0;
    GdiFlush();
    const int32_t width = area_.right - area_.left;
    return bits_[static_cast<size_t>(p.y - area_.top) * width + (p.x - area_.left)] & 0xFFFFFF;
}

// Pens and brushes are made when selected and deleted once the next one replaces them. Their colours go to GDI
// as they are stored, the top byte too (a palette index or palette-relative colour is GDI's to resolve).
void GdiSurface::applyPen()
{
    HPEN pen = penValue_.visible ? CreatePen(PS_SOLID, std::max(penValue_.width, 1), penValue_.colour)
                                 : static_cast<HPEN>(GetStockObject(NULL_PEN));
    HGDIOBJ previous = SelectObject(dc_, pen);
    if (!previousPen_)
        previousPen_ = previous;
    if (pen_)
        DeleteObject(pen_);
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

void GdiSurface::lineTo(Point p)
{
    if (valid())
        LineTo(dc_, p.x, p.y);
}

void GdiSurface::setPixel(Point p, uint32_t colour)
{
    if (valid())
        SetPixel(dc_, p.x, p.y, colour & 0xFFFFFF);
}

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
    if (picture.opaque()) {
        BitBlt(dc_, topLeft.x, topLeft.y, picture.width(), picture.height(), picture.dc(), 0, 0, SRCCOPY);
        return;
    }
    const BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    GdiAlphaBlend(dc_, topLeft.x, topLeft.y, picture.width(), picture.height(), picture.dc(), 0, 0, picture.width(),
                  picture.height(), blend);
}

void GdiSurface::copyPicture(Point topLeft, const Picture& copied, const Rect& source)
{
    const GdiPicture& picture = static_cast<const GdiPicture&>(copied);
    if (valid())
        BitBlt(dc_, topLeft.x, topLeft.y, source.right - source.left, source.bottom - source.top, picture.dc(),
               source.left, source.top, SRCCOPY);
}

void GdiSurface::copyFrom(const Surface& other, const Rect& source, Point destination)
{
    const GdiSurface& from = static_cast<const GdiSurface&>(other);
    // What lies outside the source surface is not copied.
    const Rect part = intersectRects(source, from.area_);
    if (!valid() || !from.valid() || isEmptyRect(part))
        return;
    BitBlt(dc_, destination.x + part.left - source.left, destination.y + part.top - source.top, part.right - part.left,
           part.bottom - part.top, from.dc_, part.left, part.top, SRCCOPY);
}

void GdiSurface::reduceFrom(const Surface& other, const Rect& area, int32_t factor)
{
    const GdiSurface& from = static_cast<const GdiSurface&>(other);
    if (!valid() || !from.valid())
        return;
    const int32_t width = area_.right - area_.left, height = area_.bottom - area_.top;
    const int32_t fromWidth = from.area_.right - from.area_.left, fromHeight = from.area_.bottom - from.area_.top;
    const ReducedPart part =
        reducedPart(area.left, area.top, area.right, area.bottom, 1.0, factor, width, height, fromWidth, fromHeight);
    if (part.width == 0)
        return;
    // GDI may still hold drawing for either bitmap.
    GdiFlush();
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
    clip_ = intersectRects(r, area_);
    if (!valid())
        return;
    // Clip regions are in device pixels, the surface's own.
    HRGN region = CreateRectRgn(clip_.left - area_.left, clip_.top - area_.top, clip_.right - area_.left,
                                clip_.bottom - area_.top);
    SelectClipRgn(dc_, region);
    DeleteObject(region);
}

void GdiSurface::clearClip()
{
    setClip(area_);
}
