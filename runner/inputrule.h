// What input ends a saver that closes on input (full screen; never a preview or an ordinary window): a key, a
// button, the wheel, a pointer moved more than four pixels from where it was first seen (along either axis), or
// losing the activation it had. A saver keeps one rule for all its monitors, so that input on any of them ends
// them all; the pointer's places are in one coordinate space (the screen's, not a window's). While the monitors
// change, the window system moves the pointer itself (off a monitor that went, onto the screen as it shrinks):
// from the moment a change begins until it is laid out, the pointer's places only tell where it rests.
#pragma once

#include <cstdint>

// A pointer that moves no further than this from where it was first seen, along either axis, is jitter.
inline constexpr int32_t kPointerSlack = 4;

enum class InputKind { Key, Button, Wheel, PointerAt, Activated, Deactivated };
struct InputEvent {
    InputKind kind;
    // Where the pointer is, in screen pixels, for PointerAt.
    int32_t x = 0;
    int32_t y = 0;
};

class InputRule {
public:
    // Called by a front end for every input event its saver windows receive, in every mode: the rule keeps what
    // it has seen; only a saver that closes on input acts on the answer.
    bool endsTheSaver(const InputEvent& event);
    // Whether the pointer at this place would count as moved away from where it rests (endsTheSaver's answer
    // for it), so that a front end can first look whether the monitors are changing under it.
    bool movedAway(int32_t x, int32_t y) const;
    // Called by a front end when the monitors begin to change, and once the change is laid out: in between no
    // place of the pointer counts as a move; after it, the place it rests is seen anew. A change may end the
    // window that had the activation and pass it to another: losing it counts again once the saver has it anew.
    void monitorsChanging();
    void monitorsLaidOut();

private:
    // Where the pointer was first seen, and whether the saver had the activation.
    bool pointerSeen_ = false;
    int32_t pointerX_ = 0;
    int32_t pointerY_ = 0;
    bool monitorsChanging_ = false;
    bool activated_ = false;
};
