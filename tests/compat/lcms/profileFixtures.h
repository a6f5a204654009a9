#pragma once

#include <stdlib.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <lcms2.h>

#include "cmsHandles.h"

// Fixtures for the colour-profile tests: real profiles that Debian installs (icc-profiles-free,
// colord-data), small profiles built in memory, temporary folders and environment settings.
namespace fixtures {

constexpr const char* kColordSRGB = "/usr/share/color/icc/colord/sRGB.icc";          // para type 3, v4
constexpr const char* kFreeSRGB = "/usr/share/color/icc/sRGB.icc";                   // curv of 1024 entries
constexpr const char* kColordAdobe = "/usr/share/color/icc/colord/AdobeRGB1998.icc"; // para, gamma 2.2
constexpr const char* kCineon = "/usr/share/color/icc/CineonLog_M.icc"; // curv 256 with flat runs
constexpr const char* kGray = "/usr/share/color/icc/Gray.icc";          // grey colour space

using Bytes = std::vector<std::uint8_t>;

/// A fresh folder under the system's temporary folder, removed with everything in it.
class TempFolder {
public:
    TempFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "nimbrel-profiles-XXXXXX").string();
        folder = mkdtemp(pattern.data()) ? pattern : std::string();
    }
    ~TempFolder()
    {
        std::error_code error;
        std::filesystem::remove_all(folder, error);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return folder; }
    std::string operator/(const std::string& name) const { return folder + "/" + name; }

private:
    std::string folder;
};

