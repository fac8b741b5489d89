#include "platform/linux/fullscreen.h"

#include <QGuiApplication>

FullScreenSaver::FullScreenSaver(const Options& options, TraceWriter* trace)
    : walls_(options, trace,
             {[this](Wall& wall) { showWall(wall); }, [this](Wall& wall) { endWall(wall); },
              [this](Wall& wall) { windows_.at(&wall)->setGeometry(qrectOf(wall.area)); },
              [this] { rule_.monitorsChanged(); }})
{
    // The saver as a whole has the activation or not: moving it between its own windows is no loss.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (!windows_.empty())
            windows_.begin()->second->input(
                {state == Qt::ApplicationActive ? InputKind::Activated : InputKind::Deactivated});
    });
}

FullScreenSaver::~FullScreenSaver()
{
    walls_.endAll();
}

bool FullScreenSaver::show()
{
    return walls_.start(screenRectangles);
}

void FullScreenSaver::showWall(Wall& wall)
{
    auto window = std::make_unique<SaverWindow>(*wall.saver, SaverWindow::Closing::OnAnyInput, rule_);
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
