#include "platform/linux/saverwindow.h"

#include "platform/linux/x11output.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// How long the window system has to answer a request for full screen before the answer is checked.
constexpr int kFullScreenAnswerMs = 1500;
} // namespace

SaverWindow::SaverWindow(Saver& saver, Closing closing, InputRule& rule) : saver_(saver), closing_(closing), rule_(rule)
{
    setTitle(QStringLiteral("Vellomar"));
    connect(&saver_, &Saver::screenChanged, this, [this](const QRect& area) {
        if (!output_)
            update(area);
    });
    // A window is put on its monitor before it has a size; the saver starts on the size it has when first shown.
    connect(this, &QWindow::screenChanged, this, [this] {
        followDeviceSize();
        if (created_)
            saver_.sizeChanged(width(), height(), devicePixelRatio());
    });
}

SaverWindow::~SaverWindow() = default;

QSize SaverWindow::deviceSize() const
{
    return QSize(int(std::ceil(width() * devicePixelRatio())), int(std::ceil(height() * devicePixelRatio())));
}

// A new size, or a monitor of another pixel ratio, changes the window's size in device pixels without the other.
void SaverWindow::followDeviceSize()
{
    if (!output_)
        return;
    const QSize size = deviceSize();
    output_->setPixelRatio(devicePixelRatio());
    output_->setSize(size);
    output_->movePart(saver_, QRect(QPoint(0, 0), size));
}

// The toolkit would copy each frame into its backing store and wait for the server after each flush. A window
// whose visual the program cannot draw on (anything but 24 or 32-bit TrueColor) keeps the toolkit's way.
void SaverWindow::startX11Output()
{
    xcb_connection_t* connection = X11Output::toolkitConnection();
    if (!connection)
        return;
    const auto window = xcb_window_t(winId());
    xcb_get_window_attributes_reply_t* attributes =
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), nullptr);
    xcb_get_geometry_reply_t* geometry =
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr);
    PixelLayout layout;
    std::string reason;
    const bool drawable = attributes && geometry &&
        pixelLayoutOf(connection, window, attributes->visual, geometry->depth, layout, reason);
    std::free(attributes);
    std::free(geometry);
    if (!drawable)
        return;
    output_ = std::make_unique<X11Output>(connection, window, layout, deviceSize(), devicePixelRatio());
    output_->addPart(saver_, QRect(QPoint(0, 0), deviceSize()));
}

void SaverWindow::showOver(const QRect& area, bool grabKeyboard)
{
    setFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setCursor(Qt::BlankCursor);
    const QList<QScreen*> screens = QGuiApplication::screens();
    const auto monitor =
        std::find_if(screens.begin(), screens.end(), [&](const QScreen* screen) { return screen->geometry() == area; });
    if (monitor != screens.end()) {
        // Full screen on its own output, also where the window system places windows itself (Wayland).
        setScreen(*monitor);
        // Where no window manager applies the full-screen state, the geometry alone must cover the monitor.
        setGeometry(area);
        showFullScreen();
        // A window system that refuses full screen, now or later, ends the saver rather than leave it in a
        // window that covers only part of the screen.
        QTimer::singleShot(kFullScreenAnswerMs, this, [this] {
            fullScreenAnswered_ = true;
            endUnlessFullScreen();
        });
        connect(this, &QWindow::windowStateChanged, this, [this] {
            if (fullScreenAnswered_)
                endUnlessFullScreen();
        });
    } else {
        setGeometry(area);
        show();
    }
    if (grabKeyboard)
        takeKeyboard();
}

void SaverWindow::takeKeyboard()
{
    holdsKeyboard_ = true;
    requestActivate();
    setKeyboardGrabEnabled(true);
}

void SaverWindow::endUnlessFullScreen()
{
    if (closed_ || windowStates().testFlag(Qt::WindowFullScreen))
        return;
    std::fprintf(stderr, "vellomar: the window system did not show the saver full screen\n");
    closeSaver(1);
}

// Only the rectangles that changed are painted, each from the saver's picture; what the picture does not cover
// (while a new size settles) is black.
void SaverWindow::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    const QImage& screen = saver_.screen();
    const double ratio = screen.isNull() ? 1.0 : screen.devicePixelRatio();
    const QRect pictured = screen.isNull() ? QRect() : QRect(QPoint(0, 0), screen.deviceIndependentSize().toSize());
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    for (const QRect& area : event->region()) {
        if (!pictured.contains(area))
            painter.fillRect(area, Qt::black);
        const QRect shown = area & pictured;
        if (!shown.isEmpty())
            painter.drawImage(shown, screen, QRectF(QPointF(shown.topLeft()) * ratio, QSizeF(shown.size()) * ratio));
    }
}

// The first route starts when the window is first shown, on the size it then has.
void SaverWindow::exposeEvent(QExposeEvent* event)
{
    if (!created_ && isExposed()) {
        created_ = true;
        startX11Output();
        // A saver that cannot start has said why.
        if (!saver_.create(width(), height(), devicePixelRatio())) {
            closeSaver(1);
            return;
        }
    }
    if (!output_) {
        QRasterWindow::exposeEvent(event);
        return;
    }
    if (isExposed())
        output_->addDeviceArea(QRect(QPoint(0, 0), deviceSize()));
}

void SaverWindow::resizeEvent(QResizeEvent* event)
{
    followDeviceSize();
    if (created_)
        saver_.sizeChanged(width(), height(), devicePixelRatio());
    QRasterWindow::resizeEvent(event);
}

void SaverWindow::keyPressEvent(QKeyEvent* event)
{
    if (closing_ == Closing::OnEscape && event->key() == Qt::Key_Escape)
        closeSaver();
    input({InputKind::Key});
}

void SaverWindow::mousePressEvent(QMouseEvent*)
{
    input({InputKind::Button});
}

void SaverWindow::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint at = event->globalPosition().toPoint();
    input({InputKind::PointerAt, at.x(), at.y()});
}

void SaverWindow::wheelEvent(QWheelEvent*)
{
    input({InputKind::Wheel});
}

bool SaverWindow::event(QEvent* event)
{
    if (event->type() == QEvent::Close)
        closeSaver();
    // The pointer's place when the window appears under it is the first position seen, so that the very
    // first movement away from it already counts.
    if (event->type() == QEvent::Enter) {
        const QPoint at = static_cast<QEnterEvent*>(event)->globalPosition().toPoint();
        input({InputKind::PointerAt, at.x(), at.y()});
    }
    return QRasterWindow::event(event);
}

void SaverWindow::input(const InputEvent& event)
{
    // A move that would count may be the window system's, as the monitors change under the pointer: asked first.
    if (event.kind == InputKind::PointerAt && pointerCheck_ && rule_.movedAway(event.x, event.y))
        pointerCheck_();
    // The rule keeps what it has seen in every mode; only a saver that closes on any input acts on it.
    if (rule_.endsTheSaver(event) && closing_ == Closing::OnAnyInput)
        closeSaver();
}

void SaverWindow::closeSaver(int status)
{
    if (closed_)
        return;
    closed_ = true;
    if (output_)
        output_->stop();
    saver_.destroy();
    endEventLoopSoon(status);
}
