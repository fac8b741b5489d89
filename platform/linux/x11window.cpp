// The saver drawn into a window that another program owns. The saver paints into its own image as always;
// the changed rectangles are sent to the window on the toolkit's own X connection: where the server shares
// memory (MIT-SHM) the image lies in memory shared with it and each rectangle is one ShmPutImage, with no copy;
// else with plain PutImage requests, split so that no request exceeds the server's limit. The window is watched for
// size changes (the route restarts once a new size has settled), exposure (the exposed area is sent again) and
// destruction (the program ends with status 0). Nothing here selects input: input never ends this mode.
// Should the connection itself break (the X server went away), the toolkit ends the program with a line
// saying so and status 1.
#include "platform/linux/x11window.h"

#include "platform/linux/walls.h"
#include "runner/cmdline.h"
#include "runner/message.h"

#include <QAbstractEventDispatcher>
#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QRegion>
#include <QScreen>
#include <QTimer>
#include <QtGui/qguiapplication_platform.h>
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>
#include <map>
#include <memory>
#include <sys/ipc.h>
#include <sys/mman.h>
#include <sys/shm.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

namespace {

// The fixed part of a PutImage request, in bytes.
constexpr uint32_t kPutImageHeaderBytes = 24;
// Requests stay within the size every server takes without BIG-REQUESTS, so that one large repaint does not
// hold up the server's other clients (a 1280 by 800 repaint is 16 requests).
constexpr uint64_t kMostBytesPerRequest = 262140;

constexpr uint8_t kBadWindow = 3;
constexpr uint8_t kBadDrawable = 9;

std::string hexId(uint32_t id)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%x", id);
    return text;
}

void say(const std::string& message)
{
    reportError(message);
}

// How the window takes pixels: 32-bit ZPixmap words holding 8-bit red, green and blue.
struct PixelLayout {
    uint8_t depth = 0;
    bool swapBytes = false; // the server wants the other byte order than this machine's
    uint32_t opaqueBits = 0; // set in every pixel: the alpha byte of a 32-bit visual
};

// Finds the visual of the window and says whether the saver can draw on it; else a reason.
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
class SharedImages {
public:
    explicit SharedImages(xcb_connection_t* connection) : connection_(connection) {}

    // True when the server takes images from shared memory.
    bool available() const
    {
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
                      &SharedImages::released, release);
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

// The window this program draws in, for as long as the toolkit's event loop runs: one saver over all of it,
// or one over each monitor's part of it.
class ForeignWindow : public QObject, public QAbstractNativeEventFilter {
public:
    ForeignWindow(xcb_connection_t* connection, xcb_window_t window, const PixelLayout& layout, QSize size)
        : connection_(connection), window_(window), layout_(layout), size_(size)
    {
        // The server's limit is in 4-byte units.
        maxRequestBytes_ = std::min(uint64_t(xcb_get_maximum_request_length(connection_)) * 4, kMostBytesPerRequest);
        gc_ = xcb_generate_id(connection_);
        const uint32_t values[] = {layout_.opaqueBits, 0}; // black foreground; no GraphicsExpose events
        xcb_create_gc(connection_, gc_, window_, XCB_GC_FOREGROUND | XCB_GC_GRAPHICS_EXPOSURES, values);
        // Shared images hold the saver's own pixels, so they serve only a window that takes them as they are.
        sharing_ = !layout_.swapBytes && layout_.opaqueBits == 0 && shared_.available();
        QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
        dispatcher->installNativeEventFilter(this);
        // Flushing as the loop goes to sleep, rather than from an event of its own, saves the loop a wake-up for
        // every frame.
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &ForeignWindow::flush);
    }

