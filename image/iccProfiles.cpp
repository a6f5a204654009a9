/*
 * Makes ICC profiles with lcms2, built in memory or opened from disk, and turns them into bytes. A
 * name is compared with the built-in names first and is joined to the folder as a file path when
 * it matches neither; createIccProfileFromFile splits its path and then goes the same way. The
 * built-in makers label their profiles through writeText, and a failed step gives null instead of
 * a partly labelled profile. No state is kept between calls.
 */
#include "image/iccProfiles.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <lcms2.h>

#include "lcms.h"

#include "image/utilities/platformUtilities.h"

namespace orv {

namespace {

// In kelvin; cmsWhitePointFromTemp accepts about 4000 to 25000 and fails outside that range.
constexpr double kDaylightTemperature = 6500.0;

bool writeText(cmsHPROFILE profile, cmsTagSignature tag, const char* text)
{
    // Room for one translation, as one language is set. cmsWriteTag stores its own copy, so the
    // text need not outlive this call.
    const cms::MluHandle mlu(cmsMLUalloc(cmsGetProfileContextID(profile), 1));
    return mlu && cmsMLUsetASCII(mlu.get(), "en", "US", text) && cmsWriteTag(profile, tag, mlu.get());
}

// An RGB profile of D65 with the given primaries and three copies of the tabulated curve `curve`.
cms::ProfileHandle createRGBProfile(const cmsCIExyYTRIPLE& primaries, const GAMMATABLE& curve)
{
    cmsCIExyY white;
    if (!cmsWhitePointFromTemp(&white, kDaylightTemperature) || curve.GammaTable.empty()) {
        return nullptr;
    }
    // lcms2 copies the table here and the curve into the profile below, so neither has to outlive
    // this call.
    const cms::ToneCurveHandle tone(cmsBuildTabulatedToneCurve16(
        nullptr, static_cast<cmsUInt32Number>(curve.nEntries()), curve.GammaTable.data()));
    if (!tone) {
        return nullptr;
    }
    cmsToneCurve* const curves[3] = {tone.get(), tone.get(), tone.get()};
    return cms::ProfileHandle(cmsCreateRGBProfile(&white, &primaries, curves));
}

// Takes the profile over and hands it back when both texts are written. A null `profile` gives
// null, so the makers can pass in a creation result unchecked.
cms::ProfileHandle named(cms::ProfileHandle profile, const char* description)
{
    if (profile && writeText(profile.get(), cmsSigProfileDescriptionTag, description) &&
        writeText(profile.get(), cmsSigCopyrightTag, kProfileCopyright)) {
        return profile;
    }
    return nullptr;
}

// The built-in profile called `name`, or null when `name` is no built-in name.
cms::ProfileHandle builtInProfile(const char* name)
{
    if (std::strcmp(name, kBuiltInSRGBName) == 0) {
        return createSRGBProfile();
    }
    if (std::strcmp(name, kBuiltInWideGamutName) == 0) {
        return createWideGamutRGBProfile();
    }
    return nullptr;
}

// Asked before builtInProfile so that a built-in profile that cannot be made gives null and is not
// looked up as a file. Both functions must list the same names.
bool isBuiltInName(const char* name)
{
    return std::strcmp(name, kBuiltInSRGBName) == 0 || std::strcmp(name, kBuiltInWideGamutName) == 0;
}

} // namespace

cms::ProfileHandle createSRGBProfile()
{
    return named(cms::ProfileHandle(cmsCreate_sRGBProfile()), "sRGB G2.2 D65");
}

cms::ProfileHandle createWideGamutRGBProfile()
{
    const cmsCIExyYTRIPLE primaries = {{0.7347, 0.2653, 1.0}, {0.1152, 0.8264, 1.0}, {0.1566, 0.0177, 1.0}};
    // A straight line needs few entries: 16 of them step by 65535 / 15 = 4369, a whole number, so
    // none is rounded.
    return named(createRGBProfile(primaries, lcms1::cmsBuildGamma(16, 1.0)), "WideGamut RGB G1.0 D65");
}

// Writes its own set of texts and so bypasses named(). builtInProfile has no name for it, so
// createIccProfile cannot select it as a built-in.
cms::ProfileHandle createAdobeRGBProfile()
{
    const cmsCIExyYTRIPLE primaries = {{0.6484, 0.3309, 1.0}, {0.2302, 0.7016, 1.0}, {0.1559, 0.0661, 1.0}};
    const double exponent[1] = {2.2};
    cms::ProfileHandle profile =
        createRGBProfile(primaries, lcms1::cmsBuildParametricGamma(1024, 1, exponent));
    if (profile && writeText(profile.get(), cmsSigDeviceMfgDescTag, "(lcms internal)") &&
        writeText(profile.get(), cmsSigProfileDescriptionTag, "Adobe RGB") &&
        writeText(profile.get(), cmsSigDeviceModelDescTag, "rgb built-in")) {
        return profile;
    }
    return nullptr;
}

cms::ProfileHandle createIccProfile(const char* folder, const char* name)
{
    if (!name) {
        return nullptr;
    }
    if (isBuiltInName(name)) {
        return builtInProfile(name);
    }
    if (!folder) {
        return nullptr;
    }
    std::string path = std::string(folder) + "/" + name;
    makePath(path);
    return cms::ProfileHandle(cmsOpenProfileFromFile(path.c_str(), "r"));
}

cms::ProfileHandle createIccProfileFromFile(const char* path)
{
    if (!path) {
        return nullptr;
    }
    const std::string text(path);
    const std::size_t slash = text.rfind('/');
    if (slash == std::string::npos) {
        return createIccProfile(".", path);
    }
    // A slash at the very start leaves an empty folder, which still works: "/p.icc" splits into ""
    // and "p.icc" and is joined again to "/p.icc".
    const std::string folder = text.substr(0, slash);
    const std::string name = text.substr(slash + 1);
    return createIccProfile(folder.c_str(), name.c_str());
}

vigra::ArrayVector<unsigned char> createBinaryIccProfile(const char* folder, const char* name)
{
    vigra::ArrayVector<unsigned char> bytes;
    if (!name) {
        return bytes;
    }
    if (isBuiltInName(name)) {
        const cms::ProfileHandle profile = builtInProfile(name);
        if (!profile || !saveIccProfileToMem(profile.get(), bytes)) {
            // Serialising can fail after the array has been resized, so it is emptied here to keep
            // such bytes from passing for a profile.
            bytes.clear();
        }
        return bytes;
    }
    if (!folder) {
        return bytes;
    }
    std::string path = std::string(folder) + "/" + name;
    makePath(path);
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return bytes;
    }
    const std::vector<unsigned char> content((std::istreambuf_iterator<char>(file)),
                                             std::istreambuf_iterator<char>());
    if (file.bad()) {
        return bytes;
    }
    bytes.insert(bytes.end(), content.begin(), content.end());
    return bytes;
}

bool saveIccProfileToMem(void* profile, vigra::ArrayVector<unsigned char>& bytes)
{
    if (!profile) {
        return false;
    }
    cmsUInt32Number size = 0;
    if (!cmsSaveProfileToMem(profile, nullptr, &size) || size == 0) {
        return false;
    }
    bytes.resize(size);
    return cmsSaveProfileToMem(profile, bytes.data(), &size) != 0;
}

} // namespace orv
