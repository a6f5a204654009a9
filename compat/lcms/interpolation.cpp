#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "lcms.h"

namespace {

// lcms1 computed in 32-bit int; where its products leave that range they wrapped modulo 2^32 on
// the platform the program ran on. Signed overflow is undefined in C++, so the wrap is explicit.
std::int32_t wrap32(std::int64_t value)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

// 16.16 fixed point of a / 65535: a + (a + 0x7fff) / 0xffff, in wrapping 32-bit int arithmetic.
std::int32_t toFixedDomain32(std::int32_t a)
{
    const std::int32_t rounded = wrap32(std::int64_t(a) + 0x7fff);
    return wrap32(std::int64_t(a) + rounded / 0xffff);
}

// The same without wrap, for the cell position: lcms1's Domain × value stays below 2^31 for every
// table of at most 32769 entries, and larger tables would have indexed outside the table.
std::int64_t toFixedDomain64(std::int64_t a)
{
    return a + (a + 0x7fff) / 0xffff;
}

} // namespace

void cmsCalcL16Params(int nSamples, L16PARAMS* params)
{
    params->nSamples = nSamples;
    params->Domain = static_cast<cmsUInt16Number>(nSamples - 1);
}

cmsUInt16Number cmsLinearInterpLUT16(cmsUInt16Number value, const cmsUInt16Number table[],
                                     const L16PARAMS* params)
{
    const int domain = params->Domain;
    if (value == 0xffff) {
        return table[domain];
    }
    if (domain == 0) {
        return table[0];
    }
    const std::int64_t position = toFixedDomain64(std::int64_t(domain) * value);
    const int cell = static_cast<int>(position >> 16);
    const int rest = static_cast<int>(position & 0xffff);

    const int y0 = table[cell];
    const int y1 = table[cell + 1];
    const int difference = y1 - y0;
    std::int32_t step;
    if (difference >= 0) {
        step = toFixedDomain32(wrap32(std::int64_t(difference) * rest));
        step = wrap32(std::int64_t(step) + 0x8000);
    } else {
        step = toFixedDomain32(wrap32(std::int64_t(-difference) * rest));
        step = wrap32(std::int64_t(step) - 0x8000);
        step = wrap32(-std::int64_t(step));
    }
    // The integer part of a signed 16.16 value: an arithmetic shift, rounding towards minus infinity.
    const int y = y0 + (step >> 16);
    return static_cast<cmsUInt16Number>(y);
}

cmsUInt16Number cmsReverseLinearInterpLUT16(cmsUInt16Number value, const cmsUInt16Number table[],
                                            const L16PARAMS* params)
{
    const int domain = params->Domain;

    // Runs of 0 at the start and of 65535 at the end make the forward curve flat there; the search
    // is then kept to the inputs between the two runs.
    int zeros = 0;
    while (table[zeros] == 0 && zeros < domain) {
        ++zeros;
    }
    if (zeros == 0 && value == 0) {
        return 0;
    }
    int poles = 0;
    while (table[domain - poles] == 0xffff && poles < domain) {
        ++poles;
    }

    // The search runs over x, the candidate input plus one.
    int low = 1;
    int high = 0x10000;
    if (zeros > 1 || poles > 1) {
        if (value == 0) {
            return 0;
        }
        const int firstRising = ((zeros - 1) * 0xffff) / domain;
        const int lastRising = ((domain - poles) * 0xffff) / domain;
        low = firstRising - 1;
        high = lastRising + 1;
    }

    int x = 0;
    while (high > low) {
        x = (low + high) / 2;
        const int result = cmsLinearInterpLUT16(static_cast<cmsUInt16Number>(x - 1), table, params);
        if (result == value) {
            return static_cast<cmsUInt16Number>(x - 1);
        }
        if (result > value) {
            high = x - 1;
        } else {
            low = x + 1;
        }
    }

    // The search window may start below input 0 (no zeros but poles): the value then lies below
    // everything the curve reaches there, and input 0 is the answer (lcms1 read before the table).
    if (x < 1) {
        return 0;
    }

    // No exact hit: solve the straight line through the two entries around the last candidate.
    const double cellPosition = domain * (static_cast<double>(x - 1) / 65535.0);
    const int cell0 = static_cast<int>(std::floor(cellPosition));
    const int cell1 = static_cast<int>(std::ceil(cellPosition));
    if (cell0 == cell1) {
        return static_cast<cmsUInt16Number>(x);
    }
    const double y0 = table[cell0];
    const double x0 = (65535.0 * cell0) / domain;
    const double y1 = table[cell1];
    const double x1 = (65535.0 * cell1) / domain;
    const double slope = (y1 - y0) / (x1 - x0);
    const double offset = y0 - slope * x0;
    if (std::fabs(slope) < 0.01) {
        return static_cast<cmsUInt16Number>(x);
    }
    const double input = (value - offset) / slope;
    if (input < 0.0) {
        return 0;
    }
    if (input >= 65535.0) {
        return 0xffff;
    }
    return static_cast<cmsUInt16Number>(std::floor(input + 0.5));
}

