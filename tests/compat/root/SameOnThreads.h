#pragma once

#include <thread>
#include <vector>

#include <gtest/gtest.h>

/// Runs compute (which fills a vector of results from shared, read-only objects) once on this
/// thread and once on each of 8 threads at the same time, and expects every run to give the
/// single-thread results exactly.
template <class Compute>
void expectSameOnThreads(const Compute& compute)
{
    std::vector<double> reference;
    compute(reference);
    std::vector<std::vector<double>> results(8);
    std::vector<std::thread> threads;
    for (std::vector<double>& result : results) {
        threads.emplace_back([&compute, &result] { compute(result); });
    }
    for (std::thread& t : threads) {
        t.join();
    }
    for (const std::vector<double>& result : results) {
        EXPECT_EQ(result, reference);
    }
}
