#pragma once

#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace nimbrel::host {

/// One entry of the call log: a selector the host called, or a host procedure the plug-in called.
struct CallRecord {
    /// "PluginMain" for a selector; otherwise the procedure's name as the interface spells it
    /// ("newProc", "lockProc", "AcquireSuite", "advanceState", "WritePixelsToBaseLevel", ...).
    std::string call;
    /// The arguments as text, in a fixed form per call, e.g. "selector=3",
    /// "port=0 rect=0,0,300,300 rowBits=2400 colBits=8 bitOffset=0 depth=8 result=0".
    std::string arguments;
    std::thread::id thread;
    bool onSessionThread = true; ///< made on the thread that created the session
};

/// The session's record of every call, in the order the calls were made.
///
/// Thread-safe: entries may be added from any thread. `enterTransfer`/`leaveTransfer` bracket every
/// pixel transfer (advanceState, ReadPixelsFromLevel, WritePixelsToBaseLevel, GetDataBounds); a second
/// thread entering while another is inside counts as one concurrent transfer (the plug-in must
/// serialise them).
class CallLog {
public:
    /// `keep`: keep the entries for records(), named() and count() (else they are only traced).
    explicit CallLog(std::FILE* trace = nullptr, bool keep = true);

    void add(std::string call, std::string arguments);
    /// True when an entry is traced or kept: else add() does nothing, and a caller may skip making it.
    bool wanted() const { return trace_ != nullptr || keep_; }
    /// A copy of every entry so far.
    std::vector<CallRecord> records() const;
    /// The entries of one call name, in order.
    std::vector<CallRecord> named(const std::string& call) const;
    /// How many entries of one call name.
    int count(const std::string& call) const;
    void clear();

    void enterTransfer();
    void leaveTransfer();
    /// Transfers that began while another thread was inside one.
    int concurrentTransfers() const { return concurrent_.load(); }

private:
    std::FILE* trace_;
    bool keep_;
    std::thread::id owner_;
    mutable std::mutex mutex_;
    std::vector<CallRecord> records_;
    std::atomic<int> inside_{0};
    std::atomic<int> concurrent_{0};
};

} // namespace nimbrel::host
