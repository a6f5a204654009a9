/*
 * Runs a plug-in against one document and answers the calls it makes back. The constructor claims
 * the process-wide session pointer, then wires a filter record to static procedures, suites and
 * channel ports held inside the Session. `call` enters the plug-in with that record, and the
 * static procedures find their way back through `current()`, returning a null or an error code
 * when there is no session. Requests then go on to the handle table, the descriptor store or the
 * document, and the outcome is logged. The record points into the Session itself, so the object
 * must stay alive and in place while the plug-in may still use it.
 */
#include "host/Session.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <stdexcept>

namespace nimbrel::host {

namespace {

// Atomic because pixel transfers may look it up from any thread. It goes from null to a session in
// the constructor and back to null in the destructor.
std::atomic<Session*> gCurrent{nullptr};

// Largest value of a signed 16-bit coordinate. Bottom and right are exclusive, so a document
// exactly 32767 wide still fits: its right edge is 32767.
constexpr std::int32_t kLimit16 = 32767;

// A coordinate above 32767 wraps: 40000 becomes 40000 - 65536 = -25536. The full value is kept
// beside it in `big_.filterRect32`.
Rect16 low16(const Rect32& r)
{
    // The 16-bit fields keep the low 16 bits of each coordinate.
    return Rect16{static_cast<std::int16_t>(r.top), static_cast<std::int16_t>(r.left),
                  static_cast<std::int16_t>(r.bottom), static_cast<std::int16_t>(r.right)};
}

Rect32 widen(const Rect16& r)
{
    // The sign is kept, so -1 stays -1 and does not turn into 65535.
    return Rect32{r.top, r.left, r.bottom, r.right};
}

bool empty(const Rect32& r)
{
    // Inverted rectangles count as empty too. Comparing the edges, rather than testing a
    // difference, cannot overflow for extreme coordinates.
    return r.bottom <= r.top || r.right <= r.left;
}

/// A pixel transfer's arguments and result as the log writes them, such as "port=0 rect=0,0,48,64
/// rowBits=6144 colBits=96 bitOffset=0 depth=32 -> 0" ("level=L" after the port for a read): printed
/// in one piece, as a run logs one for every tile and channel.
std::string transferText(int port, const std::int32_t* level, const Rect32* rect, const PixelMemoryDesc* m,
                         const TransferResult& t)
{
    // Eleven numbers of at most 11 characters and the words between them: under 200 characters.
    char text[256];
    // `n` is the length so far, and each later piece starts on the previous terminator. This
    // relies on nothing being cut off: snprintf returns the length it wanted to write, so a
    // truncated piece would push `n` past the end of `text`. Enlarge the buffer before adding
    // fields.
    int n = std::snprintf(text, sizeof text, "port=%d", port);
    if (level != nullptr) {
        n += std::snprintf(text + n, sizeof text - std::size_t(n), " level=%d", int(*level));
    }
    // Null arguments are logged as well, because a refused call reaches this function with
    // whatever pointers the plug-in passed.
    if (rect != nullptr) {
        n += std::snprintf(text + n, sizeof text - std::size_t(n), " rect=%d,%d,%d,%d ", int(rect->top),
                           int(rect->left), int(rect->bottom), int(rect->right));
    } else {
        n += std::snprintf(text + n, sizeof text - std::size_t(n), " rect=null ");
    }
    if (m != nullptr) {
        n += std::snprintf(text + n, sizeof text - std::size_t(n),
                           "rowBits=%d colBits=%d bitOffset=%d depth=%d", int(m->rowBits), int(m->colBits),
                           int(m->bitOffset), int(m->depth));
    } else {
        n += std::snprintf(text + n, sizeof text - std::size_t(n), "memory=null");
    }
    n += std::snprintf(text + n, sizeof text - std::size_t(n), " -> %d", int(t.code));
    std::string out(text, std::size_t(n));
    // Added to the string, not to the fixed buffer, since the buffer's size allows only for the
    // numbers.
    if (!t.problem.empty()) {
        out += " (" + t.problem + ")";
    }
    return out;
}

/// Brackets one pixel transfer for the log's overlap count.
class TransferScope {
public:
    // Leaving in the destructor keeps the count balanced on every way out, including an exception
    // thrown during the transfer. A copy would leave twice, hence the deleted copy operations.
    explicit TransferScope(CallLog& log) : log_(log) { log_.enterTransfer(); }
    ~TransferScope() { log_.leaveTransfer(); }
    TransferScope(const TransferScope&) = delete;
    TransferScope& operator=(const TransferScope&) = delete;

private:
    CallLog& log_;
};

} // namespace

std::string rectText(const Rect32& r)
{
    return std::to_string(r.top) + "," + std::to_string(r.left) + "," + std::to_string(r.bottom) + "," +
           std::to_string(r.right);
}

// Members are initialised in the order the class declares them, so `handles_` already exists when
// `descriptors_` receives it. Keep that order in the header.
Session::Session(Document& document, SessionOptions options)
    : document_(document), options_(options), log_(options.trace, options.keepLog), descriptors_(handles_)
{
    const Rect32 whole{0, 0, document.height, document.width};
    const Rect32 filter = options_.filterRect.value_or(whole);
    // Checked before `gCurrent` is claimed, so a refused document leaves the place free for
    // another session.
    if (!options_.bigDocument && (document.width > kLimit16 || document.height > kLimit16)) {
        throw std::invalid_argument(
            "the document is larger than 32767 pixels, which needs the big-document record");
    }
    // The exchange succeeds only from null, so when two threads construct sessions at once, just
    // one of them gets the place.
    Session* none = nullptr;
    if (!gCurrent.compare_exchange_strong(none, this)) {
        throw std::logic_error("Session: another session exists");
    }

    handleProcs_ =
        HandleProcs{&Session::newProc, &Session::disposeProc, &Session::lockProc, &Session::unlockProc};
    basicSuite_ = BasicSuite{&Session::acquireSuite, &Session::releaseSuite};
    readProcs_ = ReadDescriptorProcs{&Session::openReadDescriptor, &Session::closeReadDescriptor};
    writeProcs_ = WriteDescriptorProcs{&Session::openWriteDescriptor, &Session::closeWriteDescriptor};
    suite_ = ChannelPortsSuite3{&Session::readPixelsFromLevel, &Session::writePixelsToBaseLevel,
                                &Session::getDataBounds};

    // Links the channels as 0 -> 1 -> 2 -> null. A port is just the address of a one-byte member:
    // it is distinct for each channel and direction, and is compared but never read through.
    for (int c = 0; c < 3; ++c) {
        channels_[c].next = c < 2 ? &channels_[c + 1] : nullptr;
        channels_[c].port = reinterpret_cast<ReadChannelPort>(&readPorts_[c]);
        channels_[c].writePort = reinterpret_cast<WriteChannelPort>(&writePorts_[c]);
        channels_[c].depth = document.depth;
    }
    documentInfo_.targetCompositeChannels = &channels_[0];

    // Starts at 0, so the 16-bit rectangles count until the plug-in sets the flag.
    big_.PluginUsing32BitCoordinates = 0;
    big_.filterRect32 = filter;

    descriptorParameters_.playInfo = options_.playInfo;
    descriptorParameters_.recordInfo = kRecordInfoDialogOptional;
    descriptorParameters_.descriptor = options_.replay ? descriptors_.makeEmpty() : nullptr;
    descriptorParameters_.readDescriptorProcs = &readProcs_;
    descriptorParameters_.writeDescriptorProcs = &writeProcs_;

    record_.parameters =
        options_.parametersHandle ? handles_.create(HandleKind::Block, std::vector<char>(4, 0)) : nullptr;
    record_.handleProcs = &handleProcs_;
    record_.filterRect = low16(filter);
    record_.descriptorParameters = options_.descriptorParameters ? &descriptorParameters_ : nullptr;
    record_.sSPBasic = &basicSuite_;
    record_.bigDocumentData = options_.bigDocument ? &big_ : nullptr;
    record_.depth = document.depth;
    record_.documentInfo = &documentInfo_;
    record_.advanceState = &Session::advanceState;
    record_.inputRate = 1 << 16;
    record_.planes = static_cast<std::int16_t>(document.hasAlpha() ? 4 : 3);
    record_.maxSpace = 1 << 30;
    record_.bufferSpace = 1 << 26;
}

Session::~Session()
{
    Session* self = this;
    // Clears the pointer only if it still names this session. From here on the static procedures
    // find null and refuse.
    gCurrent.compare_exchange_strong(self, nullptr);
}

Session* Session::current()
{
    return gCurrent.load();
}

// The call is logged before entry and the result after it, so the plug-in's own calls stand
// between the two lines. `data_` is a member and keeps its value from one selector to the next,
// while the result cell is new each time and reads 0 if the plug-in never writes it.
std::int16_t Session::call(PluginMainProc entry, std::int16_t selector)
{
    std::int16_t result = 0;
    log_.add("PluginMain", "selector=" + std::to_string(selector));
    // For this selector the pointer really leads to an AboutRecord, despite the cast. Reading
    // other FilterRecord fields through it would run past the object.
    if (selector == kSelectorAbout) {
        AboutRecord about{&basicSuite_};
        entry(selector, reinterpret_cast<FilterRecord*>(&about), &data_, &result);
    } else {
        entry(selector, &record_, &data_, &result);
    }
    log_.add("result", "selector=" + std::to_string(selector) + " result=" + std::to_string(result));
    return result;
}

// Evaluated afresh at each use, because the plug-in can change the flag between or during calls.
// Input, output and mask rectangles all switch together.
bool Session::use32() const
{
    return record_.bigDocumentData != nullptr && record_.bigDocumentData->PluginUsing32BitCoordinates != 0;
}

Rect32 Session::inRect() const
{
    return use32() ? big_.inRect32 : widen(record_.inRect);
}

Rect32 Session::outRect() const
{
    return use32() ? big_.outRect32 : widen(record_.outRect);
}

Rect32 Session::maskRect() const
{
    return use32() ? big_.maskRect32 : widen(record_.maskRect);
}

bool Session::buffersAsked() const
{
    // The record starts zeroed, so this is false until the plug-in sets a rectangle.
    return !empty(inRect()) || !empty(outRect()) || !empty(maskRect());
}

int Session::readChannel(ReadChannelPort port) const
{
    for (int c = 0; c < 3; ++c) {
        // Only addresses are compared, so a null, foreign or write port can be passed without
        // being dereferenced, and gives -1.
        if (reinterpret_cast<const char*>(port) == &readPorts_[c]) {
            return c;
        }
    }
    return -1;
}

int Session::writeChannel(WriteChannelPort port) const
{
    for (int c = 0; c < 3; ++c) {
        // The write ports are a separate array, so a read port is refused here even for the same
        // channel.
        if (reinterpret_cast<const char*>(port) == &writePorts_[c]) {
            return c;
        }
    }
    return -1;
}

std::string Session::handleName(Handle handle) const
{
    if (handle == nullptr) {
        return "null";
    }
    const int serial = handles_.serial(handle);
    // Serial numbers make log lines easy to match up: serial 3 is written "h3". A serial of 0 or
    // less means the table gave no number for the handle.
    return serial > 0 ? "h" + std::to_string(serial) : "unknown";
}

// ---- Handle procedures -----------------------------------------------------------------------------

Handle Session::newProc(std::int32_t size)
{
    Session* s = current();
    if (s == nullptr) {
        return nullptr;
    }
    // Nothing may throw back through the plug-in's frames: a block that cannot be had is a null handle.
    try {
        Handle h = s->handles_.newProc(size);
        s->log_.add("newProc", "size=" + std::to_string(size) + " -> " + s->handleName(h));
        return h;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void Session::disposeProc(Handle handle)
{
    Session* s = current();
    if (s == nullptr) {
        return;
    }
    // Named before the table disposes of it, since the name is looked up there.
    s->log_.add("disposeProc", s->handleName(handle));
    s->handles_.disposeProc(handle);
}

char* Session::lockProc(Handle handle, std::uint8_t moveHigh)
{
    Session* s = current();
    if (s == nullptr) {
        return nullptr;
    }
    char* p = s->handles_.lockProc(handle, moveHigh);
    // The log tells only whether a pointer came back, as an address would differ from run to run.
    s->log_.add("lockProc", s->handleName(handle) + " moveHigh=" + std::to_string(moveHigh) + " -> " +
                                (p ? "locked" : "null"));
    return p;
}

void Session::unlockProc(Handle handle)
{
    Session* s = current();
    if (s == nullptr) {
        return;
    }
    s->log_.add("unlockProc", s->handleName(handle));
    s->handles_.unlockProc(handle);
}

// ---- Basic suite -----------------------------------------------------------------------------------

std::int32_t Session::acquireSuite(const char* name, std::int32_t version, const void** suite)
{
    Session* s = current();
    if (s == nullptr) {
        return kSuiteRefused;
    }
    // The null tests come first so that strcmp and the store through `suite` below see only valid
    // pointers. On refusal `*suite` is left untouched.
    const bool offered = name != nullptr && std::strcmp(name, kChannelPortsSuiteName) == 0 &&
                         version == kChannelPortsSuiteVersion && suite != nullptr && !s->refuseSuites_;
    const std::int32_t code = offered ? 0 : kSuiteRefused;
    if (offered) {
        *suite = &s->suite_;
        s->acquired_.fetch_add(1);
    }
    s->log_.add("AcquireSuite", std::string("name=\"") + (name ? name : "null") +
                                    "\" version=" + std::to_string(version) + " -> " + std::to_string(code));
    return code;
}

std::int32_t Session::releaseSuite(const char* name, std::int32_t version)
{
    Session* s = current();
    if (s == nullptr) {
        return kSuiteRefused;
    }
    // Does not look at `refuseSuites_`, so a suite acquired before refusal was switched on can
    // still be released. Releases are not paired with acquires here; compare the two counters for
    // that.
    const bool known = name != nullptr && std::strcmp(name, kChannelPortsSuiteName) == 0 &&
                       version == kChannelPortsSuiteVersion;
    const std::int32_t code = known ? 0 : kSuiteRefused;
    if (known) {
        s->released_.fetch_add(1);
    }
    s->log_.add("ReleaseSuite", std::string("name=\"") + (name ? name : "null") +
                                    "\" version=" + std::to_string(version) + " -> " + std::to_string(code));
    return code;
}

// ---- Descriptor procedures -------------------------------------------------------------------------

ReadDescriptorToken Session::openReadDescriptor(Handle descriptor, const DescriptorKeyID* keys)
{
    Session* s = current();
    if (s == nullptr) {
        return nullptr;
    }
    ReadDescriptorToken t = s->descriptors_.openRead(descriptor, keys);
    std::string list;
    // The list ends at a key of 0, which is logged too: 5, 7, 0 gives "5,7,0". The length limit
    // stops the walk once the text passes 200 characters, even if no 0 has come.
    for (const DescriptorKeyID* k = keys; k != nullptr; ++k) {
        list += (list.empty() ? "" : ",") + std::to_string(*k);
        if (*k == 0 || list.size() > 200) {
            break;
        }
    }
    s->log_.add("openReadDescriptorProc", s->handleName(descriptor) + " keys=" + (keys ? list : "null") +
                                              " -> " + (t ? "token" : "null"));
    return t;
}

std::int16_t Session::closeReadDescriptor(ReadDescriptorToken token)
{
    Session* s = current();
    if (s == nullptr) {
        return -1;
    }
    const std::int16_t code = s->descriptors_.closeRead(token);
    s->log_.add("closeReadDescriptorProc", "-> " + std::to_string(code));
    return code;
}

WriteDescriptorToken Session::openWriteDescriptor()
{
    Session* s = current();
    if (s == nullptr) {
        return nullptr;
    }
    WriteDescriptorToken t = s->descriptors_.openWrite();
    s->log_.add("openWriteDescriptorProc", std::string("-> ") + (t ? "token" : "null"));
    return t;
}

std::int16_t Session::closeWriteDescriptor(WriteDescriptorToken token, Handle* newDescriptor)
{
    Session* s = current();
    if (s == nullptr) {
        return -1;
    }
    // Must run before the log line, which reads the handle back through `newDescriptor`.
    const std::int16_t code = s->descriptors_.closeWrite(token, newDescriptor);
    s->log_.add("closeWriteDescriptorProc",
                "-> " + std::to_string(code) + " " + s->handleName(newDescriptor ? *newDescriptor : nullptr));
    return code;
}

// ---- Pixels ----------------------------------------------------------------------------------------

std::int16_t Session::advanceState()
{
    Session* s = current();
    if (s == nullptr) {
        return static_cast<std::int16_t>(kHostParameterError);
    }
    // Nothing may throw back through the plug-in's frames: a buffer that cannot be had is out of memory.
    try {
        return static_cast<std::int16_t>(s->fillInputBuffer("advanceState"));
    } catch (const std::bad_alloc&) {
        // The plug-in must not keep a pointer into a buffer that was only partly prepared, so
        // `inData` is nulled along with the contents. The transfer scope has already closed during
        // unwinding.
        s->input_.bytes.clear();
        s->record_.inData = nullptr;
        return static_cast<std::int16_t>(kResultOutOfMemory);
    }
}

std::int32_t Session::provideInput()
{
    // Same fill under another log name. There are no plug-in frames to protect here, so
    // std::bad_alloc passes on to the caller.
    return fillInputBuffer("inData");
}

std::int32_t Session::fillInputBuffer(const char* logName)
{
    TransferScope scope(log_);
    FilterRecord& r = record_;
    const Rect32 rect = inRect();
    const std::int32_t code =
        fillInput(document_, r.planes, rect, r.inLoPlane, r.inHiPlane, r.inputRate, r.inputPadding, input_);
    // `inData` points into `input_`, so it holds only until the next fill. An empty buffer is
    // given as null, because data() of an empty vector need not be null.
    r.inData = input_.bytes.empty() ? nullptr : input_.bytes.data();
    r.inRowBytes = input_.rowBytes;
    // Large enough for "0x", eight hex digits and the terminator, 11 characters in all; a rate of
    // 65536 prints as 0x10000.
    char rate[16];
    std::snprintf(rate, sizeof rate, "0x%x", unsigned(r.inputRate));
    log_.add(logName, "rect=" + rectText(rect) + " planes=" + std::to_string(r.inLoPlane) + "-" +
                          std::to_string(r.inHiPlane) + " rate=" + rate +
                          " padding=" + std::to_string(r.inputPadding) +
                          " rowBytes=" + std::to_string(r.inRowBytes) + " -> " + std::to_string(code) +
                          (input_.padded ? " padded=" + std::to_string(input_.padded) : ""));
    return code;
}

std::int32_t Session::readPixelsFromLevel(ReadChannelPort port, std::int32_t level, const Rect32* rect,
                                          const PixelMemoryDesc* destination)
{
    Session* s = current();
    if (s == nullptr) {
        return kHostParameterError;
    }
    TransferScope scope(s->log_);
    const int c = s->readChannel(port);
    TransferResult t;
    // Must precede the transfer, which dereferences both pointers. A bad port shows up in the log
    // as "port=-1".
    if (c < 0 || rect == nullptr || destination == nullptr) {
        t.code = kHostParameterError;
        t.problem = "bad port, rectangle or memory";
    } else if (level != 0) {
        t.code = kHostParameterError;
        t.problem = "only level 0 exists";
    } else {
        t = transferPixels(s->document_, c, *rect, *destination, true);
    }
    // Formatting is skipped when the log has no use for the text, which matters for a call made
    // per tile and channel.
    if (s->log_.wanted()) {
        s->log_.add("ReadPixelsFromLevel", transferText(c, &level, rect, destination, t));
    }
    return t.code;
}

std::int32_t Session::writePixelsToBaseLevel(WriteChannelPort port, const Rect32* rect,
                                             const PixelMemoryDesc* source)
{
    Session* s = current();
    if (s == nullptr) {
        return kHostParameterError;
    }
    TransferScope scope(s->log_);
    const int c = s->writeChannel(port);
    TransferResult t;
    if (c < 0 || rect == nullptr || source == nullptr) {
        t.code = kHostParameterError;
        t.problem = "bad port, rectangle or memory";
    } else {
        t = transferPixels(s->document_, c, *rect, *source, false);
    }
    if (s->log_.wanted()) {
        s->log_.add("WritePixelsToBaseLevel", transferText(c, nullptr, rect, source, t));
    }
    // A failed transfer, or one that moved nothing, is neither counted nor reported.
    if (t.code == 0 && t.samples > 0) {
        s->written_.fetch_add(t.samples);
        // Runs on the plug-in's calling thread with the transfer scope still open, so a slow
        // callback also lengthens the time in which another transfer counts as overlapping.
        // `onWrite_` itself has no lock: set it before the plug-in starts writing.
        if (s->onWrite_) {
            s->onWrite_(t.samples);
        }
    }
    return t.code;
}

std::int32_t Session::getDataBounds(ReadChannelPort port, std::int32_t level, Rect32* bounds)
{
    Session* s = current();
    if (s == nullptr) {
        return kHostParameterError;
    }
    // Counted as a transfer for the overlap check, although no pixels move.
    TransferScope scope(s->log_);
    const int c = s->readChannel(port);
    std::int32_t code = 0;
    if (c < 0 || bounds == nullptr || level != 0) {
        code = kHostParameterError;
    } else {
        *bounds = Rect32{0, 0, s->document_.height, s->document_.width};
    }
    // `*bounds` is read only when the code is 0, which implies the pointer was not null. A
    // document 6000 wide and 4000 high ends the line with "0,0,4000,6000".
    s->log_.add("GetDataBounds", "port=" + std::to_string(c) + " level=" + std::to_string(level) + " -> " +
                                     std::to_string(code) + (code == 0 ? " " + rectText(*bounds) : ""));
    return code;
}

} // namespace nimbrel::host
