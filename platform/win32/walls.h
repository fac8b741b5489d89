// The saver's walls, each in a window of its own: one filling a preview's host window, and full screen one on each
// monitor, kept in step with the monitors: a monitor plugged in gets a wall and a window of its own, an unplugged
// one's wall ends and its window goes, and the others go on undisturbed in their slots (platform/win32/
// wallplan.h). runSaverWindow and the windows' procedure (platform/win32/saverwindow.cpp) call these.
#pragma once

#include "runner/session.h"

#include <windows.h>

// A change of the monitors is laid out once they have kept still this long, not on each step of it.
inline constexpr UINT kMonitorSettleMilliseconds = kSettleMilliseconds;

// Called once the saver starts: the first walls, each with its window shown and its turn timer started. False
// when none could be made: where no monitor can be drawn on, one line has said why.
bool startWalls();

// Called when the saver closes: every wall ends and its window goes.
void endWalls();

// WM_DISPLAYCHANGE: the monitors are changing; they are followed once they have kept still a moment.
void monitorsChanging();

// Called before a move of the pointer counts as input, full screen: the system may have changed the monitors,
// and moved the pointer off one that went, before the saver was told. When they are no longer those last laid
// out, the change is taken as told.
void lookForUntoldChange();
