// The running saver, whatever shows it: the world on a client rectangle, the one-second turn timer and the
// frames of each turn spaced 50 ms apart by a timer, so that input is answered between any two frames.
#pragma once

#include "render/animation.h"
#include "render/art.h"
#include "shell/framerate.h"
#include "render/qtsurface.h"
#include "shell/trace.h"

#include <QObject>
#include <QRect>
#include <QTimer>
#include <memory>

struct SaverSettings {
    RouteSource* routeSource = nullptr;
    TraceWriter* trace = nullptr;
    // The frame rate and CPU load shown over the picture, updated every second.
    bool showFrameRate = false;
};

class Saver : public QObject {
    Q_OBJECT
public:
    explicit Saver(const SaverSettings& settings, QObject* parent = nullptr);
    ~Saver() override;

    // Window creation: the first route on a client rectangle of width by height client pixels. False when the
    // screen or the route could not be made; the saver has then said why and ends the program (status 1).
    bool create(int32_t width, int32_t height, double pixelRatio);
    // The client rectangle is changing: once it has kept one size for a moment, the route restarts on it.
    void sizeChanged(int32_t width, int32_t height, double pixelRatio);
    // A settled change of the client rectangle: the route restarts on the new one.
    void resize(int32_t width, int32_t height, double pixelRatio);
    // Window destruction: the route ends and the timers stop.
    void destroy();

    // What the screen shows now, device pixels.
    const QImage& screen() const;
    Rect client() const { return world_.client; }
    const World& world() const { return world_; }
    bool turnRunning() const { return turn_.running(); }

signals:
    // A part of the screen (client pixels) has new pixels to show.
    void screenChanged(const QRect& area);

private:
    bool makeScreen(int32_t width, int32_t height, double pixelRatio);
    bool traceHolds();
    void endForFailure(const std::string& message);
    void tick();
    void nextFrame();
    void repaintFully();
    void followNewRoute();
    void showFrameRate(const std::vector<Rect>& changed);
    void updateFrameRate();

    SaverSettings settings_;
    World world_;
    Art art_;
    std::unique_ptr<QtSurface> screen_;
    TurnAnimation turn_;
    QTimer turnTimer_;
    QTimer frameTimer_;
    QTimer settle_;
    int32_t pendingWidth_ = 0;
    int32_t pendingHeight_ = 0;
    double pendingRatio_ = 1.0;
    int64_t turnNumber_ = 0;
    // Only with the frame-rate display; without it nothing of it runs.
    std::unique_ptr<FrameRateMeter> frameRate_;
    FrameRate lastRate_;
    QTimer frameRateTimer_;
    bool failed_ = false;
};
