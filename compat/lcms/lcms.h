#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <lcms2.h>

#include "cmsHandles.h"

// The Little CMS 1 operations this program uses, over lcms2. Profile opening, queries and plain
// transforms are lcms2's own calls; what lcms2 lacks or computes differently is here:
// - lcms1's 16-bit linear interpolation and numeric curve reversal, with lcms1's integer
//   arithmetic, because lcms2's evaluator and reversal give visibly different tables;
// - tone-curve tables built from 'curv', 'para' and lut tags exactly as lcms1 built them;
// - a transform (lcms1::Transform) whose input or output curves can be replaced by identity
//   ramps. lcms2 transforms are opaque, so the transform keeps in-memory copies of its two
//   profiles and rebuilds its lcms2 transform from the modified copies.
//
// Everything here is reentrant: functions keep no state, and distinct objects may be used on
// distinct threads.

/// lcms1's "no precalculation" flag is lcms2's "no optimisation" (the same bit, 0x0100): the
/// transform runs the profiles' own stages instead of a resampled 16-bit device link.
constexpr cmsUInt32Number cmsFLAGS_NOTPRECALC = cmsFLAGS_NOOPTIMIZE;

/// lcms1's error actions: what the library does with an error it reports.
constexpr int LCMS_ERROR_ABORT = 0;
constexpr int LCMS_ERROR_SHOW = 1;
constexpr int LCMS_ERROR_IGNORE = 2;

/// Sets what happens to lcms2's error reports: LCMS_ERROR_IGNORE drops them; LCMS_ERROR_SHOW and
/// LCMS_ERROR_ABORT print them on standard error (lcms2 never aborts, so neither does this).
/// Process-wide, like lcms1's. @returns the previous action.
int cmsErrorAction(int action);

/// A tone curve as lcms1 keeps it: 16-bit outputs for evenly spaced inputs from 0 to 65535
/// (entry i stands for input i × 65535 / (nEntries() − 1)). A value type: copies are independent,
/// and there is nothing to free.
struct GAMMATABLE {
    std::vector<cmsUInt16Number> GammaTable;

    int nEntries() const { return static_cast<int>(GammaTable.size()); }
};

/// Interpolation parameters of a table of nSamples entries; Domain is the last index.
struct L16PARAMS {
    int nSamples = 0;
    cmsUInt16Number Domain = 0;
};

/// Fills `params` for a table of `nSamples` entries (nSamples ≥ 1; Domain = nSamples − 1).
void cmsCalcL16Params(int nSamples, L16PARAMS* params);

/// Evaluates `table` at the 16-bit input `value` by linear interpolation between its two
/// neighbouring entries, in lcms1's 16.16 fixed-point arithmetic.
///
/// Input 65535 gives the last entry. The product of the entry difference and the fraction is taken
/// modulo 2^32 as a 32-bit int, as lcms1 computed it on the 32-bit platform the program first ran
/// on: a 2-entry table {0, 65535} then maps every input to itself, where 64-bit arithmetic gives
/// one more for inputs from 32768 up. A one-entry table (Domain 0) gives its only entry.
///
/// Preconditions: `table` holds params->Domain + 1 entries.
cmsUInt16Number cmsLinearInterpLUT16(cmsUInt16Number value, const cmsUInt16Number table[],
                                     const L16PARAMS* params);

/// The input at which cmsLinearInterpLUT16(·, table, params) reaches `value`: lcms1's binary
/// search over the forward interpolation, with its handling of runs of 0 at the start and 65535
/// at the end of the table and a final linear solve between the two entries around the result.
/// Meant for increasing tables; other tables give some input, never a fault.
///
/// Preconditions: `table` holds params->Domain + 1 entries, Domain ≥ 1.
cmsUInt16Number cmsReverseLinearInterpLUT16(cmsUInt16Number value, const cmsUInt16Number table[],
                                            const L16PARAMS* params);

/// The numeric reversal of `curve` into a curve of `nResultSamples` entries: entry i is
/// cmsReverseLinearInterpLUT16 of the i-th evenly spaced 16-bit value. Tables copied out of a
/// transform carry no formula, so this is the path lcms1 took for them.
///
/// Preconditions: nResultSamples ≥ 2 and curve.nEntries() ≥ 2; otherwise the result is empty.
GAMMATABLE cmsReverseGamma(int nResultSamples, const GAMMATABLE& curve);