GAMMATABLE cmsReverseGamma(int nResultSamples, const GAMMATABLE& curve)
{
    GAMMATABLE reversed;
    if (nResultSamples < 2 || curve.nEntries() < 2) {
        return reversed;
    }
    L16PARAMS params;
    cmsCalcL16Params(curve.nEntries(), &params);
    reversed.GammaTable.resize(static_cast<std::size_t>(nResultSamples));
    for (int i = 0; i < nResultSamples; ++i) {
        const cmsUInt16Number target = lcms1::quantizeVal(i, nResultSamples);
        reversed.GammaTable[std::size_t(i)] =
            cmsReverseLinearInterpLUT16(target, curve.GammaTable.data(), &params);
    }
    return reversed;
}

namespace lcms1 {

namespace {

// lcms1 allocated no table of more entries.
constexpr int kMaxEntries = 65530;

// Rounds a curve value on the 0..1 scale to 16 bits, saturating; NaN (a formula outside its
// domain) gives 0.
cmsUInt16Number saturateWord(double value)
{
    const double scaled = value * 65535.0 + 0.5;
    if (!(scaled > 0.0)) {
        return 0;
    }
    if (scaled >= 65535.0) {
        return 0xffff;
    }
    return static_cast<cmsUInt16Number>(std::floor(scaled));
}

} // namespace

cmsUInt16Number quantizeVal(double i, int samples)
{
    const double x = (i * 65535.0) / static_cast<double>(samples - 1);
    return static_cast<cmsUInt16Number>(std::floor(x + 0.5));
}

GAMMATABLE cmsBuildGamma(int nEntries, double gamma)
{
    GAMMATABLE curve;
    if (nEntries < 2) {
        return curve;
    }
    if (nEntries > kMaxEntries) {
        nEntries = kMaxEntries;
    }
    curve.GammaTable.assign(static_cast<std::size_t>(nEntries), 0);
    if (gamma == 0.0) {
        return curve;
    }
    for (int i = 0; i < nEntries; ++i) {
        const double r = static_cast<double>(i) / (nEntries - 1);
        curve.GammaTable[std::size_t(i)] = saturateWord(std::pow(r, gamma));
    }
    return curve;
}

GAMMATABLE cmsBuildParametricGamma(int nEntries, int type, const double params[])
{
    GAMMATABLE curve;
    if (nEntries < 2 || nEntries > kMaxEntries || type == 0 || std::abs(type) > 5 || type < -1) {
        return curve;
    }
    curve.GammaTable.resize(static_cast<std::size_t>(nEntries));
    for (int i = 0; i < nEntries; ++i) {
        const double r = static_cast<double>(i) / (nEntries - 1);
        double value = 0.0;
        switch (type) {
        case 1: // Y = X^g
            value = std::pow(r, params[0]);
            break;
        case -1: // the inverse of type 1
            value = std::pow(r, 1.0 / params[0]);
            break;
        case 2: // Y = (aX + b)^g for X ≥ −b/a, else 0
            if (r >= -params[2] / params[1]) {
                const double e = params[1] * r + params[2];
                value = e > 0.0 ? std::pow(e, params[0]) : 0.0;
            }
            break;
        case 3: // Y = (aX + b)^g + c for X ≥ −b/a, else c
            if (r >= -params[2] / params[1]) {
                const double e = params[1] * r + params[2];
                value = std::pow(e, params[0]) + params[3];
            } else {
                value = params[3];
            }
            break;
        case 4: // Y = (aX + b)^g for X ≥ d, else cX
            if (r >= params[4]) {
                const double e = params[1] * r + params[2];
                value = e > 0.0 ? std::pow(e, params[0]) : 0.0;
            } else {
                value = r * params[3];
            }
            break;
        case 5: // Y = (aX + b)^g + e for X ≥ d, else cX + f
            if (r >= params[4]) {
                const double e = params[1] * r + params[2];
                value = std::pow(e, params[0]) + params[5];
            } else {
                value = r * params[3] + params[6];
            }
            break;
        }
        curve.GammaTable[std::size_t(i)] = saturateWord(value);
    }
    return curve;
}

} // namespace lcms1
