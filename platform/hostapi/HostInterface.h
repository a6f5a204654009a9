#pragma once

#include <stdint.h>

#include "platform/hostapi/HostApi.h"

/// The host's state as the whole plug-in reaches it. None of these is owned: they point into host memory.
///
/// Written on the host's thread by `PluginMain` (the first four on every call) and by the selector
/// handlers; read everywhere. During a Start's render, worker threads read `gFilterRecord` and
/// `sPSChannelPortsSuite` and move pixels only inside the named critical section `ps`; nothing writes
/// these while a render runs.

/// The filter record of the current selector. During About it points at the host's AboutRecord instead.
extern FilterRecord* gFilterRecord;
/// The word the host keeps for the plug-in between calls: the handle of the data block, or 0.
extern intptr_t* gDataHandle;
/// The host's result cell of the current selector; every failure is reported by storing a code here.
extern int16_t* gResult;
/// The basic suite of the current selector (the about record's during About, the filter record's otherwise).
extern BasicSuite* sSPBasic;
/// The locked data block: byte 0 is the show-dialog flag (1: Start shows the dialog, 0: Start renders
/// at once). Valid between a successful lock and the unlock at the end of the selector, null otherwise.
extern char* gData;
/// The channel-ports suite of the current Start, or null when the host refused it. Valid only inside
/// Start, between acquisition and release; left as it is after the release, so never use it outside Start.
extern const ChannelPortsSuite3* sPSChannelPortsSuite;

/// The host's rectangles as 32-bit top, left, bottom, right.
///
/// While the filter record has a big-document record whose `PluginUsing32BitCoordinates` is non-zero,
/// these read and write its 32-bit rectangles (`filterRect32`, `inRect32`, `outRect32`, `maskRect32`)
/// and leave the 16-bit ones alone. Otherwise they use the filter record's 16-bit rectangles: reading
/// widens each coordinate with its sign, writing keeps its low 16 bits.
///
/// Precondition: `gFilterRecord` is the current filter record (any selector but About). Host thread,
/// or a worker thread inside the critical section `ps`.
Rect32 GetFilterRect();
Rect32 GetInRect();
void SetInRect(Rect32 rect);
void SetOutRect(Rect32 rect);
void SetMaskRect(Rect32 rect);
