#pragma once

/// Shows the watch cursor (`on`) over every shown window of the program, or gives each its own
/// cursor back (`!on`). X11 has no application-wide cursor, so the cursor is set window by window.
/// Host thread only.
void fl_wait_cursor(bool on);
