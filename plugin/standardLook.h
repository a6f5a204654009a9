#pragma once

class Fl_Window;

/// Applies the look every window of the plug-in gets before it is shown: the "gtk+" scheme, a
/// double-buffered visual, the system's colours, tooltips after 1.5 s in 12-point type.
/// Host thread (the toolkit's).
void applyStandardLook();

/// Applies the standard look and shows `window`. `platformData` (the host's) is not used.
void showWindow(Fl_Window* window, void* platformData);
