#pragma once

#include <cstdint>
#include <cstdio>
#include <mutex>

namespace nimbrel::host {

/// A one-line progress bar on a terminal stream, fed with the number of samples the plug-in has
/// written: "rendering [##########--------------------]  33%". It redraws only when the percentage
/// changes and ends its line on `finish()`. A disabled bar prints nothing.
///
/// Thread-safe: `advance` may be called from any thread.
class ProgressBar {
public:
    /// `total` is the number of samples a complete render writes (3 × width × height).
    ProgressBar(std::FILE* stream, bool enabled, std::uint64_t total);

    /// Adds n written samples; the bar never passes 100 %.
    void advance(std::uint64_t n);
    /// Ends the bar's line once (nothing when it never drew).
    void finish();

    /// The percentage shown: floor(100 × done / total), 100 for a total of 0.
    int percent() const;

private:
    void draw(int percent);

    std::FILE* stream_;
    bool enabled_;
    std::uint64_t total_;
    std::uint64_t done_ = 0;
    int shown_ = -1;
    mutable std::mutex mutex_;
};

} // namespace nimbrel::host
