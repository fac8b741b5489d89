// One turn of the climb without its pixels: where the animation runs from and to, each frame's pose and strain,
// the decision that follows it and the end of a climb.
#pragma once

#include "core/world.h"

#include <array>

enum class Decision { Move, Clip, Clean };
enum class Outcome { Climb, Second, Restart };

// The move a turn animates.
struct TurnMove {
    ContactSet from;
    ContactSet to;
};

struct TurnResult {
    Decision decision = Decision::Move;
    Outcome outcome = Outcome::Climb;
    int32_t strainSum = 0;
    // Falls the decision made, and whether the climbing figure's feet both ended above the screen.
    int32_t falls = 0;
    bool feetAbove = false;
};

inline constexpr int32_t kFramesPerTurn = 10;

// One frame of a turn: where the climber's hands and feet are, its pose there and the strain the gauge shows.
struct TurnFrame {
    ContactSet contacts;
    Pose pose;
    int32_t strain = 0;
};

// A turn worked out as it starts, before anything is drawn: the drawing shows its frames, and finishTurn charges
// their strain and decides what follows.
struct Turn {
    TurnMove move;
    // Frame k (1 to kFramesPerTurn) is frames[k - 1].
    std::array<TurnFrame, kFramesPerTurn> frames;
    int32_t strainSum = 0;
};

// How far the balance point lies outside the span of the feet plus outside the span of the hands.
int32_t balanceStrain(const ContactSet& contacts);

// One frame's strain as the gauge and the stamina count it, held to 10..100.
int32_t frameStrain(const ContactSet& contacts);

// The contacts of frame k (1 to 10) between the move's start and end.
ContactSet frameContacts(const TurnMove& move, int32_t frame);

// The screen area of a climbing figure with its rope and a margin.
void figureBounds(const World& world, const Pose& pose, Rect& bounds);

// The belayer's pose, and the belay point moved to its waist. They change only with the route: the runner calls
// this once a new route's record is in the trace (which gives the belay point as the route made it), before the
// route is drawn or climbed; startTurn calls it too, so that a turn never starts from a belayer out of place.
void placeBelayer(World& world);

// Ends the route and starts a new one on world.client, as at the end of a climb; 1 when the new route is ready.
int32_t restartRoute(World& world);

// Starts a new route on world.client when the screen changed size: as a restart, and with nothing pending from
// the turn before (a clip in hand, a cleaning reach, a clip or rest the last decision called for); 1 when ready.
int32_t restartRouteAfresh(World& world);

// Starts a turn: the move, the dirty rectangle, the belayer in place, then each frame's contacts, pose and strain
// as the world now stands. The world does not change again until finishTurn. False when there is no route.
// Called by the headless runner and the saver session as a turn starts, before its frames are drawn.
bool startTurn(World& world, Turn& turn);

// Ends a turn once its frames are shown: stamina for their strain, the decision on the final pose, the end of a
// climb. After a restart the caller writes the trace, then places the belayer on the new route.
TurnResult finishTurn(World& world, const Turn& turn);

// A whole turn without drawing: startTurn, then finishTurn. False when there is no route.
bool runTurn(World& world, Turn& turn, TurnResult& result);
