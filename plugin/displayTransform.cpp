// The colour transform from the document's input profile to the display, and the tables that take the
// document's encoded samples to linear values (orv::gamma_, for the reader) and back (the output tables,
// for the final render).

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "lcms.h"

#include "image/gamma.h"
#include "image/inputGamma.h"
#include "platform/displayProfile.h"
#include "plugin/nimbrel_plugin.h"
#include "toolkit/widgets/OrvPSImageNavigator.h"
#include "toolkit/widgets/OrvPSImageScroll.h"

namespace {

constexpr int kPathSize = 1024;
// The reversed input curves, from which the output tables are sampled, have this many entries.
constexpr int kReversedEntries = 4096;
constexpr int kTableEntries = 65536;

using Table = std::uint16_t[kTableEntries];

/// Three tables, one per channel.
struct Tables {
    Table channel[3];
};

/// Samples `curve` at every 16-bit input by linear interpolation over its entries.
void sampleCurve(const GAMMATABLE& curve, std::uint16_t* table)
{
    L16PARAMS params;
    cmsCalcL16Params(curve.nEntries(), &params);
    for (int i = 0; i < kTableEntries; ++i) {
        table[i] = cmsLinearInterpLUT16(cmsUInt16Number(i), curve.GammaTable.data(), &params);
    }
}

void identity(Table* tables)
{
    for (int c = 0; c < 3; ++c) {
        Table& table = tables[c];
        for (int i = 0; i < kTableEntries; ++i) {
            table[i] = std::uint16_t(i);
        }
    }
}

/// Opens a profile for reading; null when it does not open.
struct Profile {
    explicit Profile(const char* path) : handle(path[0] != '\0' ? cmsOpenProfileFromFile(path, "r") : nullptr)
    {}
    ~Profile()
    {
        if (handle != nullptr) {
            cmsCloseProfile(handle);
        }
    }
    Profile(const Profile&) = delete;
    Profile& operator=(const Profile&) = delete;

    cmsHPROFILE handle;
};

} // namespace

void nimbrel_plugin::updateDisplayTransform(std::string path)
{
    char displayPath[kPathSize] = {};
    orv::getDisplayProfilePath(displayPath, kPathSize);

    lcms1::TransformPtr created;
    {
        const Profile input(path.c_str());
        const Profile display(displayPath);
        if (input.handle != nullptr && display.handle != nullptr) {
            created = lcms1::cmsCreateTransform(input.handle, TYPE_RGB_16, display.handle, TYPE_RGB_16,
                                                INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOTPRECALC);
        }
    }

    // Built aside and taken over only when everything succeeded: a profile that does not open or gives
    // no transform leaves transform, tables and views as they were. Without any transform yet the
    // reader and the render use identity tables, inverse to each other.
    auto input = std::make_unique<Tables>();
    auto output = std::make_unique<Tables>();
    bool usable = created != nullptr;
    if (usable) {
        const std::array<GAMMATABLE, 3> curves = orv::readInputGamma(created.get());
        // The channels' tables are independent of one another: one member of the team each.
        bool channelUsable[3] = {false, false, false};
        Tables* const in = input.get();
        Tables* const out = output.get();
#pragma omp parallel for schedule(static, 1) default(none) shared(curves, channelUsable, in, out)
        for (int c = 0; c < 3; ++c) {
            const GAMMATABLE reversed = cmsReverseGamma(kReversedEntries, curves[std::size_t(c)]);
            channelUsable[c] = curves[std::size_t(c)].nEntries() >= 1 && reversed.nEntries() >= 2;
            if (channelUsable[c]) {
                sampleCurve(curves[std::size_t(c)], in->channel[c]);
                sampleCurve(reversed, out->channel[c]);
            }
        }
        usable = channelUsable[0] && channelUsable[1] && channelUsable[2] &&
                 orv::lineariseInputGamma(created.get()) == 1;
    }
    if (!usable) {
        if (displayTransform == nullptr) {
            identity(orv::gamma_);
            identity(outputTables);
        }
        return;
    }

    std::copy(&input->channel[0][0], &input->channel[0][0] + 3 * kTableEntries, &orv::gamma_[0][0]);
    std::copy(&output->channel[0][0], &output->channel[0][0] + 3 * kTableEntries, &outputTables[0][0]);
    delete displayTransform;
    displayTransform = created.release();
    navigatorView->transform = displayTransform;
    navigatorView->gammaTables = nullptr;
    previewView->transform = displayTransform;
    previewView->gammaTables = nullptr;
    navigatorView->redraw();
    previewView->redraw();
}

void nimbrel_plugin::updateProfile(std::string path)
{
    const lcms1::Transform* const before = displayTransform;
    updateDisplayTransform(path);
    // A profile that could not be used changed nothing: the document stays as it was read.
    if (before != nullptr && displayTransform == before) {
        return;
    }
    updatePyramids();
    // The full update, in state 1 only.
    tonemap();
}
