#pragma once

#include <memory>

#include <lcms2.h>

/// Owners of lcms2 handles. lcms2 reports every failure as a null handle, so each creating call is
/// checked and its result held in one of these; the handle is released exactly once, on every path.
///
/// Each owner is used on one thread at a time, like the handle it holds.
namespace cms {

struct ProfileCloser {
    void operator()(void* profile) const { cmsCloseProfile(profile); }
};
/// An open profile (cmsHPROFILE), closed by cmsCloseProfile.
using ProfileHandle = std::unique_ptr<void, ProfileCloser>;

struct TransformDeleter {
    void operator()(void* transform) const { cmsDeleteTransform(transform); }
};
/// An lcms2 transform (cmsHTRANSFORM), deleted by cmsDeleteTransform.
using TransformHandle = std::unique_ptr<void, TransformDeleter>;

struct ToneCurveDeleter {
    void operator()(cmsToneCurve* curve) const { cmsFreeToneCurve(curve); }
};
/// An lcms2 tone curve, freed by cmsFreeToneCurve.
using ToneCurveHandle = std::unique_ptr<cmsToneCurve, ToneCurveDeleter>;

struct PipelineDeleter {
    void operator()(cmsPipeline* pipeline) const { cmsPipelineFree(pipeline); }
};
/// An lcms2 pipeline, freed by cmsPipelineFree.
using PipelineHandle = std::unique_ptr<cmsPipeline, PipelineDeleter>;

struct StageDeleter {
    void operator()(cmsStage* stage) const { cmsStageFree(stage); }
};
/// An lcms2 pipeline stage that belongs to no pipeline yet, freed by cmsStageFree.
using StageHandle = std::unique_ptr<cmsStage, StageDeleter>;

struct MluDeleter {
    void operator()(cmsMLU* mlu) const { cmsMLUfree(mlu); }
};
/// An lcms2 multi-localised text, freed by cmsMLUfree.
using MluHandle = std::unique_ptr<cmsMLU, MluDeleter>;

} // namespace cms