    ~ForeignWindow() override
    {
        if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance())
            dispatcher->removeNativeEventFilter(this);
        if (!xcb_connection_has_error(connection_)) {
            xcb_free_gc(connection_, gc_);
            xcb_flush(connection_);
        }
    }

    double pixelRatio() const { return ratio_; }
    QSize size() const { return size_; }
    QSize clientSizeOf(QSize pixels) const
    {
        return QSize(std::max(1, qRound(pixels.width() / ratio_)), std::max(1, qRound(pixels.height() / ratio_)));
    }

    // The saver fills the whole window and follows its size.
    void showWhole(Saver& saver)
    {
        followsSize_ = true;
        addPart(saver, QRect(QPoint(0, 0), size_));
    }

    // The saver shows in `area` of the window (device pixels); a part the window does not cover stays unseen.
    void addPart(Saver& saver, const QRect& area)
    {
        if (sharing_)
            saver.setScreenMaker([this](int width, int height) { return shared_.make(width, height); });
        Part part{&saver, area, {}};
        part.changed = connect(&saver, &Saver::screenChanged, this,
                               [this, &saver](const QRect& changed) { addClientArea(saver, changed); });
        parts_.push_back(part);
    }

    void movePart(Saver& saver, const QRect& area)
    {
        if (Part* part = partOf(saver)) {
            addDeviceArea(part->area);
            part->area = area;
            const QSize client = clientSizeOf(area.size());
            saver.sizeChanged(client.width(), client.height(), ratio_);
        }
    }

    // The saver's part goes black.
    void removePart(Saver& saver)
    {
        if (Part* part = partOf(saver)) {
            disconnect(part->changed);
            addDeviceArea(part->area);
            parts_.erase(parts_.begin() + (part - parts_.data()));
        }
    }

    // The toolkit's connection reads every event; those about the window come here first.
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        switch (event->response_type & 0x7f) {
        case 0: {
            // Requests to a window that has just gone fail; those errors are expected and not the toolkit's.
            const auto* error = reinterpret_cast<const xcb_generic_error_t*>(event);
            return error->resource_id == window_ || error->resource_id == gc_;
        }
        case XCB_EXPOSE: {
            const auto* expose = reinterpret_cast<const xcb_expose_event_t*>(event);
            if (expose->window == window_)
                addDeviceArea(QRect(expose->x, expose->y, expose->width, expose->height));
            return false;
        }
        case XCB_CONFIGURE_NOTIFY: {
            const auto* configure = reinterpret_cast<const xcb_configure_notify_event_t*>(event);
            if (configure->window == window_ && QSize(configure->width, configure->height) != size_)
                resized(QSize(configure->width, configure->height));
            return false;
        }
        case XCB_DESTROY_NOTIFY:
            if (reinterpret_cast<const xcb_destroy_notify_event_t*>(event)->window == window_)
                finish(0);
            return false;
        default:
            return false;
        }
    }

