#include "image/iccProfiles.h"

#include <cmath>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "lcms.h"

#include "tests/compat/lcms/profileFixtures.h"

namespace {

using fixtures::Bytes;

std::string description(cmsHPROFILE profile)
{
    char text[256] = {};
    cmsGetProfileInfoASCII(profile, cmsInfoDescription, "en", "US", text, sizeof text);
    return text;
}

std::string copyright(cmsHPROFILE profile)
{
    char text[256] = {};
    cmsGetProfileInfoASCII(profile, cmsInfoCopyright, "en", "US", text, sizeof text);
    return text;
}

// The built-in names stand for profiles made in memory. The folder holds a grey profile under the
// sRGB name, so opening the file instead would give a grey profile with another description.
TEST(CreateIccProfileTest, BuiltInNamesNeverTouchTheFileSystem)
{
    fixtures::TempFolder folder;
    fixtures::writeBytes(folder / orv::kBuiltInSRGBName, fixtures::readBytes(fixtures::kGray));
    fixtures::writeBytes(folder / orv::kBuiltInWideGamutName, Bytes{'x'});
    for (const char* where : {folder.path().c_str(), "/nonexistent/folder", ""}) {
        SCOPED_TRACE(where);
        const cms::ProfileHandle srgb = orv::createIccProfile(where, orv::kBuiltInSRGBName);
        ASSERT_TRUE(srgb);
        EXPECT_EQ(cmsGetColorSpace(srgb.get()), cmsSigRgbData);
        EXPECT_EQ(description(srgb.get()), "sRGB G2.2 D65");
        EXPECT_EQ(copyright(srgb.get()), orv::kProfileCopyright);
        const cms::ProfileHandle wide = orv::createIccProfile(where, orv::kBuiltInWideGamutName);
        ASSERT_TRUE(wide);
        EXPECT_EQ(description(wide.get()), "WideGamut RGB G1.0 D65");
    }
    EXPECT_TRUE(orv::createIccProfile(nullptr, orv::kBuiltInSRGBName));
    // Only the exact names are built in.
    EXPECT_FALSE(orv::createIccProfile(folder.path().c_str(), "(i) srgb g2.2"));
}

// The built-in profiles as described: primaries, curves and texts.
TEST(CreateIccProfileTest, BuiltInProfilesHaveTheirProperties)
{
    const cms::ProfileHandle wide = orv::createWideGamutRGBProfile();
    ASSERT_TRUE(wide);
    const std::optional<GAMMATABLE> linear = cmsReadICCGamma(wide.get(), cmsSigGreenTRCTag);
    ASSERT_TRUE(linear);
    ASSERT_EQ(linear->nEntries(), 16);
    EXPECT_EQ(linear->GammaTable[1], 4369); // 65535 / 15
    EXPECT_EQ(copyright(wide.get()), orv::kProfileCopyright);
    const cmsCIEXYZ* red = static_cast<const cmsCIEXYZ*>(cmsReadTag(wide.get(), cmsSigRedColorantTag));
    ASSERT_TRUE(red);
    cmsCIExyY redxyY;
    cmsXYZ2xyY(&redxyY, red);
    // Colorants are stored adapted to D50, so only the red primary's dominance is checked here.
    EXPECT_GT(redxyY.x, 0.6);

    const cms::ProfileHandle adobe = orv::createAdobeRGBProfile();
    ASSERT_TRUE(adobe);
    EXPECT_EQ(description(adobe.get()), "Adobe RGB");
    char text[64] = {};
    cmsGetProfileInfoASCII(adobe.get(), cmsInfoManufacturer, "en", "US", text, sizeof text);
    EXPECT_STREQ(text, "(lcms internal)");
    cmsGetProfileInfoASCII(adobe.get(), cmsInfoModel, "en", "US", text, sizeof text);
    EXPECT_STREQ(text, "rgb built-in");
    const std::optional<GAMMATABLE> power = cmsReadICCGamma(adobe.get(), cmsSigBlueTRCTag);
    ASSERT_TRUE(power);
    ASSERT_EQ(power->nEntries(), 1024);
    EXPECT_EQ(power->GammaTable[512], int(std::floor(65535.0 * std::pow(512 / 1023.0, 2.2) + 0.5)));
}

// Files are opened at folder + "/" + name, the path split at its last "/"; blanks and quotes are
// plain path bytes. Missing, truncated and non-profile files give no profile, without a crash.
TEST(CreateIccProfileTest, OpensFilesAndRejectsBrokenOnes)
{
    fixtures::TempFolder folder;
    const std::string odd = folder / "x y/it's \"odd\" $(true);.icc";
    fixtures::writeBytes(odd, fixtures::readBytes(fixtures::kColordAdobe));
    const Bytes srgb = fixtures::readBytes(fixtures::kColordSRGB);
    fixtures::writeBytes(folder / "truncated.icc", Bytes(srgb.begin(), srgb.begin() + 200));
    fixtures::writeBytes(folder / "empty.icc", Bytes());
    fixtures::writeBytes(folder / "text.icc", Bytes{'h', 'e', 'l', 'l', 'o'});

    const cms::ProfileHandle split = orv::createIccProfileFromFile(odd.c_str());
    ASSERT_TRUE(split);
    EXPECT_EQ(description(split.get()), "Compatible with Adobe RGB (1998)");
    const cms::ProfileHandle joined =
        orv::createIccProfile((folder / "x y").c_str(), "it's \"odd\" $(true);.icc");
    EXPECT_TRUE(joined);

    for (const char* name : {"truncated.icc", "empty.icc", "text.icc", "missing.icc", "x y"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(orv::createIccProfile(folder.path().c_str(), name));
        EXPECT_FALSE(orv::createIccProfileFromFile((folder / name).c_str()));
    }
    EXPECT_FALSE(orv::createIccProfileFromFile(nullptr));
    EXPECT_FALSE(orv::createIccProfile(folder.path().c_str(), nullptr));
}

// The bytes of a file are returned as they are; a built-in profile's serialisation opens again as
// that profile; what cannot be read gives an empty array.
TEST(CreateBinaryIccProfileTest, ReturnsFileOrBuiltInBytes)
{
    fixtures::TempFolder folder;
    const Bytes adobe = fixtures::readBytes(fixtures::kColordAdobe);
    fixtures::writeBytes(folder / "a b.icc", adobe);

    const vigra::ArrayVector<unsigned char> file =
        orv::createBinaryIccProfile(folder.path().c_str(), "a b.icc");
    EXPECT_EQ(Bytes(file.begin(), file.end()), adobe);

    const vigra::ArrayVector<unsigned char> builtIn =
        orv::createBinaryIccProfile("/nowhere", orv::kBuiltInSRGBName);
    ASSERT_FALSE(builtIn.empty());
    const cms::ProfileHandle reopened = fixtures::openBytes(Bytes(builtIn.begin(), builtIn.end()));
    ASSERT_TRUE(reopened);
    EXPECT_EQ(description(reopened.get()), "sRGB G2.2 D65");

    EXPECT_TRUE(orv::createBinaryIccProfile(folder.path().c_str(), "missing.icc").empty());
    EXPECT_TRUE(orv::createBinaryIccProfile(folder.path().c_str(), nullptr).empty());
}

// Serialisation sizes the array exactly; failure leaves it alone.
TEST(SaveIccProfileToMemTest, SerialisesExactly)
{
    vigra::ArrayVector<unsigned char> bytes(3, 7);
    EXPECT_FALSE(orv::saveIccProfileToMem(nullptr, bytes));
    EXPECT_EQ(bytes.size(), 3u);

    const cms::ProfileHandle wide = orv::createWideGamutRGBProfile();
    ASSERT_TRUE(orv::saveIccProfileToMem(wide.get(), bytes));
    cmsUInt32Number size = 0;
    cmsSaveProfileToMem(wide.get(), nullptr, &size);
    EXPECT_EQ(bytes.size(), size);
    const cms::ProfileHandle reopened = fixtures::openBytes(Bytes(bytes.begin(), bytes.end()));
    ASSERT_TRUE(reopened);
    EXPECT_EQ(description(reopened.get()), "WideGamut RGB G1.0 D65");
}

} // namespace
