#include "platform/linux/x11output.h"

#include <QAbstractEventDispatcher>
#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sys/ipc.h>
#include <sys/mman.h>
#include <sys/shm.h>
#include <xcb/shm.h>

namespace {

// The fixed part of a PutImage request, in bytes.
constexpr uint32_t kPutImageHeaderBytes = 24;
// Requests stay within the size every server takes without BIG-REQUESTS, so that one large repaint does not
// hold up the server's other clients (a 1280 by 800 repaint is 16 requests).
constexpr uint64_t kMostBytesPerRequest = 262140;

} // namespace

bool pixelLayoutOf(xcb_connection_t* connection, xcb_window_t window, xcb_visualid_t visual, uint8_t depth,
                   PixelLayout& layout, std::string& reason)
{
    const xcb_setup_t* setup = xcb_get_setup(connection);
    const xcb_visualtype_t* found = nullptr;
    for (auto screens = xcb_setup_roots_iterator(setup); screens.rem && !found; xcb_screen_next(&screens))
        for (auto depths = xcb_screen_allowed_depths_iterator(screens.data); depths.rem && !found;
             xcb_depth_next(&depths))
            for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem; xcb_visualtype_next(&visuals))
                if (visuals.data->visual_id == visual) {
                    found = visuals.data;
                    break;
                }
    int bitsPerPixel = 0;
    for (auto formats = xcb_setup_pixmap_formats_iterator(setup); formats.rem; xcb_format_next(&formats))
        if (formats.data->depth == depth)
            bitsPerPixel = formats.data->bits_per_pixel;
    const bool trueColour = found && found->_class == XCB_VISUAL_CLASS_TRUE_COLOR && found->red_mask == 0xff0000 &&
        found->green_mask == 0xff00 && found->blue_mask == 0xff;
    if (!trueColour || (depth != 24 && depth != 32) || bitsPerPixel != 32) {
        char text[200];
        std::snprintf(text, sizeof text,
                      "window 0x%x has a visual (0x%x, depth %d, %d bits per pixel) that cannot be drawn in: it "
                      "needs 24 or 32-bit TrueColor",
                      window, visual, depth, bitsPerPixel);
        reason = text;
        return false;
    }
    layout.depth = depth;
    const bool serverLittleEndian = setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST;
    layout.swapBytes = serverLittleEndian != (std::endian::native == std::endian::little);
    layout.opaqueBits = depth == 32 ? 0xff000000u : 0;
    return true;
}

// Images in memory shared with the X server, each known to it as a segment, by the address of its pixels.
class X11Output::SharedImages {
public:
    explicit SharedImages(xcb_connection_t* connection) : connection_(connection) {}

    // True when the server takes images from shared memory. The extension is asked for by name first: a
    // request of an extension the server lacks (a display forwarded over SSH, some nested servers) closes the
    // connection.
    bool available() const
    {
        const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection_, &xcb_shm_id);
        if (!extension || !extension->present)
            return false;
        xcb_shm_query_version_reply_t* version =
            xcb_shm_query_version_reply(connection_, xcb_shm_query_version(connection_), nullptr);
        std::free(version);
        return version != nullptr;
    }

    // A width by height image in a new segment; an ordinary image when the server cannot attach it (another
    // machine's server, no shared memory left).
    QImage make(int width, int height)
    {
        const size_t bytes = size_t(width) * size_t(height) * 4;
        const int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
        void* pixels = id < 0 ? nullptr : shmat(id, nullptr, 0);
        const xcb_shm_seg_t segment = xcb_generate_id(connection_);
        xcb_generic_error_t* error = pixels == (void*)-1 || !pixels
            ? nullptr
            : xcb_request_check(connection_, xcb_shm_attach_checked(connection_, segment, uint32_t(id), 1));
        const bool attached = pixels && pixels != (void*)-1 && !error;
        std::free(error);
        // Marked for removal now, the segment goes when both sides have let it go, also after a crash.
        if (id >= 0)
            shmctl(id, IPC_RMID, nullptr);
        if (!attached) {
            if (pixels && pixels != (void*)-1)
                shmdt(pixels);
            return QImage(width, height, QImage::Format_ARGB32_Premultiplied);
        }
        // Its pages made at once, instead of one fault at a time as the first picture is drawn: much quicker on a
        // virtual machine, where each fault is a trip through the hypervisor. A kernel without it faults them in.
        madvise(pixels, bytes, MADV_POPULATE_WRITE);
        segments_->emplace(pixels, segment);
        auto* release = new Release{connection_, segment, pixels, segments_};
        return QImage(static_cast<uchar*>(pixels), width, height, width * 4, QImage::Format_ARGB32_Premultiplied,
                      &X11Output::SharedImages::released, release);
    }

    // The segment of an image made here, or 0.
    xcb_shm_seg_t segmentOf(const QImage& image) const
    {
        const auto found = segments_->find(image.constBits());
        return found == segments_->end() ? 0 : found->second;
    }