private:
    // A saver and the part of the window it shows in, device pixels.
    struct Part {
        Saver* saver;
        QRect area;
        QMetaObject::Connection changed;
    };

    Part* partOf(const Saver& saver)
    {
        for (Part& part : parts_)
            if (part.saver == &saver)
                return &part;
        return nullptr;
    }

    void resized(QSize size)
    {
        size_ = size;
        if (followsSize_ && !parts_.empty()) {
            parts_[0].area = QRect(QPoint(0, 0), size_);
            const QSize client = clientSizeOf(size_);
            parts_[0].saver->sizeChanged(client.width(), client.height(), ratio_);
        }
    }

    void finish(int status)
    {
        if (finished_)
            return;
        finished_ = true;
        for (const Part& part : parts_)
            part.saver->destroy();
        QCoreApplication::exit(status);
    }

    // A rectangle of a saver's client pixels becomes the device pixels of the window that cover it.
    void addClientArea(const Saver& saver, const QRect& area)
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
    void addDeviceArea(const QRect& area)
    {
        if (!finished_)
            pending_ += area & QRect(QPoint(0, 0), size_);
    }

    void flush()
    {
        if (pending_.isEmpty())
            return;
        if (finished_ || xcb_connection_has_error(connection_)) {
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
            // What no monitor's wall covers is black.
            for (const QRect& rest : black)
                fill(rest);
        }
        pending_ = QRegion();
        xcb_flush(connection_);
    }

    void fill(const QRect& area)
    {
        const xcb_rectangle_t rectangle{int16_t(area.x()), int16_t(area.y()), uint16_t(area.width()),
                                        uint16_t(area.height())};
        xcb_poly_fill_rectangle(connection_, window_, gc_, 1, &rectangle);
    }

    // One row of the image as the window takes it: as it is where the server shares this machine's byte order
    // and the visual has no alpha, which is the common case and a plain copy.
    void convertRow(const uint32_t* in, uint32_t* out, int width) const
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
    void put(const QImage& image, const QRect& area, QPoint to)
    {
        if (const xcb_shm_seg_t segment = shared_.segmentOf(image)) {
            xcb_shm_put_image(connection_, window_, gc_, uint16_t(image.bytesPerLine() / 4), uint16_t(image.height()),
                              uint16_t(area.x()), uint16_t(area.y()), uint16_t(area.width()), uint16_t(area.height()),
                              int16_t(to.x()), int16_t(to.y()), layout_.depth, XCB_IMAGE_FORMAT_Z_PIXMAP, 0, segment,
                              0);
            return;
        }
        putInBands(image, area, to);
    }

    // The same in bands of whole rows, each band one request within the server's limit.
    void putInBands(const QImage& image, const QRect& area, QPoint to)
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

    xcb_connection_t* connection_;
    xcb_window_t window_;
    PixelLayout layout_;
    QSize size_; // the window's size in device pixels, as last reported
    double ratio_ = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->devicePixelRatio() : 1.0;
    xcb_gcontext_t gc_ = 0;
    uint64_t maxRequestBytes_ = 0;
    std::vector<Part> parts_;
    bool followsSize_ = false;
    QRegion pending_;
    bool finished_ = false;
    std::vector<uint32_t> band_;
    SharedImages shared_{connection_};
    bool sharing_ = false;
};

// The number of the monitor that shows most of the window: the daemon gives each monitor a window of its own.
int32_t monitorOfWindow(xcb_connection_t* connection, xcb_window_t window, QSize size)
{
    const xcb_window_t root = rootWindowOfDisplay();
    xcb_translate_coordinates_reply_t* place =
        xcb_translate_coordinates_reply(connection, xcb_translate_coordinates(connection, window, root, 0, 0), nullptr);
    if (!place)
        return 0;
    const Point centre{place->dst_x + size.width() / 2, place->dst_y + size.height() / 2};
    std::free(place);
    return std::max(wallAt(layoutWalls(screenDeviceRectangles()).walls, centre), 0);
}

// The saver over the whole window, as another program's window (a preview: a miniature when it is small) or
// the daemon's shows it.
int runWhole(ForeignWindow& target, const Options& options, TraceWriter* trace, int32_t monitor, bool miniature)
{
    StoreRouteSource source(options, monitor);
    Saver saver({&source, trace, options.showFrameRate, miniature});
    target.showWhole(saver);
    const QSize client = target.clientSizeOf(target.size());
    if (!saver.create(client.width(), client.height(), target.pixelRatio()))
        return 1;
    return QCoreApplication::exec();
}

// A saver on each monitor's part of the root window.
int runOnMonitors(ForeignWindow& target, const Options& options, TraceWriter* trace)
{
    const auto createOn = [&target](Wall& wall) {
        const QRect area = qrectOf(wall.area);
        target.addPart(*wall.saver, area);
        const QSize client = target.clientSizeOf(area.size());
        // A saver that cannot start has said why, and ends the program.
        wall.saver->create(client.width(), client.height(), target.pixelRatio());
    };
    Walls walls(options, trace,
                {createOn, [&target](Wall& wall) { target.removePart(*wall.saver); },
                 [&target](Wall& wall) { target.movePart(*wall.saver, qrectOf(wall.area)); }});
    if (!walls.start(screenDeviceRectangles))
        return 1;
    const int status = QCoreApplication::exec();
    walls.endAll();
    return status;
}

} // namespace

