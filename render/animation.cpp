#include "render/animation.h"

#include "body/contacts.h"
#include "body/pose.h"
#include "render/figure.h"
#include "render/scene.h"

#include <algorithm>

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

void drawGauges(Surface& surface, const Art& art, int32_t stamina, int32_t strain)
{
    if (!art.gaugeStrip)
        return;
    for (const auto& [gauge, frame] :
         {std::pair{kStaminaGauge, staminaFrame(stamina)}, std::pair{kStrainGauge, strainFrame(strain)}})
        surface.copyPicture(topLeftOf(gauge), *art.gaugeStrip,
                            {kGaugeWidth * frame, 0, kGaugeWidth * frame + kGaugeWidth, kGaugeHeight});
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
    scene_ = screen.makeOffscreen(area_);
    scene_->setClip(area_);
    paintScene(world, *scene_, art);
    saved_ = screen.makeOffscreen(area_);
    saved_->copyFrom(*scene_, area_, topLeftOf(area_));
    frame_ = 0;
    strainSum_ = 0;
    return true;
}

void TurnAnimation::drawNextFrame(World& world, const Art& art, Surface& screen, std::vector<Rect>& changed)
{
    frame_ += 1;
    const ContactSet contacts = frameContacts(move_, frame_);
    Pose pose;
    solvePose(world, contacts, pose, PoseMode::Climber);
    const int32_t strain = frameStrain(contacts);
    strainSum_ += strain;

    scene_->copyFrom(*saved_, area_, topLeftOf(area_));
    drawFigure(*scene_, world, pose, FigureRole::Climber);
    if (world.seconding == 0)
        drawFigure(*scene_, world, world.belayerPose, FigureRole::Belayer);
    drawGauges(*scene_, art, world.stamina, strain);
    screen.copyFrom(*scene_, area_, topLeftOf(area_));
    // The dirty rectangle need not cover the gauges.
    drawGauges(screen, art, world.stamina, strain);
    if (!isEmptyRect(area_))
        changed.push_back(area_);
    changed.push_back(kStaminaGauge);
    changed.push_back(kStrainGauge);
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
