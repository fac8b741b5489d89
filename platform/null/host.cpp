// The null platform's session host (host.h):
//   [x] screens, timers and the clock, shown areas, repaints, the end
#include "platform/null/host.h"

#include "platform/null/surface.h"

std::unique_ptr<Surface> NullHost::makeScreen(Rect client, double pixelRatio)
{
    return noMemory ? nullptr : std::make_unique<NullSurface>(client, pixelRatio);
}

void NullHost::startTimer(SessionTimer which, int32_t milliseconds)
{
    running[which] = milliseconds;
    // running and due_ must name the same timers: elapse picks from due_, but fire refuses a timer
    // missing from running. Starting a running timer overwrites both entries, so its wait begins
    // afresh.
    due_[which] = now_ + milliseconds;
}

void NullHost::stopTimer(SessionTimer which)
{
    running.erase(which);
    due_.erase(which);
}

void NullHost::show(const std::vector<Rect>& areas)
{
    shown.insert(shown.end(), areas.begin(), areas.end());
}

void NullHost::repaintAll()
{
    ++repaints;
    session->paintFull();
}

void NullHost::end(int status)
{
    endedWith = status;
}

bool NullHost::fire(SessionTimer which)
{
    if (!runs(which))
        return false;
    // The timer is stopped or given its next time before the session is told, so whatever the
    // session starts or stops while handling the event stands.
    if (which == SessionTimer::Settle)
        stopTimer(which);
    else
        due_[which] = now_ + running[which];
    session->timerFired(which);
    return true;
}

bool NullHost::playTurn()
{
    if (!fire(SessionTimer::Turn))
        return false;
    for (int frame = 0; frame < 20 && runs(SessionTimer::Frame); ++frame)
        fire(SessionTimer::Frame);
    return !runs(SessionTimer::Frame);
}

void NullHost::elapse(int64_t milliseconds)
{
    const int64_t until = now_ + milliseconds;
    for (;;) {
        auto next = due_.end();
        for (auto it = due_.begin(); it != due_.end(); ++it) {
            // The strict comparison keeps the earlier timer in map order when two are due
            // together.
            if (it->second <= until && (next == due_.end() || it->second < next->second))
                next = it;
        }
        if (next == due_.end())
            break;
        // The clock stands at the due time while the event runs. A 100 ms timer started at 0 fires
        // at 100 and 200 during elapse(250), and is next due at 300.
        now_ = next->second;
        fire(next->first);
    }
    now_ = until;
}
