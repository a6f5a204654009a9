#include <cstddef>
#include <cstdint>
#include <vector>

#include "lcms.h"

namespace lcms1 {

namespace {

// An independent in-memory copy of `profile`, whose tags can be rewritten without touching the
// original or its file.
cms::ProfileHandle copyProfile(cmsHPROFILE profile)
{
    cmsUInt32Number size = 0;
    if (!cmsSaveProfileToMem(profile, nullptr, &size) || size == 0) {
        return nullptr;
    }
    std::vector<std::uint8_t> bytes(size);
    if (!cmsSaveProfileToMem(profile, bytes.data(), &size)) {
        return nullptr;
    }
    // lcms2 copies the block when it opens a profile from memory for reading.
    return cms::ProfileHandle(cmsOpenProfileFromMem(bytes.data(), size));
}

constexpr cmsTagSignature kTrcTags[3] = {cmsSigRedTRCTag, cmsSigGreenTRCTag, cmsSigBlueTRCTag};

bool hasTrcs(cmsHPROFILE profile)
{
    return cmsIsTag(profile, kTrcTags[0]) && cmsIsTag(profile, kTrcTags[1]) && cmsIsTag(profile, kTrcTags[2]);
}

// Rewrites the three TRCs of `profile` as identities.
bool writeIdentityTrcs(cmsHPROFILE profile)
{
    const cms::ToneCurveHandle identity(cmsBuildGamma(cmsGetProfileContextID(profile), 1.0));
    if (!identity) {
        return false;
    }
    for (cmsTagSignature tag : kTrcTags) {
        if (!cmsWriteTag(profile, tag, identity.get())) {
            return false;
        }
    }
    return true;
}

enum class LutEnd { Begin, End };

// Rewrites the lut `tag` of `profile` with identity curves at one end: they replace the curve set
// there, or are put in front of (behind) the first (last) stage when it is no curve set, which
// leaves the lut's result unchanged.
bool writeIdentityLutCurves(cmsHPROFILE profile, cmsTagSignature tag, LutEnd end)
{
    const cmsPipeline* stored = static_cast<const cmsPipeline*>(cmsReadTag(profile, tag));
    if (!stored) {
        return false;
    }
    const cms::PipelineHandle lut(cmsPipelineDup(stored));
    if (!lut) {
        return false;
    }
    const cmsStageLoc location = end == LutEnd::Begin ? cmsAT_BEGIN : cmsAT_END;
    const cmsStage* outer = end == LutEnd::Begin ? cmsPipelineGetPtrToFirstStage(lut.get())
                                                 : cmsPipelineGetPtrToLastStage(lut.get());
    const cmsUInt32Number channels =
        end == LutEnd::Begin ? cmsPipelineInputChannels(lut.get()) : cmsPipelineOutputChannels(lut.get());
    if (outer && cmsStageType(outer) == cmsSigCurveSetElemType) {
        cmsStage* removed = nullptr;
        cmsPipelineUnlinkStage(lut.get(), location, &removed);
        cms::StageHandle discard(removed);
    }
    cms::StageHandle identity(cmsStageAllocToneCurves(cmsGetProfileContextID(profile), channels, nullptr));
    if (!identity || !cmsPipelineInsertStage(lut.get(), location, identity.get())) {
        return false;
    }
    identity.release(); // the pipeline owns it now
    return cmsWriteTag(profile, tag, lut.get()) != 0;
}

// Makes green and blue hold as many entries as red. lcms1 sized all three buffers by the red
// table and copied each channel's own entries into them, overrunning the buffer for a longer
// table and leaving entries unset for a shorter one; resampling keeps each curve's shape.
void matchRedEntryCount(std::array<GAMMATABLE, 3>& tables)
{
    const int entries = tables[0].nEntries();
    for (std::size_t c = 1; c < 3; ++c) {
        if (tables[c].nEntries() == entries) {
            continue;
        }
        GAMMATABLE resampled = resampleCurve(tables[c], entries);
        tables[c] = std::move(resampled);
    }
}

} // namespace

void TransformDeleter::operator()(Transform* transform) const
{
    delete transform;
}

Transform::~Transform() = default;

cms::TransformHandle Transform::rebuild() const
{
    return cms::TransformHandle(::cmsCreateTransform(inputProfile.get(), inputFormat, outputProfile.get(),
                                                     outputFormat, intent, flags));
}

bool Transform::replaceProfile(cms::ProfileHandle& profile, cms::ProfileHandle& replacement)
{
    std::swap(profile, replacement);
    cms::TransformHandle rebuilt = rebuild();
    if (!rebuilt) {
        std::swap(profile, replacement);
        return false;
    }
    transform = std::move(rebuilt);
    return true;
}

bool Transform::lineariseInput()
{
    if (place == InputCurvesPlace::None) {
        return true;
    }
    cms::ProfileHandle linear = copyProfile(inputProfile.get());
    if (!linear) {
        return false;
    }
    const bool written = inputLut ? writeIdentityLutCurves(linear.get(), *inputLut, LutEnd::Begin)
                                  : writeIdentityTrcs(linear.get());
    if (!written) {
        return false;
    }
    if (!replaceProfile(inputProfile, linear)) {
        return false;
    }
    for (GAMMATABLE& table : curves) {
        const int n = table.nEntries();
        for (int i = 0; i < n; ++i) {
            table.GammaTable[std::size_t(i)] = quantizeVal(i, n);
        }
    }
    return true;
}

bool Transform::lineariseOutput()
{
    cms::ProfileHandle linear = copyProfile(outputProfile.get());
    if (!linear) {
        return false;
    }
    const std::optional<cmsTagSignature> outputLut = pcsToDeviceTag(linear.get(), intent);
    bool written = true;
    if (outputLut) {
        written = writeIdentityLutCurves(linear.get(), *outputLut, LutEnd::End);
    } else if (hasTrcs(linear.get())) {
        written = writeIdentityTrcs(linear.get());
    }
    if (!written) {
        return false;
    }
    return replaceProfile(outputProfile, linear);
}

void Transform::doTransform(const void* input, void* output, cmsUInt32Number pixels)
{
    ::cmsDoTransform(transform.get(), input, output, pixels);
}

TransformPtr cmsCreateTransform(cmsHPROFILE input, cmsUInt32Number inputFormat, cmsHPROFILE output,
                                cmsUInt32Number outputFormat, cmsUInt32Number intent, cmsUInt32Number flags)
{
    if (!input || !output) {
        return nullptr;
    }
    TransformPtr result(new Transform);
    result->inputProfile = copyProfile(input);
    result->outputProfile = copyProfile(output);
    if (!result->inputProfile || !result->outputProfile) {
        return nullptr;
    }
    result->inputFormat = inputFormat;
    result->outputFormat = outputFormat;
    result->intent = intent;
    result->flags = flags;

    cmsHPROFILE in = result->inputProfile.get();
    result->inputLut = deviceToPcsTag(in, intent);
    if (result->inputLut) {
        std::optional<std::array<GAMMATABLE, 3>> tables = readLutInputTables(in, *result->inputLut);
        if (!tables) {
            return nullptr;
        }
        result->curves = std::move(*tables);
        result->place = InputCurvesPlace::Device2PCS;
    } else if (hasTrcs(in)) {
        for (std::size_t c = 0; c < 3; ++c) {
            std::optional<GAMMATABLE> table = cmsReadICCGamma(in, kTrcTags[c]);
            if (!table) {
                return nullptr;
            }
            result->curves[c] = std::move(*table);
        }
        matchRedEntryCount(result->curves);
        // lcms1 joined two matrix-shapers into one unless the display profile is lut-based or the
        // conversion needs the PCS (absolute intent, black-point compensation, other colour spaces).
        const bool joined =
            !pcsToDeviceTag(result->outputProfile.get(), intent) && cmsGetColorSpace(in) == cmsSigRgbData &&
            cmsGetColorSpace(result->outputProfile.get()) == cmsSigRgbData &&
            intent != INTENT_ABSOLUTE_COLORIMETRIC && !(flags & cmsFLAGS_BLACKPOINTCOMPENSATION);
        result->place = joined ? InputCurvesPlace::SmeltMatShaper : InputCurvesPlace::InMatShaper;
    }

    result->transform = result->rebuild();
    if (!result->transform) {
        return nullptr;
    }
    return result;
}

} // namespace lcms1