/// The tone curve of the tag `signature` ('rTRC', 'gTRC', 'bTRC', ...) as lcms1 read it: 'curv'
/// with no entry gives {0, 65535}; with one entry (a u8Fixed8 exponent g) 4096 entries of
/// 65535 · (i / 4095)^g, rounded and saturated; with N ≥ 2 entries the N entries as stored
/// (at most 65530). 'para' of function type 0 to 4 gives 4096 entries of its formula.
///
/// @returns the table, or nothing when the tag is missing, of another type, truncated or out of
///          those limits.
std::optional<GAMMATABLE> cmsReadICCGamma(cmsHPROFILE profile, cmsTagSignature signature);

/// The profile's product description as lcms1 reported it: the 'desc' text, unless there is no
/// 'desc' or it starts with "Copyrig"; then the product name made of the device model and
/// manufacturer descriptions ('dmdd', 'dmnd'), or "{no name}" when there are none.
std::string cmsTakeProductDesc(cmsHPROFILE profile);

namespace lcms1 {

/// lcms1's quantisation of sample i of a table of `samples` entries onto 0..65535:
/// floor(i × 65535 / (samples − 1) + 0.5). Preconditions: samples ≥ 2.
cmsUInt16Number quantizeVal(double i, int samples);

/// `curve` resampled to `entries` entries through cmsLinearInterpLUT16 at the evenly spaced
/// inputs quantizeVal(i, entries). @returns an empty table for an empty curve or entries < 2.
GAMMATABLE resampleCurve(const GAMMATABLE& curve, int entries);

/// lcms1's table of `nEntries` entries of the pure power curve x^gamma (cmsBuildGamma):
/// entry i = 65535 · (i / (nEntries − 1))^gamma, rounded, saturated to 0..65535. Gamma 0 gives
/// a table of zeros. At most 65530 entries (larger counts are cut to 65530).
///
/// Preconditions: nEntries ≥ 2; otherwise the result is empty.
GAMMATABLE cmsBuildGamma(int nEntries, double gamma);

/// lcms1's table of `nEntries` entries of a parametric curve (cmsBuildParametricGamma). `type` is
/// 1 to 5 (the ICC function types 0 to 4 plus one), negative for the inverse of type 1; `params`
/// holds the parameters in ICC order (g, a, b, c, d, e, f) as far as the type needs them.
///
/// @returns the table, or an empty one for an unknown type or nEntries < 2.
GAMMATABLE cmsBuildParametricGamma(int nEntries, int type, const double params[]);

/// The signature of the device-to-PCS lut that lcms1 used for `intent`: A2B0, A2B1 or A2B2 by
/// intent (absolute colorimetric uses A2B1), A2B0 when that one is missing.
///
/// @returns the tag, or nothing when the profile has no A2B lut at all.
std::optional<cmsTagSignature> deviceToPcsTag(cmsHPROFILE profile, cmsUInt32Number intent);

/// The signature of the PCS-to-device lut that lcms1 used for `intent`: B2A0, B2A1 or B2A2 by
/// intent (absolute colorimetric uses B2A1), B2A0 when that one is missing.
///
/// @returns the tag, or nothing when the profile has no B2A lut at all.
std::optional<cmsTagSignature> pcsToDeviceTag(cmsHPROFILE profile, cmsUInt32Number intent);

/// The three input tables of the lut tag `signature` as lcms1 kept them: 'mft2' tables verbatim,
/// 'mft1' tables widened from 8 bits (b → b·257), the A curves of 'mAB ' read like tone-curve
/// tags (resampled to 4096 entries when their counts differ).
///
/// @returns the tables, or nothing when the tag is missing, not a 3-input lut, truncated, or an
///          'mAB ' without A curves.
std::optional<std::array<GAMMATABLE, 3>> readLutInputTables(cmsHPROFILE profile, cmsTagSignature signature);

/// Where lcms1 kept a transform's input curves; every place held the same tables.
enum class InputCurvesPlace {
    None,           ///< the transform has no input curves (nothing could be read)
    Device2PCS,     ///< input tables of the input profile's lut
    InMatShaper,    ///< curves of the input matrix-shaper (display profile lut-based)
    SmeltMatShaper, ///< input curves of the joined matrix-shaper (both profiles matrix-shapers)
};

class Transform;

struct TransformDeleter {
    void operator()(Transform* transform) const;
};
/// The owner of a Transform.
using TransformPtr = std::unique_ptr<Transform, TransformDeleter>;

/// A colour transform as lcms1 made it, with access to its input curve tables and the means to
/// replace its input or output curves by identity ramps (so that it takes or gives linear values).
///
/// It holds in-memory copies of both profiles and an lcms2 transform built from them; replacing
/// curves rewrites the tags of the copies and rebuilds the lcms2 transform. The profiles given at
/// creation are not touched and may be closed at once.
///
/// Not thread-safe: lcms2 keeps a one-pixel cache in each transform, so one Transform is used by one
/// thread at a time (the program uses it on the host thread only).
class Transform {
public:
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;
    ~Transform();

