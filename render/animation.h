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

// A turn is drawn as ten frames. A saver draws the frames after the first ahead, all at once when the turn starts,
// and each timer event then only shows its frame: drawing in one go, while the drawing code is still in the
// processor's caches, can cost less than waking to draw each frame anew, and the pixels are the same.
class TurnAnimation {
public:
    // Starts a turn: works out the move and paints the scene once, into buffers of the screen's kind. False when
    // there is no route.
    bool begin(World& world, const Art& art, const Surface& screen);
    bool running() const { return saved_ != nullptr; }
    int32_t framesDrawn() const { return frame_; }
    bool allFramesDrawn() const { return frame_ >= kFramesPerTurn; }
    // How many frames wait, drawn ahead, to be shown.
    int32_t framesAhead() const;
    // Draws the frames not yet worked out, each into a buffer of its own, while they fit in kMostPixelsAhead; a
    // frame that does not is drawn when it is shown. Called once the first frame is shown (it covers the whole
    // scene); nothing at a fractional pixel ratio, where every frame is drawn whole.
    void drawAhead(const World& world, const Surface& screen);
    // Shows the next frame on the screen, drawing it unless it was drawn ahead, and names the screen rectangles it
    // changed.
    void drawNextFrame(const World& world, const Art& art, Surface& screen, std::vector<Rect>& changed);
    // Releases the buffers and decides the next move; the caller repaints fully after a restart.
    TurnResult finish(World& world);
    // Drops a turn that cannot go on (the window was resized or closed); the world is left as it was.
    void abandon();
    const TurnMove& move() const { return move_; }

    // What the frames drawn ahead may hold at once, in device pixels (4 bytes each).
    static constexpr int64_t kMostPixelsAhead = 512 * 1024;

private:
    // A frame worked out: the climber's pose, the strain, the part of the screen it changes, and its pixels there
    // when it was drawn ahead.
    struct Frame {
        Pose pose;
        int32_t strain = 0;
        Rect part;
        std::unique_ptr<Surface> pixels;
    };

    Frame& planNextFrame(const World& world);
    void drawFiguresOver(Surface& target, const World& world, const Pose& pose, const Rect& part);
    void showGauges(const World& world, const Art& art, Surface& screen, int32_t strain, const Rect& part,
                    std::vector<Rect>& changed);

    TurnMove move_;
    Rect area_;
    // What the climber covers in the last frame worked out, what the belayer covers all turn, and the gauge frames
    // the screen shows (-1 before the first frame).
    Rect climberBox_;
    Rect belayerBox_;
    std::array<int32_t, 2> shownGauges_ = {-1, -1};
    // Whether client rectangles are whole device pixels, so that a part of the screen can be shown alone.
    bool wholePixels_ = true;
    // Frames shown, and frames worked out (shown or drawn ahead), in order: each frame's part follows the one before.
    int32_t frame_ = 0;
    int32_t planned_ = 0;
    std::array<Frame, kFramesPerTurn> frames_;
    int32_t strainSum_ = 0;
    // The scene without the climber, and the buffer a frame is drawn in when not straight onto the screen: at a
    // fractional pixel ratio every frame, else while frames are drawn ahead.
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
