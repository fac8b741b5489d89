/*
 * Ties a session to the browser's event loop. The session asks for timers through startTimer and
 * stopTimer; timers_ holds an entry for each, and that entry's address is what the browser hands
 * back to fired, which passes the event on to the session. Hiding the page cancels only the
 * browser's side, so the entries remain to be scheduled again.
 */
#include "platform/web/saver.h"

#include "platform/web/canvassurface.h"
#include "platform/web/page.h"

#include <emscripten/html5.h>

WebSaver::WebSaver(const SessionSettings& settings) : session_(*this, settings, loadArt())
{
}

WebSaver::~WebSaver()
{
    // The session goes first, while timers_ still exists for any call on its host; timers left
    // over are then cancelled, or the browser would call fired with a freed entry.
    session_.destroy();
    for (auto& [which, timer] : timers_)
        unschedule(timer);
}

std::unique_ptr<Surface> WebSaver::makeScreen(Rect client, double pixelRatio)
{
    return CanvasSurface::make(client, pixelRatio);
}

// The Settle timer fires once, the others every period; the browser never piles up the events of a late one.
void WebSaver::schedule(BrowserTimer& timer)
{
    timer.scheduled = timer.which == SessionTimer::Settle ? emscripten_set_timeout(fired, timer.milliseconds, &timer)
                                                          : emscripten_set_interval(fired, timer.milliseconds, &timer);
}

void WebSaver::unschedule(BrowserTimer& timer)
{
    if (timer.scheduled == 0)
        return;
    if (timer.which == SessionTimer::Settle)
        emscripten_clear_timeout(timer.scheduled);
    else
        emscripten_clear_interval(timer.scheduled);
    timer.scheduled = 0;
}

void WebSaver::startTimer(SessionTimer which, int32_t milliseconds)
{
    BrowserTimer& timer = timers_[which];
    // Must precede the assignment, which resets scheduled to 0 and would lose the browser's
    // number.
    unschedule(timer);
    timer = {this, which, milliseconds, 0};
    if (!hidden_)
        schedule(timer);
}

void WebSaver::stopTimer(SessionTimer which)
{
    const auto found = timers_.find(which);
    if (found == timers_.end())
        return;
    unschedule(found->second);
    timers_.erase(found);
}

void WebSaver::fired(void* browserTimer)
{
    auto& timer = *static_cast<BrowserTimer*>(browserTimer);
    WebSaver& saver = *timer.saver;
    // Copied out, as the erase below destroys the entry.
    const SessionTimer which = timer.which;
    // A one-shot timer has run out: it is forgotten before the session, which may start it anew, hears of it.
    if (which == SessionTimer::Settle)
        saver.timers_.erase(which);
    saver.session_.timerFired(which);
}

void WebSaver::setHidden(bool hidden)
{
    // Scheduling twice would overwrite the first number, leaving a timer nothing can cancel.
    if (hidden == hidden_)
        return;
    hidden_ = hidden;
    // Delays start over: a 500 ms timer hidden after 400 ms waits the full 500 again.
    for (auto& [which, timer] : timers_) {
        if (hidden)
            unschedule(timer);
        else
            schedule(timer);
    }
}

void WebSaver::show(const std::vector<Rect>& areas)
{
    const auto* screen = static_cast<const CanvasSurface*>(session_.screen());
    const Rect client = session_.shownClient();
    for (const Rect& r : areas)
        vellomar_page_show(screen ? screen->canvas() : -1, client.right, client.bottom, r.left, r.top, r.right - r.left,
                           r.bottom - r.top);
}

// Where nothing is painted (no screen) the page shows black.
void WebSaver::repaintAll()
{
    session_.paintFull();
    show({session_.shownClient()});
}

void WebSaver::end(int)
{
    ended_ = true;
    vellomar_page_stopped();
}
