// The animated turn: the scene painted once over the dirty rectangle, then ten frames of the figure and gauges.
// It is a small state machine, one frame per step, so that a caller can space the frames without blocking.
#pragma once

#include "climbing/turn.h"
#include "render/art.h"
#include "render/surface.h"

#include <array>
#include <memory>
#include <vector>

// The gauge frame for a stamina or a strain, held to the strip's eleven frames.
int32_t staminaFrame(int32_t stamina);
int32_t strainFrame(int32_t strain);

// Both gauges onto a surface: stamina at (0, 20), strain at (20, 20); nothing when the strip is missing.
void drawGauges(Surface& surface, const Art& art, int32_t stamina, int32_t strain);

// Where the gauges lie on the screen.
inline constexpr Rect kStaminaGauge = {0, 20, 15, 65};
inline constexpr Rect kStrainGauge = {20, 20, 35, 65};

// A full repaint of the screen: the scene, and the climber standing where it is with the gauges, so that no
// picture ever shows the wall without its climber.
void paintFull(World& world, Surface& screen, const Art& art);

class TurnAnimation {
public:
    // Starts a turn: works out the move and paints the scene once, into buffers of the screen's kind. False when
    // there is no route.
    bool begin(World& world, const Art& art, const Surface& screen);
    bool running() const { return saved_ != nullptr; }
    int32_t framesDrawn() const { return frame_; }
    bool allFramesDrawn() const { return frame_ >= kFramesPerTurn; }
    // Draws the next frame onto the screen and names the screen rectangles it changed.
    void drawNextFrame(World& world, const Art& art, Surface& screen, std::vector<Rect>& changed);
    // Releases the buffers and decides the next move; the caller repaints fully after a restart.
    TurnResult finish(World& world);
    // Drops a turn that cannot go on (the window was resized or closed); the world is left as it was.
    void abandon();
    const TurnMove& move() const { return move_; }

private:
    void drawFiguresOver(Surface& target, const World& world, const Pose& pose, const Rect& part);
    void showGauges(const World& world, const Art& art, Surface& screen, int32_t strain, const Rect& part,
                    std::vector<Rect>& changed);

    TurnMove move_;
    Rect area_;
    // What the climber covered in the last frame, what the belayer covers all turn, and the gauge frames the
    // screen shows (-1 before the first frame).
    Rect climberBox_;
    Rect belayerBox_;
    std::array<int32_t, 2> shownGauges_ = {-1, -1};
    // Whether client rectangles are whole device pixels, so that a part of the screen can be shown alone.
    bool wholePixels_ = true;
    int32_t frame_ = 0;
    int32_t strainSum_ = 0;
    // The scene without the climber, and at a fractional pixel ratio the buffer each frame is drawn in.
    std::unique_ptr<Surface> saved_;
    std::unique_ptr<Surface> scene_;
};

// A whole turn drawn straight through, calling frameDrawn after each frame: for the headless runner.
template <typename FrameDrawn>
bool animateTurn(World& world, const Art& art, Surface& screen, TurnMove& move, TurnResult& result,
                 FrameDrawn frameDrawn)
{
    TurnAnimation turn;
    if (!turn.begin(world, art, screen))
        return false;
    std::vector<Rect> changed;
    while (!turn.allFramesDrawn()) {
        changed.clear();
        turn.drawNextFrame(world, art, screen, changed);
        frameDrawn();
    }
    move = turn.move();
    result = turn.finish(world);
    return true;
}