    /// The three input tables (red, green, blue), all with the red table's entry count, as lcms1
    /// kept them; identity ramps after lineariseInput(). Empty tables when inputCurvesPlace() is
    /// None.
    const std::array<GAMMATABLE, 3>& inputCurves() const { return curves; }

    /// Where lcms1 would have held the input curves.
    InputCurvesPlace inputCurvesPlace() const { return place; }

    /// Replaces every input table entry i of n by trunc(i × 65535.0 / (n − 1) + 0.5) and makes the
    /// transform take linear values: the input profile's tone curves (its lut's input curves, or
    /// its three TRCs) become identities.
    ///
    /// @returns true, or false when the rebuilt transform could not be made (the transform then
    ///          stays as it was).
    bool lineariseInput();

    /// Makes the transform give linear values: the display profile's tone curves (the last curve
    /// stage of its PCS-to-device lut, or its three TRCs) become identities.
    ///
    /// @returns true, or false when the rebuilt transform could not be made (the transform then
    ///          stays as it was).
    bool lineariseOutput();

    /// Transforms `pixels` pixels from `input` to `output` in the formats given at creation.
    void doTransform(const void* input, void* output, cmsUInt32Number pixels);

private:
    friend TransformPtr cmsCreateTransform(cmsHPROFILE, cmsUInt32Number, cmsHPROFILE, cmsUInt32Number,
                                           cmsUInt32Number, cmsUInt32Number);
    Transform() = default;
    cms::TransformHandle rebuild() const;
    // Puts `replacement` in the place of `profile` and rebuilds; on failure both stay as they were.
    bool replaceProfile(cms::ProfileHandle& profile, cms::ProfileHandle& replacement);

    cms::ProfileHandle inputProfile;
    cms::ProfileHandle outputProfile;
    cmsUInt32Number inputFormat = 0;
    cmsUInt32Number outputFormat = 0;
    cmsUInt32Number intent = 0;
    cmsUInt32Number flags = 0;
    std::optional<cmsTagSignature> inputLut;
    std::array<GAMMATABLE, 3> curves;
    InputCurvesPlace place = InputCurvesPlace::None;
    cms::TransformHandle transform;
};

/// Creates a transform from `input` to `output` as lcms1's cmsCreateTransform did (the arguments are
/// lcms2's: formats such as TYPE_RGB_16, an intent, flags such as cmsFLAGS_NOTPRECALC), and reads
/// the input curve tables from the input profile as lcms1 built them: the input tables of its
/// device-to-PCS lut when it has one, else its three TRCs.
///
/// @returns the transform, or null when lcms2 cannot build it (a profile of another colour space
///          than the formats, a profile without the stages the direction needs) or the input
///          profile's curve tags cannot be read.
TransformPtr cmsCreateTransform(cmsHPROFILE input, cmsUInt32Number inputFormat, cmsHPROFILE output,
                                cmsUInt32Number outputFormat, cmsUInt32Number intent, cmsUInt32Number flags);

/// lcms1's cmsDoTransform on a Transform (found by argument-dependent lookup beside lcms2's).
inline void cmsDoTransform(Transform* transform, const void* input, void* output, cmsUInt32Number pixels)
{
    transform->doTransform(input, output, pixels);
}

} // namespace lcms1
