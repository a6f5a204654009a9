#pragma once

#include <stdint.h>

#include <deque>
#include <string>
#include <vector>

#include "platform/hostapi/HostApi.h"

namespace plugintest {

/// A recording host for the entry module: one filter record with its handle procedures, descriptor
/// procedures, basic suite and big-document record, a call log and injectable faults.
///
/// The host callbacks carry no context, so they reach the one live FakeHost through a process-wide
/// pointer: at most one FakeHost exists at a time. Single-threaded.
class FakeHost {
public:
    /// What a handle holds, for the log: "data", "parameters", "descriptor-in", "descriptor-1", ...
    struct Block {
        std::string name;
        std::vector<char> bytes;
        bool alive = true;
    };

    FakeHost();
    ~FakeHost();
    FakeHost(const FakeHost&) = delete;
    FakeHost& operator=(const FakeHost&) = delete;

    /// The host running now (the one most recently built and not yet destroyed).
    static FakeHost& current();

    /// Presets the result cell to 0 and calls PluginMain with the filter record; returns the result cell.
    int16_t call(int16_t selector);

    /// A live block the host made itself (incoming descriptor, parameters handle).
    Handle makeHandle(const std::string& name, std::size_t size);
    /// Gives the plug-in a data block in the data word, as after an earlier Parameters or Prepare.
    void giveDataBlock(char flag);
    /// The data block's flag byte; precondition: the data word holds a live block.
    char flag() const;
    /// "flag=0", "flag=1", or "flag=none" without a live block, for the log.
    std::string flagText() const;
    Block& block(Handle handle);
    /// The log name of a handle ("null" for none).
    std::string nameOf(Handle handle) const;
    /// The names of the blocks still alive.
    std::vector<std::string> aliveBlocks() const;

    // The record and what it points to; tests detach parts by setting the pointers to null.
    FilterRecord record{};
    BigDocumentRecord big{};
    DescriptorParameters descriptorParameters{};
    HandleProcs handleProcs{};
    BasicSuite basicSuite{};
    BasicSuite aboutBasicSuite{}; ///< the about record's suite, a different object from the filter record's
    ReadDescriptorProcs readProcs{};
    WriteDescriptorProcs writeProcs{};
    ChannelPortsSuite3 suite{};
    intptr_t dataWord = 0;
    int16_t result = 0;

    // Faults.
    bool failNewProc = false;
    bool failLock = false;
    int32_t suiteRefusal = 0;   ///< AcquireSuite's code; non-zero refuses
    bool suiteNullOnOk = false; ///< AcquireSuite returns 0 without storing a suite
    bool openReadNull = false;
    bool openWriteNull = false;
    int16_t closeReadCode = 0;
    bool runThrows = false; ///< the run doubles throw after logging

    std::vector<std::string> log;
    /// Host-protocol violations (dispose or lock of dead or unknown handles, wrong key list).
    std::vector<std::string> violations;
    int newCount = 0;
    int disposeCount = 0;

private:
    static Handle newProc(int32_t size);
    static void disposeProc(Handle handle);
    static char* lockProc(Handle handle, uint8_t moveHigh);
    static void unlockProc(Handle handle);
    static int32_t acquireSuite(const char* name, int32_t version, const void** suite);
    static int32_t releaseSuite(const char* name, int32_t version);
    static ReadDescriptorToken openRead(Handle descriptor, const DescriptorKeyID* keyList);
    static int16_t closeRead(ReadDescriptorToken token);
    static WriteDescriptorToken openWrite();
    static int16_t closeWrite(WriteDescriptorToken token, Handle* newDescriptor);

    Block* find(Handle handle);
    bool checkAlive(Handle handle, const char* call);

    std::deque<Block> blocks; // stable addresses: a handle is the address of its block
    int descriptorsWritten = 0;
    int tokenSerial = 0;
    static FakeHost* current_;
};

/// The suite name the plug-in must ask for, as the host knows it.
inline const std::string kSuiteName = "Photoshop ChannelPorts Suite for Plug-ins";

} // namespace plugintest
