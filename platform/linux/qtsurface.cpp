/*
 * Draws shapes, pictures and text in surface units into a QImage that holds pixelRatio_ device
 * pixels per unit. Drawing goes through one QPainter; the pen, brush and clip live in members, are
 * handed to it when it starts and again whenever they change. Copies between surfaces of the same
 * whole ratio, and reductions, write the image's 32-bit pixels directly, so they must apply
 * offsets, ratio and bounds themselves. Pictures named by a file are decoded only when their
 * pixels are first wanted.
 */
#include "platform/linux/qtsurface.h"

#include "render/reduce.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cstring>
#include <limits>

namespace {

// Lines and corners name pixels; their centres lie half a pixel into the grid.
QPointF centreOf(Point p)
{
    return {p.x + 0.5, p.y + 0.5};
}

// Right and bottom are exclusive: 2, 3, 10, 8 gives a box 8 wide and 5 high.
QRectF boxOf(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    return QRectF(left, top, right - left, bottom - top);
}

} // namespace

// Red sits in the lowest byte, the reverse of Qt's own QRgb order: 0xFF8040 gives red 64, green
// 128, blue 255. The top byte is ignored and the colour is opaque.
QColor colourOf(uint32_t c)
{
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

int32_t QtPicture::width() const
{
    // A valid fileSize_ answers without decoding the file; otherwise the size is in units, so 300
    // pixels at ratio 2 give 150.
    return fileSize_.isValid() ? fileSize_.width() : static_cast<int32_t>(image_.width() / image_.devicePixelRatio());
}

int32_t QtPicture::height() const
{
    return fileSize_.isValid() ? fileSize_.height() : static_cast<int32_t>(image_.height() / image_.devicePixelRatio());
}

const QImage& QtPicture::image() const
{
    // The path is cleared even when reading fails, so the file is tried once and a failure stays a
    // null image.
    if (!path_.isEmpty()) {
        image_ = readPicture(path_);
        path_.clear();
    }
    return image_;
}

QImage readPicture(const QString& path)
{
    // An empty path or a failed load gives a null image. The others are converted to the 32-bit
    // formats that the raster painter handles fastest.
    QImage picture;
    if (path.isEmpty() || !picture.load(path))
        return {};
    return picture.convertToFormat(picture.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                             : QImage::Format_RGB32);
}

std::shared_ptr<const Picture> qtPicture(QImage image)
{
    if (image.isNull())
        return nullptr;
    return std::make_shared<QtPicture>(std::move(image));
}

std::unique_ptr<Surface> QtSurface::makeOffscreen(Rect area) const
{
    // Keeping the same ratio lets copyFrom take the row copy between the two surfaces when that
    // ratio is whole.
    return std::make_unique<QtSurface>(area, pixelRatio_);
}

QtSurface::QtSurface(Rect area, double pixelRatio, const ImageMaker& makeImage)
    : area_(isEmptyRect(area) ? Rect{area.left, area.top, area.left, area.top} : area), pixelRatio_(pixelRatio),
      clip_(area_)
{
    // Rounded up so that a partly covered last pixel exists: 101 units at ratio 1.5 are 151.5, so
    // 152 pixels. An empty area still gets one pixel, because a QImage without size is null.
    const int32_t deviceWidth = static_cast<int32_t>(std::ceil((area_.right - area_.left) * pixelRatio_));
    const int32_t deviceHeight = static_cast<int32_t>(std::ceil((area_.bottom - area_.top) * pixelRatio_));
    const int width = std::max(deviceWidth, 1), height = std::max(deviceHeight, 1);
    image_ = makeImage ? makeImage(width, height) : QImage(width, height, QImage::Format_ARGB32_Premultiplied);
    if (image_.isNull())
        return;
    image_.setDevicePixelRatio(pixelRatio_);
    image_.fill(Qt::black);
    // Taken last, since setting the ratio and filling may detach the image and move its pixels.
    pixels_ = image_.bits();
}

QtSurface::~QtSurface() = default;

// The painter starts on first use: a surface that is only copied into and out of never needs one, and starting it
// costs more than a frame's copy.
QPainter& QtSurface::painter()
{
    if (!painter_) {
        painter_ = std::make_unique<QPainter>(&image_);
        painter_->setRenderHint(QPainter::Antialiasing);
        painter_->setRenderHint(QPainter::SmoothPixmapTransform);
        // The area's corner moves to the image's origin. The clip is set after this, so it is
        // given in the same coordinates as the drawing.
        painter_->translate(-area_.left, -area_.top);
        painter_->setClipRect(boxOf(clip_.left, clip_.top, clip_.right, clip_.bottom));
        // Both call painter() again, which works only because painter_ is already set here.
        applyPen();
        applyBrush();
    }
    return *painter_;
}

void QtSurface::applyPen()
{
    if (!pen_.visible) {
        painter().setPen(Qt::NoPen);
        return;
    }
    QPen pen(colourOf(pen_.colour));
    // Qt draws a pen of width 0 as one device pixel whatever the scale, so the least width is one
    // unit.
    pen.setWidthF(std::max(pen_.width, 1));
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter().setPen(pen);
}

void QtSurface::applyBrush()
{
    painter().setBrush(brush_.visible ? QBrush(colourOf(brush_.colour)) : QBrush(Qt::NoBrush));
}

Pen QtSurface::selectPen(const Pen& pen)
{
    // The old pen is returned so that a caller can select it back. Without a painter the new one
    // is only remembered, and painter() applies it later.
    const Pen previous = pen_;
    pen_ = pen;
    if (painter_)
        applyPen();
    return previous;
}

Brush QtSurface::selectBrush(const Brush& brush)
{
    const Brush previous = brush_;
    brush_ = brush;
    if (painter_)
        applyBrush();
    return previous;
}

void QtSurface::ellipse(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    // A stroke lies half on each side of its outline, so the outline moves in by half the pen:
    // width 4 in a box from 0 to 20 runs from 2 to 18, and the stroke ends at the box's edges.
    const qreal inset = pen_.visible ? std::max(pen_.width, 1) / 2.0 : 0;
    painter().drawEllipse(boxOf(left, top, right, bottom).adjusted(inset, inset, -inset, -inset));
}

void QtSurface::rectangle(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    const qreal inset = pen_.visible ? std::max(pen_.width, 1) / 2.0 : 0;
    painter().drawRect(boxOf(left, top, right, bottom).adjusted(inset, inset, -inset, -inset));
}

void QtSurface::polygon(const Point (&corners)[4])
{
    const QPointF points[4] = {centreOf(corners[0]), centreOf(corners[1]), centreOf(corners[2]), centreOf(corners[3])};
    painter().drawPolygon(points, 4, Qt::OddEvenFill);
}

void QtSurface::bezier(Point p0, Point p1, Point p2, Point p3)
{
    QPainterPath path(centreOf(p0));
    path.cubicTo(centreOf(p1), centreOf(p2), centreOf(p3));
    // Strokes only: drawPath would also fill the curve with the selected brush.
    painter().strokePath(path, painter().pen());
}

void QtSurface::moveTo(Point p)
{
    position_ = p;
}

void QtSurface::lineTo(Point p)
{
    painter().drawLine(centreOf(position_), centreOf(p));
    // The end becomes the next start, so successive calls draw a connected line.
    position_ = p;
}

void QtSurface::setPixel(Point p, uint32_t colour)
{
    painter().fillRect(QRectF(p.x, p.y, 1, 1), colourOf(colour));
}

void QtSurface::fillRect(const Rect& r, uint32_t colour)
{
    painter().fillRect(boxOf(r.left, r.top, r.right, r.bottom), colourOf(colour));
}

void QtSurface::drawPicture(Point topLeft, const Picture& drawn)
{
    const QImage& picture = static_cast<const QtPicture&>(drawn).image();
    // The picture's own ratio sets its size here, whatever the surface's ratio is.
    const qreal ratio = picture.devicePixelRatio();
    painter().drawImage(QRectF(topLeft.x, topLeft.y, picture.width() / ratio, picture.height() / ratio), picture);
}

void QtSurface::copyPicture(Point topLeft, const Picture& copied, const Rect& source)
{
    const QImage& picture = static_cast<const QtPicture&>(copied).image();
    const QRectF target(topLeft.x, topLeft.y, source.right - source.left, source.bottom - source.top);
    painter().save();
    // Source mode replaces what is there, transparency included, where drawPicture blends.
    painter().setCompositionMode(QPainter::CompositionMode_Source);
    painter().drawImage(target, picture, boxOf(source.left, source.top, source.right, source.bottom));
    painter().restore();
}

void QtSurface::copyFrom(const Surface& other, const Rect& source, Point destination)
{
    // Surfaces of one program are all of one kind.
    const QtSurface& from = static_cast<const QtSurface&>(other);
    // What lies outside the source surface is not copied.
    const Rect part = intersectRects(source, from.area_);
    if (isEmptyRect(part))
        return;
    // Only a whole ratio puts every unit's edge on a pixel's edge; at 1.5, an offset of 3 units is
    // 4.5 pixels and needs the painter.
    if (from.pixelRatio_ == pixelRatio_ && pixelRatio_ == std::floor(pixelRatio_)) {
        // The destination shifts by what was cut off: if source starts at 5 and the other surface
        // at 10, the copy lands 5 units further right.
        copyRows(from, part, {destination.x + part.left - source.left, destination.y + part.top - source.top});
        return;
    }
    const double r = from.pixelRatio_;
    const QRectF sourcePixels((part.left - from.area_.left) * r, (part.top - from.area_.top) * r,
                              (part.right - part.left) * r, (part.bottom - part.top) * r);
    const QRectF target(destination.x + part.left - source.left, destination.y + part.top - source.top,
                        part.right - part.left, part.bottom - part.top);
    painter().save();
    painter().setCompositionMode(QPainter::CompositionMode_Source);
    painter().setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter().drawImage(target, from.image_, sourcePixels);
    painter().restore();
}

// Where both sides are whole device pixels of one size, the painter's copy of one image onto another of the same
// format is a copy of rows, done here without the painter's set-up, which costs more than the copy itself.
void QtSurface::copyRows(const QtSurface& from, const Rect& part, Point to)
{
    // The painter's clip does not act on a direct copy, so it is applied here.
    const Rect target =
        intersectRects({to.x, to.y, to.x + part.right - part.left, to.y + part.bottom - part.top}, clip_);
    if (isEmptyRect(target))
        return;
    const int32_t r = static_cast<int32_t>(pixelRatio_);
    // What the clip cuts from the target is skipped in the source too: with part.left 10, to.x 100
    // and a clip from 103, reading starts at unit 13.
    const QRect sourcePixels((part.left + target.left - to.x - from.area_.left) * r,
                             (part.top + target.top - to.y - from.area_.top) * r, (target.right - target.left) * r,
                             (target.bottom - target.top) * r);
    // clip_ lies within area_, so the left and top are never negative and this cuts only at the
    // right and bottom; the source's corner still matches.
    const QRect targetPixels =
        QRect(QPoint((target.left - area_.left) * r, (target.top - area_.top) * r), sourcePixels.size()) &
        image_.rect();
    const QRect copied = QRect(sourcePixels.topLeft(), targetPixels.size()) & from.image_.rect();
    if (copied.isEmpty())
        return;
    // Four bytes a pixel are assumed on both sides, so an ImageMaker must supply 32-bit images.
    for (int row = 0; row < copied.height(); ++row)
        std::memcpy(pixels_ + size_t(targetPixels.top() + row) * size_t(image_.bytesPerLine()) +
                        size_t(targetPixels.left()) * 4,
                    from.image_.constScanLine(copied.top() + row) + size_t(copied.left()) * 4,
                    size_t(copied.width()) * 4);
}

void QtSurface::reduceFrom(const Surface& other, const Rect& area, int32_t factor)
{
    const QtSurface& from = static_cast<const QtSurface&>(other);
    // The part is in this image's device pixels, and its corner times factor is the source's: at
    // factor 4, target pixel (3, 2) starts at source pixel (12, 8). The clip plays no role here.
    const ReducedPart part = reducedPart(area.left, area.top, area.right, area.bottom, pixelRatio_, factor,
                                         image_.width(), image_.height(), from.image_.width(), from.image_.height());
    if (part.width == 0)
        return;
    // Row steps come from bytesPerLine, as an image's rows may be longer than its width.
    const auto rowPixels = [](const QImage& image) { return size_t(image.bytesPerLine()) / 4; };
    const uint32_t* source = reinterpret_cast<const uint32_t*>(from.image_.constScanLine(part.top * factor));
    uint32_t* target = reinterpret_cast<uint32_t*>(image_.scanLine(part.top));
    averageBlocks({source + size_t(part.left) * size_t(factor), rowPixels(from.image_)},
                  {target + part.left, rowPixels(image_)}, part.width, part.height, factor);
}

void QtSurface::text(Point topLeft, const std::string& line, uint32_t colour, int32_t pixelSize)
{
    QFont font = painter().font();
    if (pixelSize > 0)
        font.setPixelSize(pixelSize);
    const QFontMetrics metrics(font);
    // Laying a line out costs more than drawing the climber, so a line that cannot reach the clip is not laid out:
    // it lies to the right of its corner, within a line's height below it, and no glyph reaches out by a whole
    // line's height more.
    const int32_t reach = metrics.height();
    const int32_t farRight = std::numeric_limits<int32_t>::max();
    // With a height of 16 at (50, 100), the box starts at (34, 84) and ends at y 132; a clip that
    // ends at x 34 gets no text.
    if (isEmptyRect(intersectRects({topLeft.x - reach, topLeft.y - reach, farRight, topLeft.y + 2 * reach}, clip_)))
        return;
    painter().save();
    painter().setPen(colourOf(colour));
    painter().setFont(font);
    // drawText takes the baseline, so the ascent is added to make topLeft the top of the line.
    painter().drawText(QPointF(topLeft.x, topLeft.y + metrics.ascent()), QString::fromStdString(line));
    painter().restore();
}

void QtSurface::setClip(const Rect& r)
{
    // Cutting to area_ keeps the pixel offsets in copyRows from going negative.
    clip_ = intersectRects(r, area_);
    if (painter_)
        painter_->setClipRect(boxOf(clip_.left, clip_.top, clip_.right, clip_.bottom));
}

void QtSurface::clearClip()
{
    setClip(area_);
}
