/*
 * Takes a host call, stores its four arguments in globals, and dispatches on the selector to a
 * handler that reports through the host's result cell. A one-byte block, whose handle the host
 * keeps in the data word between calls, remembers whether the next Start shows the dialog.
 * Handlers that need the byte lock the block first, and the common exit of the filter selectors
 * unlocks it and clears `gData`. Start is the one that renders: it resolves the dialog flag,
 * borrows the channel-ports suite, runs the dialog or the silent filter, then gives the suite back
 * and records a descriptor. About leaves before any of the handle work.
 */
#include "plugin/PluginMain.h"

#include <cstdio>

#include <FL/Fl.H>

namespace {

constexpr int kShowDialogFlag = 0; // byte of the data block

// The descriptor carries no parameters: the key list holds only its terminating 0.
constexpr DescriptorKeyID kNoKeys[] = {0};

Handle dataHandle()
{
    return reinterpret_cast<Handle>(*gDataHandle);
}

bool succeeded()
{
    return *gResult == kResultNoError;
}

// Nothing may escape into the host through PluginMain. The runs catch their own failures; this is the
// last stop, with the same outcome: the line "exception." and the result cell as it stands.
template <class Run>
void runGuarded(Run run)
{
    try {
        run();
    } catch (...) {
        std::puts("exception.");
    }
}

// Picks the code to store when the suite is missing. The result cell is 16 bits wide, so a host
// code of -108 passes through, while 70000 would be cut to another number and becomes
// `kResultBadParameters`. A code of 0 with a null suite gets the same replacement, since storing 0
// would report success.
int16_t refusalCode(int32_t hostCode)
{
    if (hostCode != 0 && hostCode >= INT16_MIN && hostCode <= INT16_MAX) {
        return static_cast<int16_t>(hostCode);
    }
    return kResultBadParameters;
}

// A failed lock leaves the flag alone: it is neither read nor written.
void lockAndSetFlag()
{
    LockHandles();
    if (succeeded()) {
        InitData();
    }
}

} // namespace

void CreateDataHandle()
{
    Handle handle = gFilterRecord->handleProcs->newProc(1);
    if (handle == nullptr) {
        *gResult = kResultOutOfMemory;
        return;
    }
    *gDataHandle = reinterpret_cast<intptr_t>(handle);
}

void InitData()
{
    gData[kShowDialogFlag] = 1;
}

void LockHandles()
{
    // Cleared first so that both failure paths leave null here and not the pointer of an earlier
    // lock.
    gData = nullptr;
    if (*gDataHandle == 0) {
        *gResult = kResultBadParameters;
        return;
    }
    gData = gFilterRecord->handleProcs->lockProc(dataHandle(), 1);
    if (gData == nullptr) {
        *gResult = kResultOutOfMemory;
    }
}

void UnlockHandles()
{
    if (*gDataHandle != 0) {
        gFilterRecord->handleProcs->unlockProc(dataHandle());
    }
    if (gFilterRecord->parameters != nullptr) {
        gFilterRecord->handleProcs->unlockProc(gFilterRecord->parameters);
    }
    gData = nullptr;
}

void CreateParametersHandle() {}

void InitParameters() {}

int16_t ReadScriptParameters(uint8_t* showDialog)
{
    if (showDialog == nullptr) {
        return kResultMissingParameter;
    }
    *showDialog = static_cast<uint8_t>(gData[kShowDialogFlag]);
    DescriptorParameters* descriptor = gFilterRecord->descriptorParameters;
    if (descriptor == nullptr || descriptor->readDescriptorProcs == nullptr ||
        descriptor->descriptor == nullptr) {
        return kResultNoError;
    }
    int16_t error = kResultNoError;
    ReadDescriptorToken token =
        descriptor->readDescriptorProcs->openReadDescriptorProc(descriptor->descriptor, kNoKeys);
    // The handle is disposed and the field cleared together, otherwise `WriteScriptParameters`
    // would dispose the same handle again at the end of Start.
    if (token != nullptr) {
        error = descriptor->readDescriptorProcs->closeReadDescriptorProc(token);
        gFilterRecord->handleProcs->disposeProc(descriptor->descriptor);
        descriptor->descriptor = nullptr;
    }
    // Once the host passes a descriptor its play mode decides, even when it could not be opened.
    *showDialog = descriptor->playInfo == kPlayModeDisplayDialog ? 1 : 0;
    return error;
}

