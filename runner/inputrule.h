// What input ends a saver that closes on input (full screen; never a preview or an ordinary window): a key, a
// button, the wheel, a pointer moved more than four pixels from where it was first seen (along either axis), or
// losing the activation it had. A saver keeps one rule for all its monitors, so that input on any of them ends
// them all; the pointer's places are in one coordinate space (the screen's, not a window's).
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
    // Called by a front end when the monitors change: the window system may have moved the pointer (off a
    // monitor that went), so the place it rests is seen anew.
    void monitorsChanged() { pointerSeen_ = false; }

private:
    // Where the pointer was first seen, and whether the saver had the activation.
    bool pointerSeen_ = false;
    int32_t pointerX_ = 0;
    int32_t pointerY_ = 0;
    bool activated_ = false;
};
