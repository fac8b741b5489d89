// The animated turn: the scene painted once over the dirty rectangle, then ten frames of the figure and gauges.
// It is a small state machine, one frame per step, so that a caller can space the frames without blocking. It
// draws a turn the simulation worked out (startTurn) and changes nothing of the World.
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
// picture ever shows the wall without its climber. Called when a route starts (once its belayer is placed) and
// whenever the window system asks for the whole screen.
void paintFull(const World& world, Surface& screen, const Art& art);

// A turn is drawn as ten frames. A saver draws the frames after the first ahead, all at once when the turn starts,
// and each timer event then only shows its frame: drawing in one go, while the drawing code is still in the
// processor's caches, can cost less than waking to draw each frame anew, and the pixels are the same.
class TurnAnimation {
public:
    // Starts drawing a turn that startTurn just worked out on this world: paints the scene once, into buffers of
    // the screen's kind. The world must stay as it is until the last frame is shown.
    void begin(const World& world, const Turn& turn, const Art& art, const Surface& screen);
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
    // Releases the buffers: once the last frame is shown (the caller then finishes the turn), or when a turn
    // cannot go on (the window was resized or closed).
    void end();
    // The turn being drawn.
    const Turn& turn() const { return turn_; }

    // What the frames drawn ahead may hold at once, in device pixels (4 bytes each).
    static constexpr int64_t kMostPixelsAhead = 512 * 1024;

private:
    // A frame worked out: the part of the screen it changes, and its pixels there when it was drawn ahead.
    struct Frame {
        Rect part;
        std::unique_ptr<Surface> pixels;
    };

    Frame& planNextFrame(const World& world);
    void drawFiguresOver(Surface& target, const World& world, const Pose& pose, const Rect& part);
    void showGauges(const World& world, const Art& art, Surface& screen, int32_t strain, const Rect& part,
                    std::vector<Rect>& changed);

    Turn turn_;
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
    // The scene without the climber, and the buffer a frame is drawn in when not straight onto the screen: at a
    // fractional pixel ratio every frame, else while frames are drawn ahead.
    std::unique_ptr<Surface> saved_;
    std::unique_ptr<Surface> scene_;
};

// A whole turn drawn straight through, calling frameDrawn after each frame: for the headless runner's frames, which
// finishes the turn afterwards.
template <typename FrameDrawn>
void drawTurn(const World& world, const Turn& turn, const Art& art, Surface& screen, FrameDrawn frameDrawn)
{
    TurnAnimation animation;
    animation.begin(world, turn, art, screen);
    std::vector<Rect> changed;
    while (!animation.allFramesDrawn()) {
        changed.clear();
        animation.drawNextFrame(world, art, screen, changed);
        frameDrawn();
    }
    animation.end();
}