bool namedRootTarget(uint32_t& windowId, std::string& reason)
{
    windowId = 0;
    const char* named = std::getenv("XSCREENSAVER_WINDOW");
    // Set but empty names no window, as if it were not set.
    if (!named || !*named || parseWindowId(named, windowId))
        return true;
    reason = "XSCREENSAVER_WINDOW is not a window id: " + quotedText(named);
    return false;
}

uint32_t rootWindowOfDisplay()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection || xcb_connection_has_error(connection))
        return 0;
    // The screen DISPLAY names, read from the name alone.
    int screenNumber = 0;
    char* host = nullptr;
    int display = 0;
    if (xcb_parse_display(nullptr, &host, &display, &screenNumber) == 0)
        screenNumber = 0;
    std::free(host);
    auto screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber && screens.rem; ++i)
        xcb_screen_next(&screens);
    return screens.rem ? screens.data->root : 0;
}

int runInX11Window(const Options& options, TraceWriter* trace, uint32_t windowId, X11Target target)
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection || xcb_connection_has_error(connection)) {
        say("no X11 connection to draw into another window");
        return 1;
    }
    const std::string noWindow = "no window " + hexId(windowId) + " on this display";

    xcb_generic_error_t* error = nullptr;
    xcb_get_window_attributes_reply_t* attributes =
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, windowId), &error);
    if (!attributes) {
        const bool gone = !error || error->error_code == kBadWindow || error->error_code == kBadDrawable;
        std::free(error);
        say(gone ? noWindow : "cannot read the attributes of window " + hexId(windowId));
        return gone ? 2 : 1;
    }
    const xcb_visualid_t visual = attributes->visual;
    const bool inputOutput = attributes->_class == XCB_WINDOW_CLASS_INPUT_OUTPUT;
    const uint32_t ownMask = attributes->your_event_mask;
    std::free(attributes);
    if (!inputOutput) {
        say("window " + hexId(windowId) + " is input-only: nothing can be drawn in it");
        return 1;
    }

    // Size changes, exposure and destruction; never input, and the masks this connection already had on the
    // window (the toolkit's own, on the root window) are kept. Checked, so that a window that vanished just now
    // is reported rather than waited on for ever; from here on its destruction is always reported.
    const uint32_t mask = ownMask | XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_EXPOSURE;
    if (xcb_generic_error_t* selectError = xcb_request_check(
            connection, xcb_change_window_attributes_checked(connection, windowId, XCB_CW_EVENT_MASK, &mask))) {
        std::free(selectError);
        say(noWindow);
        return 2;
    }
    xcb_get_geometry_reply_t* geometry =
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, windowId), nullptr);
    if (!geometry) {
        say(noWindow);
        return 2;
    }
    const QSize size(geometry->width, geometry->height);
    const uint8_t depth = geometry->depth;
    std::free(geometry);

    PixelLayout layout;
    std::string reason;
    if (!pixelLayoutOf(connection, windowId, visual, depth, layout, reason)) {
        say(reason);
        return 1;
    }

    ForeignWindow window(connection, windowId, layout, size);
    switch (target) {
    case X11Target::MonitorsOfRoot:
        return runOnMonitors(window, options, trace);
    case X11Target::DaemonWindow:
        // The daemon starts one saver for each monitor's window in the same second: without a seed of the user's
        // own, each takes its monitor's routes, so that the monitors differ.
        return runWhole(window, options, trace, options.seed < 0 ? monitorOfWindow(connection, windowId, size) : 0,
                        false);
    case X11Target::WholeWindow:
        break;
    }
    return runWhole(window, options, trace, 0, true);
}
