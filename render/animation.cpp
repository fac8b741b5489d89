#include "render/animation.h"

#include "body/contacts.h"
#include "body/pose.h"
#include "render/bounds.h"
#include "render/figure.h"
#include "render/scene.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace {

constexpr int32_t kGaugeWidth = 15;
constexpr int32_t kGaugeHeight = 45;

Point topLeftOf(const Rect& r)
{
    return {r.left, r.top};
}

} // namespace

int32_t staminaFrame(int32_t stamina)
{
    return std::clamp((stamina + 10) / 20, 0, 10);
}

int32_t strainFrame(int32_t strain)
{
    return std::clamp((strain + 5) / 10, 0, 10);
}

// One gauge showing one frame of the strip.
void drawGauge(Surface& surface, const Art& art, const Rect& gauge, int32_t frame)
{
    if (art.gaugeStrip)
        surface.copyPicture(topLeftOf(gauge), *art.gaugeStrip,
                            {kGaugeWidth * frame, 0, kGaugeWidth * frame + kGaugeWidth, kGaugeHeight});
}

void drawGauges(Surface& surface, const Art& art, int32_t stamina, int32_t strain)
{
    drawGauge(surface, art, kStaminaGauge, staminaFrame(stamina));
    drawGauge(surface, art, kStrainGauge, strainFrame(strain));
}

void paintFull(const World& world, Surface& screen, const Art& art)
{
    screen.clearClip();
    if (!paintScene(world, screen, art))
        return;
    LimbAssignment limbs = world.limbs;
    ContactSet contacts = world.prevContacts;
    if (!world.prevContactsValid)
        resolveContacts(world, contacts, limbs);
    Pose pose;
    solvePose(world, contacts, pose, PoseMode::Climber);
    drawFigure(screen, world, pose, FigureRole::Climber);
    drawGauges(screen, art, world.stamina, frameStrain(contacts));
}

void TurnAnimation::begin(const World& world, const Turn& turn, const Art& art, const Surface& screen)
{
    end();
    turn_ = turn;
    // Only the part of the dirty rectangle on the screen is painted; the rest would be clipped away anyway.
    area_ = intersectRects(world.dirtyRect, world.client);
    saved_ = screen.makeOffscreen(area_);
    saved_->setClip(area_);
    paintScene(world, *saved_, art);
    wholePixels_ = screen.pixelRatio() == std::floor(screen.pixelRatio());
    if (!wholePixels_)
        scene_ = screen.makeOffscreen(area_);
    climberBox_ = {};
    belayerBox_ = figureBox(world, world.belayerPose, FigureRole::Belayer);
    shownGauges_ = {-1, -1};
}

// The first frame shows the whole new scene; a later one differs from the one before only where the climber was
// or is, so only that part is restored and drawn. At a fractional pixel ratio a part's edges fall between device
// pixels, where a copy blends: there every frame is drawn whole into a buffer of its own and copied to the screen
// with both gauges, so that the picture stays as it always was.
TurnAnimation::Frame& TurnAnimation::planNextFrame(const World& world)
{
    Frame& frame = frames_[planned_];
    const Rect climber = figureBox(world, turn_.frames[planned_].pose, FigureRole::Climber);
    planned_ += 1;
    const bool narrow = planned_ > 1 && wholePixels_;
    frame.part = narrow ? intersectRects(unionRects(climberBox_, climber), area_) : area_;
    climberBox_ = climber;
    return frame;
}

// The frames are worked out first, to know what they cover; then each is drawn in the buffer of the whole scene and
// its part kept in a buffer of its own, as long as the buffers fit.
void TurnAnimation::drawAhead(const World& world, const Surface& screen)
{
    if (!running() || !wholePixels_)
        return;
    const int32_t first = planned_;
    Rect covered;
    while (planned_ < kFramesPerTurn)
        covered = unionRects(covered, planNextFrame(world).part);
    const double ratio = screen.pixelRatio();
    const auto devicePixels = [ratio](const Rect& r) {
        return int64_t((r.right - r.left) * ratio) * int64_t((r.bottom - r.top) * ratio);
    };
    int64_t pixels = devicePixels(covered);
    if (isEmptyRect(covered) || pixels > kMostPixelsAhead)
        return;
    scene_ = screen.makeOffscreen(covered);
    for (int32_t i = first; i < kFramesPerTurn; ++i) {
        Frame& frame = frames_[i];
        if (isEmptyRect(frame.part))
            continue;
        pixels += devicePixels(frame.part);
        if (pixels > kMostPixelsAhead)
            break;
        drawFiguresOver(*scene_, world, turn_.frames[i].pose, frame.part);
        frame.pixels = screen.makeOffscreen(frame.part);
        frame.pixels->copyFrom(*scene_, frame.part, topLeftOf(frame.part));
    }
    scene_.reset();
}

int32_t TurnAnimation::framesAhead() const
{
    return int32_t(std::count_if(frames_.begin(), frames_.end(), [](const Frame& f) { return f.pixels != nullptr; }));
}

void TurnAnimation::drawNextFrame(const World& world, const Art& art, Surface& screen, std::vector<Rect>& changed)
{
    if (!running() || allFramesDrawn())
        return;
    Frame& frame = frame_ < planned_ ? frames_[frame_] : planNextFrame(world);
    const TurnFrame& shown = turn_.frames[frame_];
    frame_ += 1;
    const Rect& part = frame.part;
    if (!isEmptyRect(part)) {
        if (frame.pixels)
            screen.copyFrom(*frame.pixels, part, topLeftOf(part));
        else
            drawFiguresOver(wholePixels_ ? screen : *scene_, world, shown.pose, part);
        if (!wholePixels_)
            screen.copyFrom(*scene_, part, topLeftOf(part));
        changed.push_back(part);
    }
    frame.pixels.reset();
    showGauges(world, art, screen, shown.strain, part, changed);
}

// The saved scene restored over the part, the climber drawn on it, and the belayer over the climber, as ever,
// where it falls in the part (elsewhere it is already there).
void TurnAnimation::drawFiguresOver(Surface& target, const World& world, const Pose& pose, const Rect& part)
{
    target.setClip(part);
    target.copyFrom(*saved_, part, topLeftOf(part));
    drawFigure(target, world, pose, FigureRole::Climber);
    if (world.seconding == 0 && !isEmptyRect(intersectRects(belayerBox_, part)))
        drawFigure(target, world, world.belayerPose, FigureRole::Belayer);
    target.clearClip();
}

// A gauge is drawn on the screen when its frame changes or the scene just covered it; the dirty rectangle need
// not cover the gauges.
void TurnAnimation::showGauges(const World& world, const Art& art, Surface& screen, int32_t strain, const Rect& part,
                               std::vector<Rect>& changed)
{
    const std::array<std::pair<Rect, int32_t>, 2> gauges = {std::pair{kStaminaGauge, staminaFrame(world.stamina)},
                                                            std::pair{kStrainGauge, strainFrame(strain)}};
    for (size_t i = 0; i < gauges.size(); ++i) {
        const auto& [gauge, frame] = gauges[i];
        if (wholePixels_ && frame == shownGauges_[i] && isEmptyRect(intersectRects(gauge, part)))
            continue;
        drawGauge(screen, art, gauge, frame);
        shownGauges_[i] = frame;
        changed.push_back(gauge);
    }
}

void TurnAnimation::end()
{
    scene_.reset();
    saved_.reset();
    for (Frame& frame : frames_)
        frame.pixels.reset();
    frame_ = 0;
    planned_ = 0;
}
