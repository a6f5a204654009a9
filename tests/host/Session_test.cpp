/*
 * Drives the test plug-in, or a tiny plug-in function written here, through runFilter and
 * runAbout, and judges the host by what its Session recorded. A Session works on the caller's
 * Document in place, so tests copy the document first and compare samples afterwards. The call log
 * gives the order of selectors and the number of suite and transfer calls, and the handle and
 * suite counts show what was given back. Just one Session may exist at a time, so each is confined
 * to a scope that ends before the next begins.
 */
#include "host/Session.h"

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "testFiles.h"

#include "host/Driver.h"
#include "host/PluginLoader.h"

namespace {

using nimbrel::host::CallLog;
using nimbrel::host::CallRecord;
using nimbrel::host::Document;
using nimbrel::host::HandleKind;
using nimbrel::host::runFilter;
using nimbrel::host::Session;
using nimbrel::host::SessionOptions;

// The loader's result is cast to the entry point's type, which the compiler can't check: the
// plug-in must export a function with exactly this signature.
PluginMainProc testPlugin()
{
    return reinterpret_cast<PluginMainProc>(nimbrel::host::loadPluginMain(NIMBREL_TEST_PLUGIN));
}

// Keeps the log's order, so comparing the result with a list checks which selectors were sent, how
// often and in what sequence.
std::vector<std::string> selectorCalls(const CallLog& log)
{
    std::vector<std::string> out;
    for (const CallRecord& r : log.named("PluginMain")) {
        out.push_back(r.arguments);
    }
    return out;
}

// Expects an 8-bit document with four planes: a colour sample of 200 must become 55, while plane
// 3, the alpha, must be unchanged. A mismatch leaves this function at once, but the calling test
// goes on.
void expectInverted(const Document& before, const Document& after)
{
    for (int p = 0; p < 4; ++p) {
        for (int y = 0; y < before.height; ++y) {
            for (int x = 0; x < before.width; ++x) {
                const double b = before.sample(p, x, y);
                const double expected = p == 3 ? b : 255.0 - b;
                ASSERT_EQ(after.sample(p, x, y), expected) << "plane " << p << " at " << x << "," << y;
            }
        }
    }
}

// One way of offering the same document to the plug-in; the expected calls and samples are the
// same for each.
struct RunCase {
    const char* what;
    bool bigDocument;
    bool replay;
};

// A host that reads the wrong rectangle kind, calls the selectors out of order, skips Continue while the
// plug-in asks for input, or leaks or double-frees the plug-in's handles fails one of these.
const RunCase kRuns[] = {
    {"big-document record, first run", true, false},
    {"16-bit rectangles only", false, false},
    {"silent replay", true, true},
};

TEST(SessionTest, RunsTheSelectorsInTheHostsOrderOverTheDocument)
{
    for (const RunCase& c : kRuns) {
        SCOPED_TRACE(c.what);
        Document doc = hosttest::patterned(150, 70, 8, true);
        const Document before = doc;
        SessionOptions options;
        options.bigDocument = c.bigDocument;
        options.replay = c.replay;
        options.playInfo = c.replay ? nimbrel::host::kPlayModeSilent : std::int16_t(kPlayModeDisplayDialog);
        Session session(doc, options);
        session.bigDocument().inRect32 = Rect32{-7, -7, -7, -7}; // must stay as it is without the record
        ASSERT_EQ(runFilter(session, testPlugin()), 0);

        EXPECT_EQ(
            selectorCalls(session.log()),
            (std::vector<std::string>{"selector=1", "selector=2", "selector=3", "selector=4", "selector=5"}));
        expectInverted(before, doc);
        EXPECT_EQ(session.log().count("advanceState"), 3);
        EXPECT_EQ(session.log().count("inData"), 1) << "input provided once before Continue";
        // 150 × 70 in tiles of 64 × 48: 3 × 2 tiles, 3 channels each.
        EXPECT_EQ(session.log().count("WritePixelsToBaseLevel"), 18);
        // 31500 samples: alpha is not written, and tiles count at their cut size. The last column
        // is 150 - 128 = 22 wide and the last row 70 - 48 = 22 high; six full tiles in three
        // channels would give 55296.
        EXPECT_EQ(session.samplesWritten(), 3u * 150u * 70u);
        EXPECT_EQ(session.suitesAcquired(), 1);
        EXPECT_EQ(session.suitesReleased(), 1);
        // These two handles are meant to outlive the run. A higher count is a leak, and a lower
        // one means something was freed too early.
        EXPECT_EQ(session.handles().aliveCount(HandleKind::Block), 1) << "the data block";
        EXPECT_EQ(session.handles().aliveCount(HandleKind::Descriptor), 1) << "the recorded descriptor";
        EXPECT_EQ(session.handles().misuses(), 0);
        EXPECT_EQ(session.log().concurrentTransfers(), 0);
        if (!c.bigDocument) {
            EXPECT_EQ(session.bigDocument().inRect32.top, -7);
        }
        for (const CallRecord& r : session.log().records()) {
            EXPECT_TRUE(r.onSessionThread) << r.call;
        }
    }
}

// Stopping at the first non-zero result: no Continue or Finish after a failed Parameters or Start.
TEST(SessionTest, StopsAtTheFirstFailure)
{
    {
        // The first handle allocation fails, so the plug-in reports lack of memory from selector 1
        // and no other selector may follow. The braces end this session before the next one is
        // made.
        Document doc = hosttest::patterned(8, 8, 16, false);
        Session session(doc);
        session.handles().failNewOnCall(1);
        EXPECT_EQ(runFilter(session, testPlugin()), kResultOutOfMemory);
        EXPECT_EQ(selectorCalls(session.log()), std::vector<std::string>{"selector=1"});
    }
    {
        Document doc = hosttest::patterned(8, 8, 16, false);
        const Document before = doc;
        Session session(doc);
        // Selectors 1 and 2 still succeed without suites; the refusal first shows in selector 3,
        // which then must be the last call.
        session.refuseSuites(true);
        EXPECT_EQ(runFilter(session, testPlugin()), kResultBadParameters);
        EXPECT_EQ(selectorCalls(session.log()),
                  (std::vector<std::string>{"selector=1", "selector=2", "selector=3"}));
        EXPECT_EQ(session.log().named("AcquireSuite").at(0).arguments,
                  "name=\"Photoshop ChannelPorts Suite for Plug-ins\" version=3 -> -1");
        EXPECT_EQ(doc.planes[0], before.planes[0]);
    }
}

// Sets a non-empty input rectangle again on every call but About, so the host never sees the
// request end. The 32-bit flag makes the host read inRect32, and the null check covers a host that
// offers no big-document record.
void askForeverPlugin(int16_t selector, FilterRecord* record, intptr_t*, int16_t*)
{
    if (selector != kSelectorAbout && record->bigDocumentData != nullptr) {
        record->bigDocumentData->PluginUsing32BitCoordinates = 1;
        record->bigDocumentData->inRect32 = Rect32{0, 0, 1, 1};
    }
}

TEST(SessionTest, GivesUpOnAPlugInThatKeepsAskingForBuffers)
{
    Document doc(2, 2, 8);
    Session session(doc);
    EXPECT_THROW(runFilter(session, &askForeverPlugin), nimbrel::host::ProtocolError);
    // Selectors 1 to 3 are sent once each, then Continue up to the limit. The exact sum also shows
    // that nothing more, such as Finish, is sent after giving up.
    EXPECT_EQ(session.log().count("PluginMain"), 3 + nimbrel::host::kMaxContinues);
}

TEST(SessionTest, AboutPassesAnAboutRecordWithTheBasicSuite)
{
    // Static, so that the lambda can use it without a capture; a lambda with a capture would not
    // convert to the plain function pointer PluginMainProc.
    static const void* seen = nullptr;
    Document doc;
    Session session(doc);
    const PluginMainProc about = [](int16_t selector, FilterRecord* record, intptr_t*, int16_t* result) {
        // For About the record argument really points to an AboutRecord, hence the cast. Any other
        // selector stores null instead of reading the wrong structure.
        seen = selector == kSelectorAbout ? reinterpret_cast<AboutRecord*>(record)->sSPBasic : nullptr;
        *result = 0;
    };
    EXPECT_EQ(nimbrel::host::runAbout(session, about), 0);
    EXPECT_EQ(seen, session.record().sSPBasic);
}

// The overlap count must see two transfers that are open at once, whichever threads they are on, and
// none for transfers one after the other.
TEST(SessionTest, CallLogCountsOverlappingTransfers)
{
    CallLog log;
    log.enterTransfer();
    log.leaveTransfer();
    // Joined before anything else happens, so this transfer follows the first one, and a change of
    // thread alone must not count as an overlap.
    std::thread([&log] {
        log.enterTransfer();
        log.leaveTransfer();
    }).join();
    EXPECT_EQ(log.concurrentTransfers(), 0);
    // Left open while the second thread makes a whole transfer, which gives exactly one overlap.
    log.enterTransfer();
    std::thread([&log] {
        log.enterTransfer();
        log.add("inside", "");
        log.leaveTransfer();
    }).join();
    log.leaveTransfer();
    EXPECT_EQ(log.concurrentTransfers(), 1);
    EXPECT_FALSE(log.named("inside").at(0).onSessionThread);
}

/// Runs the test plug-in over `doc` with the trace on: returns what it printed, and in `kept` the number
/// of entries the log kept.
std::string tracedRun(Document& doc, bool keepLog, std::size_t& kept)
{
    std::FILE* trace = std::tmpfile();
    std::string text;
    {
        // The scope ends the session before the trace is read back. The number of records has to
        // be taken inside it, because the log goes with the session.
        SessionOptions options;
        options.trace = trace;
        options.keepLog = keepLog;
        Session session(doc, options);
        EXPECT_EQ(runFilter(session, testPlugin()), 0);
        kept = session.log().records().size();
    }
    // A stream needs repositioning between writing and reading, and the text starts at the
    // beginning. The temporary file disappears when it is closed.
    std::rewind(trace);
    for (int c = std::fgetc(trace); c != EOF; c = std::fgetc(trace)) {
        text += char(c);
    }
    std::fclose(trace);
    return text;
}

// nimbrel-host keeps no log: the trace of its run must still show every call, as a kept log's does.
TEST(SessionTest, ASessionThatKeepsNoLogTracesTheSameCalls)
{
    // Both runs start from equal samples, so their traces can be compared as whole texts.
    Document kept = hosttest::patterned(150, 70, 16, false);
    Document unkept = kept;
    const Document before = kept;
    std::size_t keptRecords = 0;
    std::size_t unkeptRecords = 0;
    const std::string keptTrace = tracedRun(kept, true, keptRecords);
    const std::string unkeptTrace = tracedRun(unkept, false, unkeptRecords);
    EXPECT_EQ(unkeptTrace, keptTrace);
    // The last tile's third channel: columns 128 to 150 are 22 pixels of three 16-bit samples, so
    // a row has 22 × 48 = 1056 bits, and channel 2 starts 2 × 16 = 32 bits into each pixel.
    EXPECT_NE(keptTrace.find("WritePixelsToBaseLevel port=2 rect=48,128,70,150 rowBits=1056 colBits=48 "
                             "bitOffset=32 depth=16 -> 0\n"),
              std::string::npos)
        << keptTrace;
    // The 18 tile writes alone would give 18 records; the selector calls are logged as well.
    EXPECT_GT(keptRecords, 18u);
    EXPECT_EQ(unkeptRecords, 0u);
    for (int p = 0; p < 3; ++p) {
        EXPECT_EQ(unkept.planes[p], kept.planes[p]);
        // Without this, two runs that both left the document untouched would pass.
        EXPECT_NE(kept.planes[p], before.planes[p]);
    }
}

TEST(SessionTest, OnlyOneSessionAtATime)
{
    Document doc(1, 1, 8);
    Session first(doc);
    // The failed constructor must also leave the first session registered as the current one,
    // which the next line checks.
    EXPECT_THROW(Session second(doc), std::logic_error);
    EXPECT_EQ(Session::current(), &first);
}

} // namespace