private:
    using Segments = std::map<const void*, xcb_shm_seg_t>;
    struct Release {
        xcb_connection_t* connection;
        xcb_shm_seg_t segment;
        void* pixels;
        std::shared_ptr<Segments> segments;
    };

    static void released(void* data)
    {
        const std::unique_ptr<Release> release(static_cast<Release*>(data));
        release->segments->erase(release->pixels);
        if (!xcb_connection_has_error(release->connection))
            xcb_shm_detach(release->connection, release->segment);
        shmdt(release->pixels);
    }

    xcb_connection_t* connection_;
    std::shared_ptr<Segments> segments_ = std::make_shared<Segments>();
};

X11Output::X11Output(xcb_connection_t* connection, xcb_window_t window, const PixelLayout& layout, QSize size,
                     double pixelRatio)
    : connection_(connection), window_(window), layout_(layout), size_(size), ratio_(pixelRatio),
      shared_(std::make_unique<SharedImages>(connection))
{
    // The server's limit is in 4-byte units.
    maxRequestBytes_ = std::min(uint64_t(xcb_get_maximum_request_length(connection_)) * 4, kMostBytesPerRequest);
    gc_ = xcb_generate_id(connection_);
    const uint32_t values[] = {layout_.opaqueBits, 0}; // black foreground; no GraphicsExpose events
    xcb_create_gc(connection_, gc_, window_, XCB_GC_FOREGROUND | XCB_GC_GRAPHICS_EXPOSURES, values);
    // Shared images hold the saver's own pixels, so they serve only a window that takes them as they are.
    sharing_ = !layout_.swapBytes && layout_.opaqueBits == 0 && shared_->available();
    // Flushing as the loop goes to sleep, rather than from an event of its own, saves the loop a wake-up for
    // every frame.
    connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this, &X11Output::flush);
}

X11Output::~X11Output()
{
    if (!xcb_connection_has_error(connection_)) {
        xcb_free_gc(connection_, gc_);
        xcb_flush(connection_);
    }
}

xcb_connection_t* X11Output::toolkitConnection()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    return connection && !xcb_connection_has_error(connection) ? connection : nullptr;
}

void X11Output::addPart(Saver& saver, const QRect& area)
{
    if (sharing_)
        saver.setScreenMaker([this](int width, int height) { return shared_->make(width, height); });
    Part part{&saver, area, {}};
    part.changed = connect(&saver, &Saver::screenChanged, this,
                           [this, &saver](const QRect& changed) { addClientArea(saver, changed); });
    parts_.push_back(part);
}

void X11Output::movePart(Saver& saver, const QRect& area)
{
    if (Part* part = partOf(saver)) {
        addDeviceArea(part->area);
        part->area = area;
    }
}

void X11Output::removePart(Saver& saver)
{
    if (Part* part = partOf(saver)) {
        disconnect(part->changed);
        addDeviceArea(part->area);
        parts_.erase(parts_.begin() + (part - parts_.data()));
    }
}

std::vector<Saver*> X11Output::savers() const
{
    std::vector<Saver*> shown;
    for (const Part& part : parts_)
        shown.push_back(part.saver);
    return shown;
}

X11Output::Part* X11Output::partOf(const Saver& saver)
{
    for (Part& part : parts_)
        if (part.saver == &saver)
            return &part;
    return nullptr;
}

// Changes beyond the window's last known size were left out, and the part of the window it gains shows the
// savers' pictures only now: the monitors can be known before the root window's new size is, and a wall made on a
// new monitor be painted while the window still ends short of it.
void X11Output::setSize(QSize size)
{
    const QRegion gained = QRegion(QRect(QPoint(0, 0), size)) - QRegion(QRect(QPoint(0, 0), size_));
    size_ = size;
    for (const QRect& area : gained)
        addDeviceArea(area);
}

