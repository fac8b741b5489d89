// --fullscreen: a full-screen window on each monitor, each showing a wall of its own (platform/linux/walls.h),
// with one input rule for them all, so that input on any monitor ends the saver. Monitors plugged in or
// unplugged while it runs get or lose their window; a move of the pointer that the window system makes as they
// change is not input.
#pragma once

#include "platform/linux/saverwindow.h"
#include "platform/linux/walls.h"
#include "runner/inputrule.h"

#include <QTimer>

#include <map>
#include <memory>

class FullScreenSaver : public QObject {
public:
    FullScreenSaver(const Options& options, TraceWriter* trace);
    ~FullScreenSaver() override;

    // Shows a window on every monitor; false, with one line, when no monitor can be drawn on.
    bool show();

private:
    void restFromHere();
    void showWall(Wall& wall);
    void endWall(const Wall& wall);
    void activationChanged(Qt::ApplicationState state);

    InputRule rule_;
    // A loss of the activation counts once the saver has stayed without it a moment.
    QTimer activationLost_;
    std::map<const Wall*, std::unique_ptr<SaverWindow>> windows_;
    Walls walls_;
};
