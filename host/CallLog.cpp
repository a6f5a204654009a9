/*
 * Records calls from any thread: each entry is stamped with its thread, then traced and kept under
 * one mutex, which the readers also take to hand out copies. Two atomic counters track overlapping
 * transfers apart from that mutex.
 */
#include "host/CallLog.h"

#include <sstream>

namespace nimbrel::host {

CallLog::CallLog(std::FILE* trace, bool keep) : trace_(trace), keep_(keep), owner_(std::this_thread::get_id())
{}

void CallLog::add(std::string call, std::string arguments)
{
    if (!wanted()) {
        return;
    }
    CallRecord r;
    r.call = std::move(call);
    r.arguments = std::move(arguments);
    r.thread = std::this_thread::get_id();
    r.onSessionThread = r.thread == owner_;
    // Held across print and append, so trace lines and kept entries come in the same order.
    std::lock_guard<std::mutex> lock(mutex_);
    if (trace_ != nullptr) {
        std::ostringstream thread;
        thread << r.thread;
        std::fprintf(trace_, "nimbrel-host: [%s%s] %s %s\n", r.onSessionThread ? "main " : "",
                     thread.str().c_str(), r.call.c_str(), r.arguments.c_str());
    }
    if (keep_) {
        records_.push_back(std::move(r));
    }
}

std::vector<CallRecord> CallLog::records() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return records_;
}

std::vector<CallRecord> CallLog::named(const std::string& call) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<CallRecord> out;
    for (const CallRecord& r : records_) {
        if (r.call == call) {
            out.push_back(r);
        }
    }
    return out;
}

int CallLog::count(const std::string& call) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    int n = 0;
    for (const CallRecord& r : records_) {
        n += r.call == call ? 1 : 0;
    }
    return n;
}

void CallLog::clear()
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Leaves the transfer counters as they are.
    records_.clear();
}

void CallLog::enterTransfer()
{
    // fetch_add returns the count before the increment: with one transfer inside, the next sees 1
    // and is counted as concurrent.
    if (inside_.fetch_add(1) > 0) {
        concurrent_.fetch_add(1);
    }
}

void CallLog::leaveTransfer()
{
    inside_.fetch_sub(1);
}

} // namespace nimbrel::host
