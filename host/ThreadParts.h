#pragma once

#include <cstddef>
#include <exception>
#include <thread>
#include <vector>

namespace nimbrel::host {

/// Runs part(k) for every k in [0, parts): parts 1 to parts − 1 each on a thread of its own, as many as
/// can be had, and part 0, with those no thread could be had for, on this thread. Returns when every part
/// is done, also when a part on this thread throws (its exception then goes on). A part on another thread
/// must not throw.
template <class Part>
void runParts(std::size_t parts, Part part)
{
    std::vector<std::thread> team;
    // Whatever happens here, the others are waited for before what they use goes out of scope.
    struct Joiner {
        std::vector<std::thread>& threads;
        ~Joiner()
        {
            for (std::thread& t : threads) {
                t.join();
            }
        }
    } joiner{team};
    std::size_t started = 1;
    try {
        team.reserve(parts > 0 ? parts - 1 : 0);
        for (; started < parts; ++started) {
            team.emplace_back([&part, started] { part(started); });
        }
    } catch (const std::exception&) {
        // no more threads to be had: their parts run here
    }
    if (parts > 0) {
        part(0);
    }
    for (std::size_t k = started; k < parts; ++k) {
        part(k);
    }
}

} // namespace nimbrel::host
