#include "platform/linux/fullscreen.h"

#include <QCursor>
#include <QGuiApplication>

FullScreenSaver::FullScreenSaver(const Options& options, TraceWriter* trace)
    : walls_(options, trace,
             {[this](Wall& wall) { showWall(wall); }, [this](Wall& wall) { endWall(wall); },
              [this](Wall& wall) { windows_.at(&wall)->setGeometry(qrectOf(wall.area)); },
              [this] { rule_.monitorsChanging(); }, [this] { restFromHere(); }})
{
    activationLost_.setSingleShot(true);
    activationLost_.setInterval(kSettleMilliseconds);
    connect(&activationLost_, &QTimer::timeout, this, [this] {
        if (QGuiApplication::applicationState() != Qt::ApplicationActive && !windows_.empty())
            windows_.begin()->second->input({InputKind::Deactivated});
    });
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, &FullScreenSaver::activationChanged);
}

// The saver as a whole has the activation or not: moving it between its own windows is no loss. The toolkit
// may tell of a loss while the keyboard passes from one of them to another (as the windows are shown, or as a
// monitor's window ends), and of the gain right after: a loss counts once it has lasted a moment.
void FullScreenSaver::activationChanged(Qt::ApplicationState state)
{
    if (state != Qt::ApplicationActive) {
        activationLost_.start();
        return;
    }
    activationLost_.stop();
    if (!windows_.empty())
        windows_.begin()->second->input({InputKind::Activated});
}

FullScreenSaver::~FullScreenSaver()
{
    walls_.endAll();
}

bool FullScreenSaver::show()
{
    return walls_.start(fullScreenRectangles);
}

// The monitors are laid out: the pointer rests where it is now, so that the user's first move from there
// already counts. Only X11 tells where the pointer is without an event; elsewhere the next place seen is the
// rest.
void FullScreenSaver::restFromHere()
{
    rule_.monitorsLaidOut();
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        const QPoint at = QCursor::pos();
        rule_.endsTheSaver({InputKind::PointerAt, at.x(), at.y()});
    }
}

void FullScreenSaver::showWall(Wall& wall)
{
    auto window = std::make_unique<SaverWindow>(*wall.saver, SaverWindow::Closing::OnAnyInput, rule_);
    window->setPointerCheck([this] { walls_.lookForUntoldChange(); });
    // One window holds the keyboard; a key on any monitor reaches it.
    window->showOver(qrectOf(wall.area), windows_.empty());
    windows_[&wall] = std::move(window);
}

// The monitor is gone: so is its window, and the keyboard passes to another if that window held it.
void FullScreenSaver::endWall(const Wall& wall)
{
    const auto ending = windows_.find(&wall);
    if (ending == windows_.end())
        return;
    const bool heldTheKeyboard = ending->second->holdsTheKeyboard();
    windows_.erase(ending);
    if (heldTheKeyboard && !windows_.empty())
        windows_.begin()->second->takeKeyboard();
}