int16_t WriteScriptParameters()
{
    DescriptorParameters* descriptor = gFilterRecord->descriptorParameters;
    if (descriptor == nullptr || descriptor->writeDescriptorProcs == nullptr) {
        return kResultNoError;
    }
    WriteDescriptorToken token = descriptor->writeDescriptorProcs->openWriteDescriptorProc();
    if (token == nullptr) {
        return kResultMissingParameter;
    }
    // The old descriptor goes only after the writer has opened, so the early return above leaves
    // the host's descriptor in place.
    if (descriptor->descriptor != nullptr) {
        gFilterRecord->handleProcs->disposeProc(descriptor->descriptor);
        descriptor->descriptor = nullptr;
    }
    Handle newDescriptor = nullptr;
    descriptor->writeDescriptorProcs->closeWriteDescriptorProc(token, &newDescriptor);
    descriptor->recordInfo = kRecordInfoDialogOptional;
    descriptor->descriptor = newDescriptor;
    return kResultNoError;
}

void DoParameters()
{
    if (*gDataHandle == 0) {
        CreateDataHandle();
    }
    if (succeeded()) {
        lockAndSetFlag();
    }
}

void DoPrepare()
{
    if (*gDataHandle == 0) {
        CreateDataHandle();
        if (succeeded()) {
            lockAndSetFlag();
        }
    } else if (gFilterRecord->parameters == nullptr) {
        // Start leaves the flag at 0, so this sets it back to 1 for the next run. When the host
        // does hold a parameters handle, the branch below keeps the flag as it was.
        lockAndSetFlag();
    } else {
        LockHandles();
    }
}

void DoStart()
{
    LockHandles();
    if (!succeeded()) {
        return; // nothing taken yet; the unlock step follows in PluginMain
    }
    uint8_t show = 0;
    ReadScriptParameters(&show);

    const void* suite = nullptr;
    const int32_t acquired =
        sSPBasic->AcquireSuite(kChannelPortsSuiteName, kChannelPortsSuiteVersion, &suite);
    sPSChannelPortsSuite = static_cast<const ChannelPortsSuite3*>(suite);
    if (acquired != 0 || sPSChannelPortsSuite == nullptr) {
        sPSChannelPortsSuite = nullptr;
        *gResult = refusalCode(acquired);
        return;
    }

    // The toolkit lock spans the whole run. `runGuarded` swallows exceptions, so control reaches
    // both `Fl::unlock` and `ReleaseSuite` even when a run throws.
    Fl::lock();
    if (show != 0) {
        runGuarded([] { DoCompressor(); });
    } else {
        runGuarded([] { DoFilter(nullptr); });
    }
    Fl::unlock();

    sSPBasic->ReleaseSuite(kChannelPortsSuiteName, kChannelPortsSuiteVersion);
    // The block is still locked here, because `UnlockHandles` runs after the handler returns. With
    // the flag at 0, a later Start without a descriptor renders silently unless Parameters or
    // Prepare sets it again.
    gData[kShowDialogFlag] = 0;
    WriteScriptParameters();
}

void DoContinue()
{
    const Rect32 none{0, 0, 0, 0};
    SetInRect(none);
    SetOutRect(none);
    SetMaskRect(none);
}

void DoFinish()
{
    LockHandles();
    WriteScriptParameters();
}

extern "C" __attribute__((visibility("default"))) void
PluginMain(int16_t selector, FilterRecord* filterRecord, intptr_t* data, int16_t* result)
{
    // The globals come first because the handlers and helpers take no record argument and read
    // these instead.
    gFilterRecord = filterRecord;
    gDataHandle = data;
    gResult = result;

    if (selector == kSelectorAbout) {
        // The about record shares no layout with the filter record beyond what is read here.
        sSPBasic = reinterpret_cast<AboutRecord*>(filterRecord)->sSPBasic;
        runGuarded([] { DoAbout(); });
        // Returns ahead of `UnlockHandles`, which would read filter record fields that an about
        // record does not have.
        return;
    }

    sSPBasic = filterRecord->sSPBasic;
    if (filterRecord->bigDocumentData != nullptr) {
        filterRecord->bigDocumentData->PluginUsing32BitCoordinates = 1;
    }

    switch (selector) {
    case kSelectorParameters:
        DoParameters();
        break;
    case kSelectorPrepare:
        DoPrepare();
        break;
    case kSelectorStart:
        DoStart();
        break;
    case kSelectorContinue:
        DoContinue();
        break;
    case kSelectorFinish:
        DoFinish();
        break;
    default:
        break; // unknown selectors only unlock
    }

    UnlockHandles();
}
