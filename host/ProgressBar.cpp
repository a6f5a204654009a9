/*
 * Counts samples under a mutex and redraws one terminal line when the whole percentage changes.
 * After finish the counting goes on but nothing is drawn.
 */
#include "host/ProgressBar.h"

#include <algorithm>
#include <string>

namespace nimbrel::host {

namespace {
constexpr int kBarWidth = 30;
}

ProgressBar::ProgressBar(std::FILE* stream, bool enabled, std::uint64_t total)
    : stream_(stream), enabled_(enabled), total_(total)
{}

int ProgressBar::percent() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (total_ == 0) {
        return 100;
    }
    return int(std::min<std::uint64_t>(done_, total_) * 100u / total_);
}

void ProgressBar::advance(std::uint64_t n)
{
    int now = 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        done_ += n;
        if (!enabled_) {
            return;
        }
        // Repeats the formula of percent() because calling it here would lock the non-recursive
        // mutex_ a second time.
        now = total_ == 0 ? 100 : int(std::min<std::uint64_t>(done_, total_) * 100u / total_);
        if (now == shown_) {
            return;
        }
        shown_ = now;
        draw(now);
    }
}

void ProgressBar::draw(int percent)
{
    // Rounds down: 50 % fills 50 * 30 / 100 = 15 places.
    const int filled = percent * kBarWidth / 100;
    std::string bar(std::size_t(filled), '#');
    bar.append(std::size_t(kBarWidth - filled), '-');
    std::fprintf(stream_, "\rrendering [%s] %3d%%", bar.c_str(), percent);
    std::fflush(stream_);
}

void ProgressBar::finish()
{
    std::lock_guard<std::mutex> lock(mutex_);
    // shown_ stays -1 until the first draw, so an undrawn bar adds no newline.
    if (enabled_ && shown_ >= 0) {
        std::fputc('\n', stream_);
        std::fflush(stream_);
    }
    enabled_ = false;
}

} // namespace nimbrel::host
