#include "plugin/PluginMain.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/plugin/FakeHost.h"

namespace {

using plugintest::FakeHost;
using Log = std::vector<std::string>;

const std::string kAcquire = "AcquireSuite " + plugintest::kSuiteName + " 3";
const std::string kRelease = "ReleaseSuite " + plugintest::kSuiteName + " 3";

// The entries the run doubles wrote (which path ran), in order.
Log runsIn(const Log& log)
{
    Log runs;
    for (const std::string& entry : log) {
        if (entry.rfind("Do", 0) == 0) {
            runs.push_back(entry);
        }
    }
    return runs;
}

struct BlockCase {
    const char* what;
    int16_t selector;
    bool hasBlock;
    char flagBefore;
    bool hasParameters;
    Log log;
    char flagAfter; // -1: no block afterwards
};

// Faults caught: a selector that creates a second block, skips the lock or the flag, sets the flag
// despite a parameters handle, locks on Continue or unknown selectors, or forgets either unlock.
const BlockCase kBlockCases[] = {
    {"Parameters creates, locks, sets the flag",
     1,
     false,
     0,
     false,
     {"newProc 1", "lock data 1", "unlock data"},
     1},
    {"Parameters with a block locks and sets the flag", 1, true, 0, false, {"lock data 1", "unlock data"}, 1},
    {"Parameters unlocks the parameters handle too",
     1,
     true,
     0,
     true,
     {"lock data 1", "unlock data", "unlock parameters"},
     1},
    {"Prepare creates, locks, sets the flag",
     2,
     false,
     0,
     false,
     {"newProc 1", "lock data 1", "unlock data"},
     1},
    {"Prepare creating the block sets the flag despite parameters",
     2,
     false,
     0,
     true,
     {"newProc 1", "lock data 1", "unlock data", "unlock parameters"},
     1},
    {"Prepare without parameters sets the flag", 2, true, 0, false, {"lock data 1", "unlock data"}, 1},
    {"Prepare with parameters only locks",
     2,
     true,
     0,
     true,
     {"lock data 1", "unlock data", "unlock parameters"},
     0},
    {"Continue locks nothing and unlocks both", 4, true, 1, true, {"unlock data", "unlock parameters"}, 1},
    {"Continue without a block touches no handle", 4, false, 0, false, {}, -1},
    {"selector 6 only unlocks", 6, true, 1, true, {"unlock data", "unlock parameters"}, 1},
    {"selector 100 only unlocks", 100, true, 0, true, {"unlock data", "unlock parameters"}, 0},
    {"negative selector only unlocks", -1, true, 1, false, {"unlock data"}, 1},
    {"Finish locks and records a descriptor",
     5,
     true,
     1,
     false,
     {"lock data 1", "openWrite flag=1", "closeWrite 1 -> descriptor-1", "unlock data"},
     1},
};

TEST(PluginMainTest, EachSelectorHandlesTheDataBlock)
{
    for (const BlockCase& c : kBlockCases) {
        SCOPED_TRACE(c.what);
        FakeHost host;
        if (c.hasBlock) {
            host.giveDataBlock(c.flagBefore);
        }
        if (c.hasParameters) {
            host.record.parameters = host.makeHandle("parameters", 4);
        }
        EXPECT_EQ(host.call(c.selector), kResultNoError);
        EXPECT_EQ(host.log, c.log);
        EXPECT_TRUE(host.violations.empty());
        if (c.flagAfter >= 0) {
            EXPECT_EQ(host.flag(), c.flagAfter);
        } else {
            EXPECT_EQ(host.dataWord, 0);
        }
        // The host's memory fields are the host's.
        EXPECT_EQ(host.record.maxSpace, 123456);
        EXPECT_EQ(host.record.bufferSpace, 654321);
    }
}

struct FaultCase {
    const char* what;
    int16_t selector;
    bool hasBlock;
    bool failNewProc;
    bool failLock;
    int16_t expected;
    Log log;
};

// Faults caught: a failed allocation or lock reported as success, a lock attempted on a handle that was
// never made, the flag written through a failed lock, a missing unlock step, and a Start that goes on to
// a run (which stores 0 over the code) or consumes the host's descriptor.
const FaultCase kFaultCases[] = {
    {"Parameters, allocation fails", 1, false, true, false, kResultOutOfMemory, {"newProc 1 -> null"}},
    {"Prepare, allocation fails", 2, false, true, false, kResultOutOfMemory, {"newProc 1 -> null"}},
    {"Parameters, lock fails",
     1,
     true,
     false,
     true,
     kResultOutOfMemory,
     {"lock data 1 -> null", "unlock data"}},
    {"Prepare, lock of a new block fails",
     2,
     false,
     false,
     true,
     kResultOutOfMemory,
     {"newProc 1", "lock data 1 -> null", "unlock data"}},
    {"Prepare, lock of a block fails",
     2,
     true,
     false,
     true,
     kResultOutOfMemory,
     {"lock data 1 -> null", "unlock data"}},
    {"Start without a block", 3, false, false, false, kResultBadParameters, {}},
    {"Start, lock fails", 3, true, false, true, kResultOutOfMemory, {"lock data 1 -> null", "unlock data"}},
    {"Finish without a block",
     5,
     false,
     false,
     false,
     kResultBadParameters,
     {"openWrite flag=none", "dispose descriptor-in", "closeWrite 1 -> descriptor-1"}},
    {"Finish, lock fails",
     5,
     true,
     false,
     true,
     kResultOutOfMemory,
     {"lock data 1 -> null", "openWrite flag=0", "dispose descriptor-in", "closeWrite 1 -> descriptor-1",
      "unlock data"}},
};

TEST(PluginMainTest, HandleFailuresReachTheResultCell)
{
    for (const FaultCase& c : kFaultCases) {
        SCOPED_TRACE(c.what);
        FakeHost host;
        if (c.hasBlock) {
            host.giveDataBlock(0);
        }
        host.descriptorParameters.descriptor = host.makeHandle("descriptor-in", 0);
        host.descriptorParameters.playInfo = 2;
        host.failNewProc = c.failNewProc;
        host.failLock = c.failLock;
        EXPECT_EQ(host.call(c.selector), c.expected);
        EXPECT_EQ(host.log, c.log);
        EXPECT_TRUE(host.violations.empty());
        if (host.dataWord != 0) {
            EXPECT_EQ(host.flag(), 0); // never written through a failed lock
        }
    }
}

TEST(PluginMainTest, StartRunsInOrderAndRecordsAFreshDescriptor)
{
    FakeHost host;
    host.giveDataBlock(1);
    Handle incoming = host.makeHandle("descriptor-in", 0);
    host.descriptorParameters.descriptor = incoming;
    host.descriptorParameters.playInfo = 2;
    host.descriptorParameters.recordInfo = 7;
    // A failed close of the read must not reach the result cell: the run double logs the cell on entry.
    host.closeReadCode = -25;

    EXPECT_EQ(host.call(kSelectorStart), kResultNoError);

    // Faults caught: the suite acquired before the play mode is known or by another name or version,
    // released before the run, the flag cleared after the descriptor is written or not at all.
    const Log expected = {"lock data 1",
                          "openRead descriptor-in keys=[0]",
                          "closeRead 1",
                          "dispose descriptor-in",
                          kAcquire,
                          "DoFilter(null) suite=ok result=0",
                          kRelease + " flag=1",
                          "openWrite flag=0",
                          "closeWrite 2 -> descriptor-1",
                          "unlock data"};
    EXPECT_EQ(host.log, expected);
    EXPECT_EQ(host.flag(), 0);
    EXPECT_NE(host.descriptorParameters.descriptor, incoming);
    EXPECT_EQ(host.nameOf(host.descriptorParameters.descriptor), "descriptor-1");
    EXPECT_EQ(host.descriptorParameters.recordInfo, kRecordInfoDialogOptional);
    EXPECT_FALSE(host.block(incoming).alive);
    EXPECT_TRUE(host.violations.empty());
}

struct DialogCase {
    const char* what;
    char flag;
    bool descriptorParameters;
    bool readProcs;
    bool descriptor;
    int16_t playInfo;
    bool openReadNull;
    const char* run;
};

// Faults caught: the flag overriding a descriptor's play mode, play mode 2 taken for the dialog, a
// descriptor that cannot be opened falling back to the flag, missing procedures or descriptor not
// falling back to it.
const DialogCase kDialogCases[] = {
    {"no descriptor parameters, flag 1", 1, false, false, false, 0, false, "DoCompressor"},
    {"no descriptor parameters, flag 0", 0, false, false, false, 1, false, "DoFilter(null)"},
    {"first run without a descriptor follows the flag", 1, true, true, false, 0, false, "DoCompressor"},
    {"no read procedures: the flag decides", 1, true, false, true, 0, false, "DoCompressor"},
    {"play mode 1 shows the dialog over flag 0", 0, true, true, true, 1, false, "DoCompressor"},
    {"play mode 0 renders silently over flag 1", 1, true, true, true, 0, false, "DoFilter(null)"},
    {"play mode 2 renders silently over flag 1", 1, true, true, true, 2, false, "DoFilter(null)"},
    {"unopened descriptor, play mode 0", 1, true, true, true, 0, true, "DoFilter(null)"},
    {"unopened descriptor, play mode 1", 0, true, true, true, 1, true, "DoCompressor"},
};

TEST(PluginMainTest, PlayModeOrFlagDecidesTheDialog)
{
    for (const DialogCase& c : kDialogCases) {
        SCOPED_TRACE(c.what);
        FakeHost host;
        host.giveDataBlock(c.flag);
        if (!c.descriptorParameters) {
            host.record.descriptorParameters = nullptr;
        }
        if (!c.readProcs) {
            host.descriptorParameters.readDescriptorProcs = nullptr;
        }
        Handle incoming = c.descriptor ? host.makeHandle("descriptor-in", 0) : nullptr;
        host.descriptorParameters.descriptor = incoming;
        host.descriptorParameters.playInfo = c.playInfo;
        host.openReadNull = c.openReadNull;

        EXPECT_EQ(host.call(kSelectorStart), kResultNoError);
        EXPECT_EQ(runsIn(host.log), Log{std::string(c.run) + " suite=ok result=0"});
        EXPECT_TRUE(host.violations.empty());
    }
}

TEST(PluginMainTest, UnopenedDescriptorIsLeftToTheWriteStep)
{
    // Fault caught: disposing a descriptor the host could not open, so the write step disposes it twice.
    FakeHost host;
    host.giveDataBlock(1);
    host.descriptorParameters.descriptor = host.makeHandle("descriptor-in", 0);
    host.descriptorParameters.playInfo = 0;
    host.openReadNull = true;
    host.call(kSelectorStart);
    const Log expected = {"lock data 1",
                          "openRead descriptor-in keys=[0]",
                          kAcquire,
                          "DoFilter(null) suite=ok result=0",
                          kRelease + " flag=1",
                          "openWrite flag=0",
                          "dispose descriptor-in",
                          "closeWrite 1 -> descriptor-1",
                          "unlock data"};
    EXPECT_EQ(host.log, expected);
    EXPECT_TRUE(host.violations.empty());
}

struct WriteCase {
    const char* what;
    int16_t selector;
    bool openWriteNull;
    bool writeProcs;
    const char* descriptorAfter;
    int16_t recordInfoAfter;
};

// Faults caught: -1715 stored in the result cell, the old descriptor disposed although no new one could
// be opened, recordInfo written without a new descriptor.
const WriteCase kWriteCases[] = {
    {"Finish replaces the descriptor", kSelectorFinish, false, true, "descriptor-1",
     kRecordInfoDialogOptional},
    {"Finish, no write token keeps the old one", kSelectorFinish, true, true, "descriptor-in", 7},
    {"Finish without write procedures", kSelectorFinish, false, false, "descriptor-in", 7},
    // Start's read has disposed the incoming descriptor already.
    {"Start, no write token", kSelectorStart, true, true, "null", 7},
};

TEST(PluginMainTest, DescriptorWriteKeepsTheOldOneWhenItCannotOpen)
{
    for (const WriteCase& c : kWriteCases) {
        SCOPED_TRACE(c.what);
        FakeHost host;
        host.giveDataBlock(1);
        host.descriptorParameters.descriptor = host.makeHandle("descriptor-in", 0);
        host.descriptorParameters.playInfo = 2;
        host.descriptorParameters.recordInfo = 7;
        host.openWriteNull = c.openWriteNull;
        if (!c.writeProcs) {
            host.descriptorParameters.writeDescriptorProcs = nullptr;
        }
        EXPECT_EQ(host.call(c.selector), kResultNoError);
        EXPECT_EQ(host.nameOf(host.descriptorParameters.descriptor), c.descriptorAfter);
        EXPECT_EQ(host.descriptorParameters.recordInfo, c.recordInfoAfter);
        EXPECT_TRUE(host.violations.empty());
    }
}

TEST(PluginMainTest, DescriptorHelpersReturnMissingParameter)
{
    FakeHost host;
    host.giveDataBlock(1);
    gFilterRecord = &host.record;
    EXPECT_EQ(ReadScriptParameters(nullptr), kResultMissingParameter);
    host.openWriteNull = true;
    EXPECT_EQ(WriteScriptParameters(), kResultMissingParameter);
}

TEST(PluginMainTest, WholeRunLeavesTheBlockAndOneDescriptor)
{
    // Faults caught: a descriptor leaked or disposed twice over a whole run, a second data block.
    for (const bool replay : {false, true}) {
        SCOPED_TRACE(replay ? "replay with a descriptor" : "first run");
        FakeHost host;
        if (replay) {
            host.descriptorParameters.descriptor = host.makeHandle("descriptor-in", 0);
            host.descriptorParameters.playInfo = 2;
        }
        for (const int16_t selector :
             {kSelectorParameters, kSelectorPrepare, kSelectorStart, kSelectorContinue, kSelectorFinish}) {
            SCOPED_TRACE(selector);
            EXPECT_EQ(host.call(selector), kResultNoError);
        }
        EXPECT_EQ(runsIn(host.log),
                  Log{replay ? "DoFilter(null) suite=ok result=0" : "DoCompressor suite=ok result=0"});
        EXPECT_EQ(host.aliveBlocks(), (Log{"data", "descriptor-2"}));
        EXPECT_EQ(host.newCount, 1);
        EXPECT_EQ(host.disposeCount, replay ? 2 : 1);
        EXPECT_TRUE(host.violations.empty());
        EXPECT_EQ(host.flag(), 0);
    }
}

TEST(PluginMainTest, AboutTouchesOnlyTheAboutRecordsSuite)
{
    // Fault caught: About reading filter-record fields (the poisoned bytes would crash or be written),
    // taking the filter record's suite, or touching the data block.
    FakeHost host;
    host.giveDataBlock(1);
    const intptr_t dataWord = host.dataWord;
    alignas(FilterRecord) unsigned char poisoned[sizeof(FilterRecord)];
    std::memset(poisoned, 0xA5, sizeof poisoned);
    const AboutRecord about{&host.aboutBasicSuite};
    std::memcpy(poisoned, &about, sizeof about);
    unsigned char before[sizeof poisoned];
    std::memcpy(before, poisoned, sizeof poisoned);

    host.result = 0;
    PluginMain(kSelectorAbout, reinterpret_cast<FilterRecord*>(poisoned), &host.dataWord, &host.result);

    EXPECT_EQ(host.log, Log{"DoAbout basic=about"});
    EXPECT_EQ(host.result, kResultNoError);
    EXPECT_EQ(host.dataWord, dataWord);
    EXPECT_EQ(host.flag(), 1);
    EXPECT_EQ(std::memcmp(before, poisoned, sizeof poisoned), 0);
}

TEST(PluginMainTest, EveryOtherSelectorSwitchesTo32BitCoordinates)
{
    // Fault caught: only some selectors set the flag, so the helpers read 16-bit rectangles there.
    for (const int16_t selector : {1, 2, 3, 4, 5, 6, 100}) {
        SCOPED_TRACE(selector);
        FakeHost host;
        host.giveDataBlock(0);
        host.big.PluginUsing32BitCoordinates = 0;
        host.call(selector);
        EXPECT_EQ(host.big.PluginUsing32BitCoordinates, 1);
    }
}

TEST(PluginMainTest, ContinueAsksForNoBuffers)
{
    // Fault caught: Continue writing the 16-bit rectangles while the big-document record is in use (the
    // host reads the 32-bit ones and would call Continue again), or leaving one rectangle non-empty.
    const Rect16 sentinel{11, 12, 13, 14};
    const Rect32 busy{1, 2, 300, 400};
    const Rect32 none{0, 0, 0, 0};
    for (const bool bigDocument : {true, false}) {
        SCOPED_TRACE(bigDocument ? "32-bit rectangles" : "16-bit rectangles");
        FakeHost host;
        host.giveDataBlock(0);
        host.record.inRect = host.record.outRect = host.record.maskRect = sentinel;
        host.big.inRect32 = host.big.outRect32 = host.big.maskRect32 = busy;
        if (!bigDocument) {
            host.record.bigDocumentData = nullptr;
        }
        EXPECT_EQ(host.call(kSelectorContinue), kResultNoError);
        for (const Rect32* r : {&host.big.inRect32, &host.big.outRect32, &host.big.maskRect32}) {
            const Rect32 expected = bigDocument ? none : busy;
            EXPECT_EQ(std::memcmp(r, &expected, sizeof expected), 0);
        }
        for (const Rect16* r : {&host.record.inRect, &host.record.outRect, &host.record.maskRect}) {
            const Rect16 expected = bigDocument ? sentinel : Rect16{0, 0, 0, 0};
            EXPECT_EQ(std::memcmp(r, &expected, sizeof expected), 0);
        }
    }
}

struct RefusalCase {
    const char* what;
    int32_t code;
    bool nullOnOk;
    int16_t expected;
};

// Faults caught: a run started without the suite (it would dereference null), a refusal reported as
// success, a release of a suite never acquired, the descriptor recorded as if the run had happened.
const RefusalCase kRefusalCases[] = {
    {"refused with a 16-bit code", -2, false, -2},
    {"refused with a wider code", 0x10000, false, kResultBadParameters},
    {"accepted without a suite", 0, true, kResultBadParameters},
};

TEST(PluginMainTest, StartReturnsWhenTheSuiteIsRefused)
{
    for (const RefusalCase& c : kRefusalCases) {
        SCOPED_TRACE(c.what);
        FakeHost host;
        host.giveDataBlock(1);
        host.descriptorParameters.descriptor = host.makeHandle("descriptor-in", 0);
        host.descriptorParameters.playInfo = 2;
        host.suiteRefusal = c.code;
        host.suiteNullOnOk = c.nullOnOk;
        EXPECT_EQ(host.call(kSelectorStart), c.expected);
        const Log expected = {"lock data 1", "openRead descriptor-in keys=[0]",
                              "closeRead 1", "dispose descriptor-in",
                              kAcquire,      "unlock data"};
        EXPECT_EQ(host.log, expected);
        EXPECT_EQ(sPSChannelPortsSuite, nullptr);
        EXPECT_TRUE(host.violations.empty());
    }
}

TEST(PluginMainTest, StartReleasesAfterARunThatThrows)
{
    // Fault caught: an exception escaping into the host, or skipping the release and the descriptor.
    FakeHost host;
    host.giveDataBlock(1);
    host.runThrows = true;
    testing::internal::CaptureStdout();
    EXPECT_EQ(host.call(kSelectorStart), kResultNoError);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "exception.\n");
    const Log expected = {"lock data 1",        kAcquire,           "DoCompressor suite=ok result=0",
                          kRelease + " flag=1", "openWrite flag=0", "closeWrite 1 -> descriptor-1",
                          "unlock data"};
    EXPECT_EQ(host.log, expected);
}

} // namespace
