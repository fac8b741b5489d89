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

void paintFull(World& world, Surface& screen, const Art& art)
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

bool TurnAnimation::begin(World& world, const Art& art, const Surface& screen)
{
    abandon();
    if (!beginTurn(world, move_))
        return false;
    // Only the part of the dirty rectangle on the screen is painted; the rest would be clipped away anyway.
    area_ = intersectRects(world.dirtyRect, world.client);
    saved_ = screen.makeOffscreen(area_);
    saved_->setClip(area_);
    paintScene(world, *saved_, art);
    wholePixels_ = screen.pixelRatio() == std::floor(screen.pixelRatio());
    if (!wholePixels_)
        scene_ = screen.makeOffscreen(area_);
    frame_ = 0;
    strainSum_ = 0;
    climberBox_ = {};
    belayerBox_ = figureBox(world, world.belayerPose, FigureRole::Belayer);
    shownGauges_ = {-1, -1};
    return true;
}

// The first frame shows the whole new scene; a later one differs from the one before only where the climber was
// or is, so only that part is restored and drawn, straight onto the screen. At a fractional pixel ratio a part's
// edges fall between device pixels, where a copy blends: there every frame is drawn whole into a buffer of its
// own and copied to the screen with both gauges, so that the picture stays as it always was.
void TurnAnimation::drawNextFrame(World& world, const Art& art, Surface& screen, std::vector<Rect>& changed)
{
    frame_ += 1;
    const ContactSet contacts = frameContacts(move_, frame_);
    Pose pose;
    solvePose(world, contacts, pose, PoseMode::Climber);
    const int32_t strain = frameStrain(contacts);
    strainSum_ += strain;

    const Rect climber = figureBox(world, pose, FigureRole::Climber);
    const bool narrow = frame_ > 1 && wholePixels_;
    const Rect part = narrow ? intersectRects(unionRects(climberBox_, climber), area_) : area_;
    climberBox_ = climber;
    if (!isEmptyRect(part)) {
        drawFiguresOver(wholePixels_ ? screen : *scene_, world, pose, part);
        if (!wholePixels_)
            screen.copyFrom(*scene_, part, topLeftOf(part));
        changed.push_back(part);
    }
    showGauges(world, art, screen, strain, part, changed);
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

TurnResult TurnAnimation::finish(World& world)
{
    scene_.reset();
    saved_.reset();
    frame_ = 0;
    return finishTurn(world, move_, strainSum_);
}

void TurnAnimation::abandon()
{
    scene_.reset();
    saved_.reset();
    frame_ = 0;
}
