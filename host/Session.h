#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>

#include "host/CallLog.h"
#include "host/ChannelPorts.h"
#include "host/DescriptorStore.h"
#include "host/Document.h"
#include "host/HandleTable.h"
#include "platform/hostapi/HostApi.h"

namespace nimbrel::host {

/// The play mode our host replays with when it renders without the dialog.
constexpr std::int16_t kPlayModeSilent = 2;
/// What AcquireSuite returns for a suite it does not offer (or is told to refuse).
constexpr std::int32_t kSuiteRefused = -1;

/// How a session presents the document to the plug-in.
struct SessionOptions {
    bool bigDocument = true;          ///< offer the big-document record (else only 16-bit rectangles)
    bool descriptorParameters = true; ///< offer descriptor parameters with read and write procedures
    /// Replay: pass a recorded (empty) descriptor handle with `playInfo`. Without it the descriptor is
    /// null, as on a first run, and the plug-in's flag decides.
    bool replay = false;
    std::int16_t playInfo = kPlayModeDisplayDialog;
    bool parametersHandle = false;    ///< put a host parameters handle in the record (the plug-in makes none)
    std::optional<Rect32> filterRect; ///< the selection; default: the whole document
    std::FILE* trace = nullptr;       ///< print every call as it is logged
    /// Keep every call in log(); a caller that reads none of them back (nimbrel-host) saves the
    /// records of each tile's transfers by leaving it off.
    bool keepLog = true;
};

/// One filter run against one in-memory document: the filter record and everything it points to
/// (handle procedures, descriptor parameters, basic suite, big-document record, document description
/// with R, G, B channel ports, advanceState), the data word and the result cell, and the call log.
///
/// The record's procedures take no context argument, so they reach the session through one process-wide
/// "current session": only one Session may exist at a time (the constructor throws std::logic_error
/// otherwise). The session's document must outlive it.
///
/// Thread contract: selectors are called from the thread that made the session. The pixel-transfer
/// procedures (advanceState and the channel-ports suite) may be called from any thread; the plug-in must
/// serialise them, and the log counts transfers that overlap (`log().concurrentTransfers()`).
class Session {
public:
    /// Throws std::invalid_argument when the document does not fit 16-bit coordinates and no
    /// big-document record is offered, and std::logic_error when another session exists.
    explicit Session(Document& document, SessionOptions options = {});
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    /// Calls `entry` with `selector`, the record, the data word and a result cell set to 0 first;
    /// returns the result. About (selector 0) passes an about record holding only the basic suite.
    std::int16_t call(PluginMainProc entry, std::int16_t selector);

    FilterRecord& record() { return record_; }
    BigDocumentRecord& bigDocument() { return big_; }
    DescriptorParameters& descriptorParameters() { return descriptorParameters_; }
    const ChannelPortsSuite3& channelPorts() const { return suite_; }
    Document& document() { return document_; }
    HandleTable& handles() { return handles_; }
    DescriptorStore& descriptors() { return descriptors_; }
    CallLog& log() { return log_; }
    std::intptr_t& dataWord() { return data_; }

    /// The host's rectangles by the plug-in's rule: the big-document record's when it is offered and
    /// its PluginUsing32BitCoordinates is set, else the 16-bit ones widened with their sign.
    Rect32 inRect() const;
    Rect32 outRect() const;
    Rect32 maskRect() const;
    /// True while the plug-in asks for input, output or mask buffers (any of the three non-empty).
    bool buffersAsked() const;

    /// Fills inData for the current input rectangle and planes as advanceState does, on the host's
    /// behalf (before a Continue); logged as "inData", not as a plug-in call. Returns 0 or an error.
    std::int32_t provideInput();

    /// AcquireSuite refuses every suite while set.
    void refuseSuites(bool refuse) { refuseSuites_ = refuse; }
    int suitesAcquired() const { return acquired_.load(); }
    int suitesReleased() const { return released_.load(); }

    /// Called with the number of samples each successful WritePixelsToBaseLevel moved, inside the call.
    void onSamplesWritten(std::function<void(std::uint64_t)> callback) { onWrite_ = std::move(callback); }
    std::uint64_t samplesWritten() const { return written_.load(); }

    /// The current session, or null. Used by the record's procedures.
    static Session* current();

    // The record's procedures, reached through current().
    static Handle newProc(std::int32_t size);
    static void disposeProc(Handle handle);
    static char* lockProc(Handle handle, std::uint8_t moveHigh);
    static void unlockProc(Handle handle);
    static std::int32_t acquireSuite(const char* name, std::int32_t version, const void** suite);
    static std::int32_t releaseSuite(const char* name, std::int32_t version);
    static ReadDescriptorToken openReadDescriptor(Handle descriptor, const DescriptorKeyID* keys);
    static std::int16_t closeReadDescriptor(ReadDescriptorToken token);
    static WriteDescriptorToken openWriteDescriptor();
    static std::int16_t closeWriteDescriptor(WriteDescriptorToken token, Handle* newDescriptor);
    static std::int16_t advanceState();
    static std::int32_t readPixelsFromLevel(ReadChannelPort port, std::int32_t level, const Rect32* rect,
                                            const PixelMemoryDesc* destination);
    static std::int32_t writePixelsToBaseLevel(WriteChannelPort port, const Rect32* rect,
                                               const PixelMemoryDesc* source);
    static std::int32_t getDataBounds(ReadChannelPort port, std::int32_t level, Rect32* bounds);

private:
    /// Channel index 0..2 of a port of this session, or -1.
    int readChannel(ReadChannelPort port) const;
    int writeChannel(WriteChannelPort port) const;
    std::string handleName(Handle handle) const;
    bool use32() const;
    std::int32_t fillInputBuffer(const char* logName);

    Document& document_;
    SessionOptions options_;
    CallLog log_;
    HandleTable handles_;
    DescriptorStore descriptors_;

    FilterRecord record_{};
    BigDocumentRecord big_{};
    DescriptorParameters descriptorParameters_{};
    HandleProcs handleProcs_{};
    BasicSuite basicSuite_{};
    ReadDescriptorProcs readProcs_{};
    WriteDescriptorProcs writeProcs_{};
    ChannelPortsSuite3 suite_{};
    DocumentDescription documentInfo_{};
    ChannelDescription channels_[3]{};
    char readPorts_[3]{};  // their addresses are the read ports
    char writePorts_[3]{}; // and the write ports
    InputBuffer input_;
    std::intptr_t data_ = 0;

    std::atomic<bool> refuseSuites_{false};
    std::atomic<int> acquired_{0};
    std::atomic<int> released_{0};
    std::atomic<std::uint64_t> written_{0};
    std::function<void(std::uint64_t)> onWrite_;
};

/// "top,left,bottom,right", as the call log writes rectangles.
std::string rectText(const Rect32& r);

} // namespace nimbrel::host
