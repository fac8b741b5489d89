#include "runner/inputrule.h"

#include <cstdlib>

bool InputRule::endsTheSaver(const InputEvent& event)
{
    switch (event.kind) {
    case InputKind::Key:
    case InputKind::Button:
    case InputKind::Wheel:
        return true;
    case InputKind::PointerAt:
        // The first place seen is where the pointer rests; only a real move away from it counts.
        if (!pointerSeen_ || monitorsChanging_) {
            pointerSeen_ = true;
            pointerX_ = event.x;
            pointerY_ = event.y;
            return false;
        }
        return movedAway(event.x, event.y);
    case InputKind::Activated:
        activated_ = true;
        return false;
    case InputKind::Deactivated:
        // Losing the activation counts only once the saver has had it.
        return activated_;
    }
    return false;
}

bool InputRule::movedAway(int32_t x, int32_t y) const
{
    return pointerSeen_ && !monitorsChanging_ &&
        (std::abs(x - pointerX_) > kPointerSlack || std::abs(y - pointerY_) > kPointerSlack);
}

void InputRule::monitorsChanging()
{
    monitorsChanging_ = true;
    activated_ = false;
}

void InputRule::monitorsLaidOut()
{
    monitorsChanging_ = false;
    pointerSeen_ = false;
}
