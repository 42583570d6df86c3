// The toolkit tick: one thread timer of n tenths of a second whose every
// expiry runs the periodic dispatch on the loop's thread. The dispatch runs
// each registered entry once whenever its period in seconds has passed
// since it last ran (or since it was registered).
#pragma once

#include <functional>

class ToolkitWindow;

// Starts the tick (a value below 1 starts nothing); the window is not used.
void tk_StartTick(ToolkitWindow* window, int tenths);
void tk_StopTick(ToolkitWindow* window);
// Answers the entry's id (above 0); the entry goes with its window's
// object, or with tk_UnregisterTickEntry. A period below 1 second counts
// as 1.
int tk_RegisterTickEntry(ToolkitWindow* window, int seconds, std::function<void()> callback);
void tk_UnregisterTickEntry(int id);
// Drops every entry of the window (its object is going).
void tk_DropTickEntries(const ToolkitWindow* window);
// What each tick runs; public so that tests can call it directly.
void tk_PeriodicDispatch();
