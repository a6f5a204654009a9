#pragma once

/* The image editor's filter plug-in interface, as far as this system uses it: the entry point, its
 * selectors and result codes, the filter and about records, handle procedures, action-descriptor
 * procedures, the basic suite, the big-document record and the channel-ports suite (version 3) with
 * its pixel-memory description.
 *
 * Plain C, so that the plug-in, our host and the tests share one layout. The plug-in and the host are
 * built from these declarations together; no other host is binary-compatible with them.
 *
 * Rectangles are ordered top, left, bottom, right; the width is right - left, the height bottom - top.
 * 16-bit host samples run from 0 to 32768. */

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Selectors (the first argument of PluginMain) ---------------------------------------------- */

enum {
    kSelectorAbout = 0,
    kSelectorParameters = 1,
    kSelectorPrepare = 2,
    kSelectorStart = 3,
    kSelectorContinue = 4,
    kSelectorFinish = 5
};

/* ---- Result codes (signed 16-bit, stored in the host's result cell) ---------------------------- */

enum {
    kResultNoError = 0,
    kResultOutOfMemory = -108,      /* the data block cannot be allocated or locked */
    kResultUserCancelled = -128,    /* Cancel in the dialog or the progress window */
    kResultBadParameters = -30100,  /* no data block when one is needed */
    kResultMissingParameter = -1715 /* returned by the descriptor helpers only, never stored */
};

/* ---- Action descriptor values ------------------------------------------------------------------ */

enum {
    kPlayModeDisplayDialog = 1, /* playInfo: the play mode that displays the dialog; others render silently */
    kRecordInfoDialogOptional = 0 /* recordInfo written with the recorded descriptor */
};

/* ---- Geometry ---------------------------------------------------------------------------------- */

/** A rectangle in the filter record's 16-bit coordinates. */
typedef struct Rect16 {
    int16_t top;
    int16_t left;
    int16_t bottom;
    int16_t right;
} Rect16;

/** A rectangle in 32-bit coordinates (big-document record, channel-ports suite). */
typedef struct Rect32 {
    int32_t top;
    int32_t left;
    int32_t bottom;
    int32_t right;
} Rect32;

/* ---- Handles ----------------------------------------------------------------------------------- */

/** A block of host memory. Opaque to the plug-in: it reaches the bytes only through lockProc. */
typedef struct HandleOpaque* Handle;

/** The host's handle procedures. */
typedef struct HandleProcs {
    /** A new block of `size` bytes, or null when it cannot be allocated. */
    Handle (*newProc)(int32_t size);
    /** Frees a block made by newProc or handed over by the host (descriptors). */
    void (*disposeProc)(Handle handle);
    /** The block's bytes, valid until unlockProc; null when it cannot be locked. `moveHigh` is a hint. */
    char* (*lockProc)(Handle handle, uint8_t moveHigh);
    /** Ends a lock. The host accepts an unlock without a matching lock. */
    void (*unlockProc)(Handle handle);
} HandleProcs;

/* ---- Basic suite ------------------------------------------------------------------------------- */

/** The host's suite registry. */
typedef struct BasicSuite {
    /** Stores the suite `name` of `version` in `*suite` and returns 0; any other value is a refusal,
     * after which `*suite` is left as it was. */
    int32_t (*AcquireSuite)(const char* name, int32_t version, const void** suite);
    /** Gives back a suite taken by AcquireSuite; returns 0 on success. */
    int32_t (*ReleaseSuite)(const char* name, int32_t version);
} BasicSuite;

/* ---- Action descriptor ------------------------------------------------------------------------- */

/** A descriptor key; a key list ends with the key 0. */
typedef uint32_t DescriptorKeyID;
/** The host's state while one descriptor is read or written. Opaque. */
typedef struct ReadDescriptorOpaque* ReadDescriptorToken;
typedef struct WriteDescriptorOpaque* WriteDescriptorToken;

typedef struct ReadDescriptorProcs {
    /** Starts reading `descriptor` for the keys of `keyList` (ending with 0); null when it cannot. */
    ReadDescriptorToken (*openReadDescriptorProc)(Handle descriptor, const DescriptorKeyID* keyList);
    /** Ends the read; returns 0 or an error code. The descriptor handle stays the caller's. */
    int16_t (*closeReadDescriptorProc)(ReadDescriptorToken token);
} ReadDescriptorProcs;

typedef struct WriteDescriptorProcs {
    /** Starts a new descriptor; null when it cannot. */
    WriteDescriptorToken (*openWriteDescriptorProc)(void);
    /** Ends the write and stores the new descriptor's handle (owned by the host) in `*newDescriptor`. */
    int16_t (*closeWriteDescriptorProc)(WriteDescriptorToken token, Handle* newDescriptor);
} WriteDescriptorProcs;

/** Recording and replay of the filter as an action. */
typedef struct DescriptorParameters {
    int16_t playInfo;   /* play mode of a replay; kPlayModeDisplayDialog shows the dialog */
    int16_t recordInfo; /* written by the plug-in with the descriptor */
    Handle descriptor;  /* the descriptor passed in, later the recorded one; may be null */
    WriteDescriptorProcs* writeDescriptorProcs; /* may be null */
    ReadDescriptorProcs* readDescriptorProcs;   /* may be null */
} DescriptorParameters;