// A rectangle of a saver's client pixels becomes the device pixels of the window that cover it.
void X11Output::addClientArea(const Saver& saver, const QRect& area)
{
    const Part* part = partOf(saver);
    if (!part)
        return;
    const int left = int(std::floor(area.left() * ratio_));
    const int top = int(std::floor(area.top() * ratio_));
    const int right = int(std::ceil((area.left() + area.width()) * ratio_));
    const int bottom = int(std::ceil((area.top() + area.height()) * ratio_));
    addDeviceArea(QRect(left, top, right - left, bottom - top).translated(part->area.topLeft()) & part->area);
}

// Changes gather until the event loop is about to wait, then go out together.
void X11Output::addDeviceArea(const QRect& area)
{
    if (!stopped_)
        pending_ += area & QRect(QPoint(0, 0), size_);
}

void X11Output::flush()
{
    if (pending_.isEmpty())
        return;
    if (stopped_ || xcb_connection_has_error(connection_)) {
        pending_ = QRegion();
        return;
    }
    for (const QRect& area : pending_) {
        QRegion black(area);
        for (const Part& part : parts_) {
            const QImage& screen = part.saver->screen();
            // While a new size settles the image may not cover its part: the rest is black.
            const QRect pictured = screen.isNull() ? QRect() : QRect(part.area.topLeft(), screen.size());
            const QRect shown = area & part.area & pictured;
            if (shown.isEmpty())
                continue;
            put(screen, shown.translated(-part.area.topLeft()), shown.topLeft());
            black -= shown;
        }
        for (const QRect& rest : black)
            fill(rest);
    }
    pending_ = QRegion();
    xcb_flush(connection_);
}

void X11Output::fill(const QRect& area)
{
    const xcb_rectangle_t rectangle{int16_t(area.x()), int16_t(area.y()), uint16_t(area.width()),
                                    uint16_t(area.height())};
    xcb_poly_fill_rectangle(connection_, window_, gc_, 1, &rectangle);
}

// One row of the image as the window takes it: as it is where the server shares this machine's byte order and
// the visual has no alpha, which is the common case and a plain copy.
void X11Output::convertRow(const uint32_t* in, uint32_t* out, int width) const
{
    if (!layout_.swapBytes && layout_.opaqueBits == 0) {
        std::memcpy(out, in, size_t(width) * 4);
    } else if (!layout_.swapBytes) {
        for (int x = 0; x < width; ++x)
            out[x] = in[x] | layout_.opaqueBits;
    } else {
        for (int x = 0; x < width; ++x)
            out[x] = __builtin_bswap32(in[x] | layout_.opaqueBits);
    }
}

// Sends a rectangle of the image to `to` in the window. The server reads shared memory when it handles the
// request, within a frame's time and long before the next frame is drawn.
void X11Output::put(const QImage& image, const QRect& area, QPoint to)
{
    if (const xcb_shm_seg_t segment = shared_->segmentOf(image)) {
        xcb_shm_put_image(connection_, window_, gc_, uint16_t(image.bytesPerLine() / 4), uint16_t(image.height()),
                          uint16_t(area.x()), uint16_t(area.y()), uint16_t(area.width()), uint16_t(area.height()),
                          int16_t(to.x()), int16_t(to.y()), layout_.depth, XCB_IMAGE_FORMAT_Z_PIXMAP, 0, segment, 0);
        return;
    }
    putInBands(image, area, to);
}

// The same in bands of whole rows, each band one request within the server's limit.
void X11Output::putInBands(const QImage& image, const QRect& area, QPoint to)
{
    const uint32_t rowBytes = uint32_t(area.width()) * 4;
    const uint64_t room = maxRequestBytes_ > kPutImageHeaderBytes ? maxRequestBytes_ - kPutImageHeaderBytes : 0;
    const int bandRows = int(std::clamp<uint64_t>(room / rowBytes, 1, uint64_t(area.height())));
    for (int top = area.top(); top <= area.bottom(); top += bandRows) {
        const int rows = std::min(bandRows, area.bottom() + 1 - top);
        const size_t pixels = size_t(area.width()) * size_t(rows);
        // Grown only: every pixel sent is written below, so the band need not be cleared.
        if (band_.size() < pixels)
            band_.resize(pixels);
        uint32_t* out = band_.data();
        for (int y = top; y < top + rows; ++y, out += area.width())
            convertRow(reinterpret_cast<const uint32_t*>(image.constScanLine(y)) + area.left(), out, area.width());
        xcb_put_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, window_, gc_, uint16_t(area.width()), uint16_t(rows),
                      int16_t(to.x()), int16_t(to.y() + top - area.top()), 0, layout_.depth, uint32_t(pixels * 4),
                      reinterpret_cast<const uint8_t*>(band_.data()));
    }
}
