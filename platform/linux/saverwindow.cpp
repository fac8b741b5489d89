#include "platform/linux/saverwindow.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWheelEvent>
#include <algorithm>

namespace {

// How long the window system has to answer a request for full screen before the answer is checked.
constexpr int kFullScreenAnswerMs = 1500;
} // namespace

SaverWindow::SaverWindow(Saver& saver, Closing closing, InputRule& rule) : saver_(saver), closing_(closing), rule_(rule)
{
    setTitle(QStringLiteral("Vellomar"));
    connect(&saver_, &Saver::screenChanged, this, [this](const QRect& area) { update(area); });
    // A window is put on its monitor before it has a size; the saver starts on the size it has when first shown.
    connect(this, &QWindow::screenChanged, this, [this] {
        if (created_)
            saver_.sizeChanged(width(), height(), devicePixelRatio());
    });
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
        // A saver that cannot start has said why.
        if (!saver_.create(width(), height(), devicePixelRatio())) {
            closeSaver(1);
            return;
        }
    }
    QRasterWindow::exposeEvent(event);
}

void SaverWindow::resizeEvent(QResizeEvent* event)
{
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
    // The rule keeps what it has seen in every mode; only a saver that closes on any input acts on it.
    if (rule_.endsTheSaver(event) && closing_ == Closing::OnAnyInput)
        closeSaver();
}

void SaverWindow::closeSaver(int status)
{
    if (closed_)
        return;
    closed_ = true;
    saver_.destroy();
    endEventLoopSoon(status);
}
