#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/Document.h"
#include "host/Session.h"
#include "image/OrvPSImage.h"

namespace documenttest {

/// Keeps the display-profile lookup, the preferences file and the profile lists away from the user's own
/// folders: a private home and cache folder for the whole test program, named after `name`. Without
/// `keepDisplay` the display is unset too (tests of code that must not need one). Register it with
/// `::testing::AddGlobalTestEnvironment`.
class PrivateFolders : public ::testing::Environment {
public:
    PrivateFolders(const char* name, bool keepDisplay);
    void SetUp() override;
    void TearDown() override;

private:
    std::string name;
    bool keepDisplay;
    std::filesystem::path root;
};

/// An in-memory document in a session of our host, published to the plug-in's code through
/// gFilterRecord, sPSChannelPortsSuite and gResult for as long as it lives (32-bit rectangles in use).
struct HostedDocument {
    nimbrel::host::Document document;
    std::unique_ptr<nimbrel::host::Session> session;
    std::int16_t result = 0;

    HostedDocument(int width, int height, int depth, nimbrel::host::SessionOptions options = {});
    ~HostedDocument();
    HostedDocument(const HostedDocument&) = delete;
    HostedDocument& operator=(const HostedDocument&) = delete;

    FilterRecord& record() { return session->record(); }
    nimbrel::host::CallLog& log() { return session->log(); }
    /// Every sample of plane p at (x, y) becomes value(p, x, y).
    void fill(const std::function<double(int, int, int)>& value);
};

/// Sets every entry of orv::gamma_ to table(c, e).
void fillGamma(const std::function<std::uint16_t(int, int)>& table);

/// A document level stored densely from its left overhang: columns -bx .. w - 1 + bx, rows 0 .. h - 1.
struct DenseLevel {
    int width = 0;
    int height = 0;
    int bx = 0;
    std::vector<float> samples;
    double zenithMean = 0.0;
    double nadirMean = 0.0;
    double meanGradient = 0.0;

    DenseLevel(int width, int height);
    float& at(int x, int y)
    {
        return samples[std::size_t(y) * std::size_t(width + 2 * bx) + std::size_t(x + bx)];
    }
    float at(int x, int y) const
    {
        return samples[std::size_t(y) * std::size_t(width + 2 * bx) + std::size_t(x + bx)];
    }
};

/// The document pyramid of an 8-, 16- or 32-bit document of our host, built here from the document's
/// samples and orv::gamma_ without the document image: log2 luminance of the finest level, the level
/// sizes, statistics, overhang (replicated or wrapped) and the coarser levels by the separable tent.
/// Coarsest level first.
std::vector<DenseLevel> referencePyramid(const nimbrel::host::Document& document, bool panorama);

} // namespace documenttest
