// One turn of the climb without its pixels: where the animation runs from and to, its strain, the decision
// that follows it and the end of a climb.
#pragma once

#include "core/world.h"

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

// How far the balance point lies outside the span of the feet plus outside the span of the hands.
int32_t balanceStrain(const ContactSet& contacts);

// One frame's strain as the gauge and the stamina count it, held to 10..100.
int32_t frameStrain(const ContactSet& contacts);

// The contacts of frame k (1 to 10) between the move's start and end.
ContactSet frameContacts(const TurnMove& move, int32_t frame);

// The screen area of a climbing figure with its rope and a margin.
void figureBounds(const World& world, const Pose& pose, Rect& bounds);

// The belayer's pose, and the belay point moved to its waist: what every paint of the scene recomputes.
void placeBelayer(World& world);

// Ends the route and starts a new one on world.client, as at the end of a climb; 1 when the new route is ready.
int32_t restartRoute(World& world);

// Starts a new route on world.client when the screen changed size: as a restart, and with nothing pending from
// the turn before (a clip in hand, a cleaning reach, a clip or rest the last decision called for); 1 when ready.
int32_t restartRouteAfresh(World& world);

// Starts a turn: the move's contacts and the dirty rectangle. False when there is no route.
bool beginTurn(World& world, TurnMove& move);

// Ends a turn whose frames summed strainSum: stamina, the decision on the final pose, the end of a climb.
TurnResult finishTurn(World& world, const TurnMove& move, int32_t strainSum);

// A whole turn without drawing. False when there is no route.
bool runTurn(World& world, TurnMove& move, TurnResult& result);
