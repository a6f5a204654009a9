#pragma once

#include <stdint.h>

#include "platform/hostapi/HostApi.h"
#include "platform/hostapi/HostInterface.h"

/// The entry module: `PluginMain` (declared in the host interface header and exported under that plain
/// name, the only symbol the host binds), the selector handlers, the data block and the action descriptor.
/// Everything here runs on the host's thread, inside one `PluginMain` call, and works on the globals of
/// platform/hostapi/HostInterface.h.

/// Selector handlers. `PluginMain` calls them after storing the globals and before the unlock step.
///
/// Parameters: creates the data block when the data word holds none; if the result cell is still 0,
/// locks it and sets the show-dialog flag to 1.
void DoParameters();
/// Prepare: as Parameters when there is no block yet; with a block, locks it and sets the flag to 1
/// unless the host holds a parameters handle. Leaves `maxSpace` and `bufferSpace` alone.
void DoPrepare();
/// Start: locks the block, lets the descriptor's play mode decide the dialog, acquires the channel-ports
/// suite, runs `DoCompressor()` (dialog) or `DoFilter(nullptr)` (silent) under the toolkit lock, releases
/// the suite, clears the flag and records an empty descriptor.
///
/// When the block cannot be locked or is missing (-108 or -30100 already in the result cell), or the host
/// refuses the suite, Start returns at once with the code in the result cell, releasing what it took: a
/// run would store 0 over the code, and the document reader and tile writer cannot work without the
/// suite. A refusal stores the host's code when it is a 16-bit value, otherwise -30100.
void DoStart();
/// Continue: asks the host for no buffers (input, output and mask rectangles all (0, 0, 0, 0)).
void DoContinue();
/// Finish: locks the block and records an empty descriptor.
void DoFinish();

/// Handle helpers for the data block; the codes go into the result cell.
///
/// Creates the one-byte block through `newProc(1)` and keeps its handle in the data word; -108 when
/// the host cannot allocate it.
void CreateDataHandle();
/// Sets the show-dialog flag (byte 0 of the locked block) to 1. Precondition: the block is locked.
void InitData();
/// Locks the block (`lockProc(handle, 1)`) into `gData`: -30100 without a block, -108 when the lock fails.
void LockHandles();
/// Unlocks the block when there is one, then the host's parameters handle when there is one. The host
/// accepts unlocks without a matching lock (Continue and unknown selectors lock nothing).
void UnlockHandles();
/// The plug-in keeps no parameters handle: these do nothing.
void CreateParametersHandle();
void InitParameters();

/// Sets `*showDialog` for this Start: the block's flag, unless the host passed a descriptor, whose play
/// mode then decides alone (1 shows the dialog, every other mode renders silently). A descriptor that
/// opens is read with an empty key list, then disposed, and the filter record's `descriptor` cleared.
/// Returns 0 or the code of closing the read; -1715 for a null `showDialog`. Nobody stores the code.
/// Precondition: the block is locked.
int16_t ReadScriptParameters(uint8_t* showDialog);
/// Replaces the host's descriptor by a new, empty one and sets `recordInfo` to 0 (dialog optional).
/// Returns 0, or -1715 when the host cannot open a descriptor for writing; the old one then stays.
int16_t WriteScriptParameters();

/// The runs behind the selectors, defined by the About box, the dialog and the final render.
/// Each reports its outcome in the result cell.
void DoAbout();
void DoCompressor();
void DoFilter(void* controller);
