/*
 * Stands in for the host when the plug-in's entry point runs in a test. Building a FakeHost fills
 * a filter record with pointers to its own members and static callbacks; call() passes that record
 * to PluginMain, and each callback finds its way back to the object through current(). Handles are
 * addresses of entries in a block list, which lets the callbacks tell live, dead and foreign ones
 * apart. Calls go into one log in order, while handle misuse goes separately into violations, so a
 * test can check both the sequence and the lifetimes.
 */
#include "tests/plugin/FakeHost.h"

#include <cstring>
#include <stdexcept>

namespace plugintest {

FakeHost* FakeHost::current_ = nullptr;

FakeHost::FakeHost()
{
    // Thrown before current_ is assigned: a failed constructor runs no destructor, so the first
    // host stays registered.
    if (current_ != nullptr) {
        throw std::logic_error("plugintest::FakeHost: only one host at a time");
    }
    current_ = this;
    handleProcs = HandleProcs{&newProc, &disposeProc, &lockProc, &unlockProc};
    basicSuite = BasicSuite{&acquireSuite, &releaseSuite};
    // Not reachable from the filter record; a test has to put it into an about record itself.
    aboutBasicSuite = BasicSuite{&acquireSuite, &releaseSuite};
    readProcs = ReadDescriptorProcs{&openRead, &closeRead};
    writeProcs = WriteDescriptorProcs{&openWrite, &closeWrite};
    descriptorParameters.playInfo = kPlayModeDisplayDialog;
    descriptorParameters.recordInfo = 0;
    descriptorParameters.readDescriptorProcs = &readProcs;
    descriptorParameters.writeDescriptorProcs = &writeProcs;
    record.handleProcs = &handleProcs;
    record.sSPBasic = &basicSuite;
    record.descriptorParameters = &descriptorParameters;
    record.bigDocumentData = &big;
    record.depth = 8;
    record.planes = 3;
    record.maxSpace = 123456;
    record.bufferSpace = 654321;
}

FakeHost::~FakeHost()
{
    // Lets the next test build its own host; a callback arriving after this throws in current().
    current_ = nullptr;
}

FakeHost& FakeHost::current()
{
    if (current_ == nullptr) {
        throw std::logic_error("plugintest::FakeHost::current(): no host");
    }
    return *current_;
}

int16_t FakeHost::call(int16_t selector)
{
    // Only the result is reset. The data word and the log carry over, so successive selectors work
    // on the same data block.
    result = 0;
    PluginMain(selector, &record, &dataWord, &result);
    return result;
}

Handle FakeHost::makeHandle(const std::string& name, std::size_t size)
{
    // Blocks are marked dead but never erased, so no address is reused and a late use of a
    // disposed handle is still recognised, name included.
    blocks.push_back(Block{name, std::vector<char>(size, 0), true});
    return reinterpret_cast<Handle>(&blocks.back());
}

void FakeHost::giveDataBlock(char flag)
{
    // Bypasses newProc, so neither the log nor newCount shows this block.
    Handle handle = makeHandle("data", 1);
    block(handle).bytes[0] = flag;
    dataWord = reinterpret_cast<intptr_t>(handle);
}

char FakeHost::flag() const
{
    const Block* b = const_cast<FakeHost*>(this)->find(reinterpret_cast<Handle>(dataWord));
    if (b == nullptr || !b->alive) {
        throw std::logic_error("plugintest::FakeHost::flag(): no live data block");
    }
    return b->bytes[0];
}

std::string FakeHost::flagText() const
{
    const Block* b = const_cast<FakeHost*>(this)->find(reinterpret_cast<Handle>(dataWord));
    // The byte is promoted to int, so a flag of 1 reads "flag=1" and not a control character.
    return b != nullptr && b->alive ? "flag=" + std::to_string(b->bytes[0]) : "flag=none";
}

FakeHost::Block& FakeHost::block(Handle handle)
{
    Block* b = find(handle);
    if (b == nullptr) {
        throw std::logic_error("plugintest::FakeHost::block(): unknown handle");
    }
    return *b;
}

std::string FakeHost::nameOf(Handle handle) const
{
    if (handle == nullptr) {
        return "null";
    }
    const Block* b = const_cast<FakeHost*>(this)->find(handle);
    return b != nullptr ? b->name : "unknown";
}

std::vector<std::string> FakeHost::aliveBlocks() const
{
    std::vector<std::string> names;
    for (const Block& b : blocks) {
        if (b.alive) {
            names.push_back(b.name);
        }
    }
    return names;
}

FakeHost::Block* FakeHost::find(Handle handle)
{
    // Compares addresses without dereferencing the handle, so a null or foreign value simply finds
    // nothing.
    for (Block& b : blocks) {
        if (reinterpret_cast<Handle>(&b) == handle) {
            return &b;
        }
    }
    return nullptr;
}

bool FakeHost::checkAlive(Handle handle, const char* call)
{
    Block* b = find(handle);
    if (b == nullptr || !b->alive) {
        violations.push_back(std::string(call) + " of a " + (b == nullptr ? "foreign" : "dead") + " handle");
        return false;
    }
    return true;
}

Handle FakeHost::newProc(int32_t size)
{
    FakeHost& host = current();
    // An injected failure is logged but leaves newCount alone, which keeps that count comparable
    // with disposeCount.
    if (host.failNewProc) {
        host.log.push_back("newProc " + std::to_string(size) + " -> null");
        return nullptr;
    }
    ++host.newCount;
    host.log.push_back("newProc " + std::to_string(size));
    return host.makeHandle("data", static_cast<std::size_t>(size));
}

void FakeHost::disposeProc(Handle handle)
{
    FakeHost& host = current();
    // Logged before the check, so a second dispose still appears in the log; it adds a violation
    // but does not raise disposeCount.
    host.log.push_back("dispose " + host.nameOf(handle));
    if (host.checkAlive(handle, "dispose")) {
        host.block(handle).alive = false;
        ++host.disposeCount;
    }
}

char* FakeHost::lockProc(Handle handle, uint8_t moveHigh)
{
    FakeHost& host = current();
    const std::string call = "lock " + host.nameOf(handle) + " " + std::to_string(moveHigh);
    // Comes before the liveness check: with this fault set, locking a dead handle records no
    // violation.
    if (host.failLock) {
        host.log.push_back(call + " -> null");
        return nullptr;
    }
    host.log.push_back(call);
    if (!host.checkAlive(handle, "lock")) {
        return nullptr;
    }
    return host.block(handle).bytes.data();
}

void FakeHost::unlockProc(Handle handle)
{
    FakeHost& host = current();
    host.log.push_back("unlock " + host.nameOf(handle));
    // Only liveness is checked; whether locks and unlocks balance has to be read from the log.
    host.checkAlive(handle, "unlock");
}

int32_t FakeHost::acquireSuite(const char* name, int32_t version, const void** suite)
{
    FakeHost& host = current();
    host.log.push_back("AcquireSuite " + std::string(name) + " " + std::to_string(version));
    // kSuiteName is a std::string, so this compares text and not pointers. A wrong name or version
    // gives -1 even when suiteRefusal holds another code.
    if (name != kSuiteName || version != 3) {
        return -1;
    }
    if (host.suiteRefusal != 0) {
        return host.suiteRefusal;
    }
    // With this fault the caller's pointer keeps whatever it held before the call.
    if (!host.suiteNullOnOk) {
        *suite = &host.suite;
    }
    return 0;
}

int32_t FakeHost::releaseSuite(const char* name, int32_t version)
{
    FakeHost& host = current();
    // The flag byte shows whether the flag is cleared before or after the release.
    host.log.push_back("ReleaseSuite " + std::string(name) + " " + std::to_string(version) + " " +
                       host.flagText());
    return 0;
}

ReadDescriptorToken FakeHost::openRead(Handle descriptor, const DescriptorKeyID* keyList)
{
    FakeHost& host = current();
    std::string keys;
    // At most 8 keys are shown: a list without its terminating 0 must not run away.
    for (int i = 0; i < 8; ++i) {
        // The terminating 0 is shown too: keys 5 and 7 give "5,7,0", so a list without its end has
        // no closing 0.
        keys += (i == 0 ? "" : ",") + std::to_string(keyList[i]);
        if (keyList[i] == 0) {
            break;
        }
    }
    host.log.push_back("openRead " + host.nameOf(descriptor) + " keys=[" + keys + "]");
    host.checkAlive(descriptor, "openRead");
    if (host.openReadNull) {
        return nullptr;
    }
    // Incremented first, so tokens start at 1 and differ from the null of a failed open. Read and
    // write tokens share the counter, so a number in the log names one opening.
    return reinterpret_cast<ReadDescriptorToken>(static_cast<intptr_t>(++host.tokenSerial));
}

int16_t FakeHost::closeRead(ReadDescriptorToken token)
{
    FakeHost& host = current();
    host.log.push_back("closeRead " + std::to_string(reinterpret_cast<intptr_t>(token)));
    return host.closeReadCode;
}

WriteDescriptorToken FakeHost::openWrite()
{
    FakeHost& host = current();
    host.log.push_back("openWrite " + host.flagText() + (host.openWriteNull ? " -> null" : ""));
    if (host.openWriteNull) {
        return nullptr;
    }
    return reinterpret_cast<WriteDescriptorToken>(static_cast<intptr_t>(++host.tokenSerial));
}

int16_t FakeHost::closeWrite(WriteDescriptorToken token, Handle* newDescriptor)
{
    FakeHost& host = current();
    // The empty block stays alive until it is disposed through disposeProc, so a descriptor nobody
    // frees shows up in aliveBlocks().
    const std::string name = "descriptor-" + std::to_string(++host.descriptorsWritten);
    *newDescriptor = host.makeHandle(name, 0);
    host.log.push_back("closeWrite " + std::to_string(reinterpret_cast<intptr_t>(token)) + " -> " + name);
    return 0;
}

} // namespace plugintest