/* ---- Big-document record ----------------------------------------------------------------------- */

/** 32-bit coordinates for documents beyond the 16-bit range. While PluginUsing32BitCoordinates is
 * non-zero the plug-in reads and writes only the rectangles here, never the filter record's. */
typedef struct BigDocumentRecord {
    uint8_t PluginUsing32BitCoordinates; /* set to 1 by the plug-in on every selector but About */
    Rect32 filterRect32;
    Rect32 inRect32;
    Rect32 outRect32;
    Rect32 maskRect32;
} BigDocumentRecord;

/* ---- Channels and the channel-ports suite ------------------------------------------------------ */

typedef struct ReadChannelPortOpaque* ReadChannelPort;
typedef struct WriteChannelPortOpaque* WriteChannelPort;

/** One channel of the document, in a list. */
typedef struct ChannelDescription {
    struct ChannelDescription* next; /* null after the last channel */
    ReadChannelPort port;
    WriteChannelPort writePort;
    int32_t depth; /* bits per sample: 8, 16 or 32 */
} ChannelDescription;

/** The document as the plug-in sees it: its composite channels (R, G, B for an RGB document). */
typedef struct DocumentDescription {
    ChannelDescription* targetCompositeChannels;
} DocumentDescription;

/** Where samples lie in the caller's memory. Sample (x, y) of the rectangle starts at bit
 * bitOffset + y * rowBits + x * colBits from `data` and is `depth` bits wide. */
typedef struct PixelMemoryDesc {
    void* data;
    int32_t rowBits;
    int32_t colBits;
    int32_t bitOffset;
    int32_t depth;
} PixelMemoryDesc;

#define kChannelPortsSuiteName "Photoshop ChannelPorts Suite for Plug-ins"
enum { kChannelPortsSuiteVersion = 3 };

/** The channel-ports suite, version 3. Each call returns 0 on success or a host error code. */
typedef struct ChannelPortsSuite3 {
    /** Copies the samples of `rect` at `level` (0 is the base level) into `destination`. */
    int32_t (*ReadPixelsFromLevel)(ReadChannelPort port, int32_t level, const Rect32* rect,
                                   const PixelMemoryDesc* destination);
    /** Copies the samples of `rect` from `source` into the document's base level. */
    int32_t (*WritePixelsToBaseLevel)(WriteChannelPort port, const Rect32* rect,
                                      const PixelMemoryDesc* source);
    /** The bounds of the port's data at `level`. */
    int32_t (*GetDataBounds)(ReadChannelPort port, int32_t level, Rect32* bounds);
} ChannelPortsSuite3;

/* ---- Records ----------------------------------------------------------------------------------- */

/** Asks the host to fill inData with the current input rectangle and planes. */
typedef int16_t (*AdvanceStateProc)(void);

/** The filter record: the host's state for every selector but About. */
typedef struct FilterRecord {
    Handle parameters; /* the host's parameters handle; the plug-in never creates one */
    HandleProcs* handleProcs;

    Rect16 filterRect; /* the area to filter */
    Rect16 inRect;     /* input requested from the host */
    Rect16 outRect;    /* output buffer requested from the host */
    Rect16 maskRect;   /* mask requested from the host */

    DescriptorParameters* descriptorParameters; /* may be null */
    BasicSuite* sSPBasic;
    BigDocumentRecord* bigDocumentData; /* may be null */

    int32_t depth; /* bits per sample of the document: 8, 16 or 32 */
    DocumentDescription* documentInfo;

    /* Input buffer protocol: the plug-in sets inRect, the planes and the rate, then calls advanceState;
     * the host fills inData with the rectangle's samples of those planes. */
    int16_t inLoPlane;
    int16_t inHiPlane;
    void* inData;
    int32_t inRowBytes; /* bytes from one row of inData to the next */
    AdvanceStateProc advanceState;
    int16_t inputPadding;
    int32_t inputRate; /* subsampling factor, 16.16 fixed point: s << 16 */
    int16_t planes;    /* number of planes in the document */

    /* The host's memory budget; the plug-in leaves both alone. */
    int32_t maxSpace;
    int32_t bufferSpace;
} FilterRecord;

/** The about record: the host's state for the About selector. */
typedef struct AboutRecord {
    BasicSuite* sSPBasic;
} AboutRecord;

/* ---- Entry point ------------------------------------------------------------------------------- */

/** The plug-in's one entry point, exported under this plain name. For kSelectorAbout `filterRecord`
 * points at an AboutRecord instead. `data` is the word the host keeps for the plug-in between calls
 * (0 at first); `*result` is 0 on entry and holds the outcome on return. */
void PluginMain(int16_t selector, FilterRecord* filterRecord, intptr_t* data, int16_t* result);

/** The type a host binds PluginMain to. */
typedef void (*PluginMainProc)(int16_t selector, FilterRecord* filterRecord, intptr_t* data, int16_t* result);

#ifdef __cplusplus
}
#endif