/// Sets (or, for null, unsets) an environment variable for the life of the object.
class ScopedEnv {
public:
    ScopedEnv(const char* variable, const char* value) : name(variable)
    {
        if (const char* old = getenv(variable)) {
            previous = std::string(old);
        }
        if (value) {
            setenv(variable, value, 1);
        } else {
            unsetenv(variable);
        }
    }
    ~ScopedEnv()
    {
        if (previous) {
            setenv(name.c_str(), previous->c_str(), 1);
        } else {
            unsetenv(name.c_str());
        }
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name;
    std::optional<std::string> previous;
};

inline Bytes readBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

inline void writeBytes(const std::string& path, const Bytes& bytes)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

inline Bytes profileBytes(cmsHPROFILE profile)
{
    cmsUInt32Number size = 0;
    cmsSaveProfileToMem(profile, nullptr, &size);
    Bytes bytes(size);
    cmsSaveProfileToMem(profile, bytes.data(), &size);
    return bytes;
}

inline cms::ProfileHandle openBytes(const Bytes& bytes)
{
    return cms::ProfileHandle(cmsOpenProfileFromMem(bytes.data(), cmsUInt32Number(bytes.size())));
}

inline cms::ProfileHandle openFile(const std::string& path)
{
    return cms::ProfileHandle(cmsOpenProfileFromFile(path.c_str(), "r"));
}

inline void put16(Bytes& bytes, unsigned value)
{
    bytes.push_back(std::uint8_t(value >> 8));
    bytes.push_back(std::uint8_t(value));
}

inline void put32(Bytes& bytes, std::uint32_t value)
{
    put16(bytes, value >> 16);
    put16(bytes, value & 0xffff);
}

/// A 'curv' tag holding `entries` (none: linear; one: a u8Fixed8 exponent).
inline Bytes curvTag(const std::vector<std::uint16_t>& entries)
{
    Bytes bytes;
    put32(bytes, 0x63757276);
    put32(bytes, 0);
    put32(bytes, std::uint32_t(entries.size()));
    for (std::uint16_t e : entries) {
        put16(bytes, e);
    }
    return bytes;
}

/// A 'para' tag of ICC function type `type` with the parameters in s15Fixed16.
inline Bytes paraTag(unsigned type, std::initializer_list<double> params)
{
    Bytes bytes;
    put32(bytes, 0x70617261);
    put32(bytes, 0);
    put16(bytes, type);
    put16(bytes, 0);
    for (double p : params) {
        put32(bytes, std::uint32_t(std::int32_t(p * 65536.0 + (p < 0 ? -0.5 : 0.5))));
    }
    return bytes;
}

/// An sRGB-primaries RGB profile whose three TRC tags hold the given raw tag bytes, reopened from
/// its serialisation so that it behaves like a profile read from a file.
inline cms::ProfileHandle profileWithTrcs(const Bytes& red, const Bytes& green, const Bytes& blue)
{
    // A profile of its own tags: lcms2's sRGB links green and blue to red, and rewriting linked
    // tags frees one curve twice.
    const cms::ProfileHandle srgb(cmsCreate_sRGBProfile());
    cms::ProfileHandle base(cmsCreateProfilePlaceholder(nullptr));
    cmsSetProfileVersion(base.get(), 4.3);
    cmsSetDeviceClass(base.get(), cmsSigDisplayClass);
    cmsSetColorSpace(base.get(), cmsSigRgbData);
    cmsSetPCS(base.get(), cmsSigXYZData);
    for (cmsTagSignature tag : {cmsSigMediaWhitePointTag, cmsSigRedColorantTag, cmsSigGreenColorantTag,
                                cmsSigBlueColorantTag, cmsSigChromaticAdaptationTag}) {
        cmsWriteTag(base.get(), tag, cmsReadTag(srgb.get(), tag));
    }
    const cmsTagSignature tags[3] = {cmsSigRedTRCTag, cmsSigGreenTRCTag, cmsSigBlueTRCTag};
    const Bytes* raw[3] = {&red, &green, &blue};
    for (int c = 0; c < 3; ++c) {
        cmsWriteRawTag(base.get(), tags[c], raw[c]->data(), cmsUInt32Number(raw[c]->size()));
    }
    return openBytes(profileBytes(base.get()));
}

// Samples the CLUT of a lut profile: linear RGB (sRGB primaries) to PCS XYZ.
inline cmsInt32Number sampleLinearRgbToXyz(const cmsUInt16Number in[], cmsUInt16Number out[], void* cargo)
{
    cmsDoTransform(cargo, in, out, 1);
    return TRUE;
}

/// A v2.1 RGB profile whose A2B0 is a 'mft2' lut: input tables of `entries` entries of the power
/// curve x^1.8 (the "encoding" under test), a 17-point CLUT from linear RGB to XYZ, linear output
/// tables. No Debian RGB profile has such a lut, so the tests make one.
inline cms::ProfileHandle lutProfile(unsigned entries = 256)
{
    cmsCIExyY white;
    cmsWhitePointFromTemp(&white, 6504.0);
    const cmsCIExyYTRIPLE primaries = {{0.64, 0.33, 1.0}, {0.30, 0.60, 1.0}, {0.15, 0.06, 1.0}};
    cms::ToneCurveHandle linear(cmsBuildGamma(nullptr, 1.0));
    cmsToneCurve* const linearCurves[3] = {linear.get(), linear.get(), linear.get()};
    cms::ProfileHandle linearRgb(cmsCreateRGBProfile(&white, &primaries, linearCurves));
    cms::ProfileHandle xyz(cmsCreateXYZProfile());
    cms::TransformHandle toXyz(cmsCreateTransform(linearRgb.get(), TYPE_RGB_16, xyz.get(), TYPE_XYZ_16,
                                                  INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOOPTIMIZE));

    std::vector<cmsUInt16Number> encoding(entries);
    for (unsigned i = 0; i < entries; ++i) {
        encoding[i] = cmsUInt16Number(std::floor(65535.0 * std::pow(double(i) / (entries - 1), 1.8) + 0.5));
    }
    cms::ToneCurveHandle input(cmsBuildTabulatedToneCurve16(nullptr, entries, encoding.data()));
    cmsToneCurve* const inputCurves[3] = {input.get(), input.get(), input.get()};

    cms::PipelineHandle lut(cmsPipelineAlloc(nullptr, 3, 3));
    cmsStage* clut = cmsStageAllocCLut16bit(nullptr, 17, 3, 3, nullptr);
    cmsStageSampleCLut16bit(clut, sampleLinearRgbToXyz, toXyz.get(), 0);
    cmsPipelineInsertStage(lut.get(), cmsAT_END, cmsStageAllocToneCurves(nullptr, 3, inputCurves));
    cmsPipelineInsertStage(lut.get(), cmsAT_END, clut);
    cmsPipelineInsertStage(lut.get(), cmsAT_END, cmsStageAllocToneCurves(nullptr, 3, nullptr));

    cms::ProfileHandle profile(cmsCreateProfilePlaceholder(nullptr));
    cmsSetProfileVersion(profile.get(), 2.1);
    cmsSetDeviceClass(profile.get(), cmsSigInputClass);
    cmsSetColorSpace(profile.get(), cmsSigRgbData);
    cmsSetPCS(profile.get(), cmsSigXYZData);
    cmsWriteTag(profile.get(), cmsSigMediaWhitePointTag, cmsD50_XYZ());
    cmsWriteTag(profile.get(), cmsSigAToB0Tag, lut.get());
    return openBytes(profileBytes(profile.get()));
}

} // namespace fixtures
