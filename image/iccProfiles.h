#pragma once

#include <vigra/array_vector.hxx>

#include "cmsHandles.h"

namespace orv {

/// The name that stands for the built-in sRGB profile instead of a file.
constexpr const char* kBuiltInSRGBName = "(i) sRGB G2.2";
/// The name that stands for the built-in wide-gamut profile instead of a file.
constexpr const char* kBuiltInWideGamutName = "(i) Wide Gamut RGB G1.0";
/// The maker's notice line, the text of the built-in profiles' 'cprt' tag.
constexpr const char* kProfileCopyright = "Copyright (c) Nimbrel contributors";

// Built-in profiles and profile serialisation. Every function is reentrant; each handle it returns
// is used on one thread at a time.

/// Little CMS's built-in sRGB profile, with the description ('desc') "sRGB G2.2 D65" and the
/// 'cprt' text kProfileCopyright. @returns the profile, or null when lcms2 cannot make it.
cms::ProfileHandle createSRGBProfile();

/// An RGB profile of D65 (the daylight white of 6500 K) with the primaries (x, y, Y) red
/// (0.7347, 0.2653, 1.0), green (0.1152, 0.8264, 1.0), blue (0.1566, 0.0177, 1.0), three linear
/// tone curves of 16 entries, the description "WideGamut RGB G1.0 D65" and the 'cprt' text
/// kProfileCopyright. @returns the profile, or null when lcms2 cannot make it.
cms::ProfileHandle createWideGamutRGBProfile();

/// An RGB profile of D65 with the primaries red (0.6484, 0.3309, 1.0), green (0.2302, 0.7016, 1.0),
/// blue (0.1559, 0.0661, 1.0), three pure power curves of exponent 2.2 with 1024 entries, and the
/// texts 'dmnd' "(lcms internal)", 'desc' "Adobe RGB", 'dmdd' "rgb built-in".
/// @returns the profile, or null when lcms2 cannot make it.
cms::ProfileHandle createAdobeRGBProfile();

/// The profile called `name` in `folder`: the built-in sRGB profile when `name` is exactly
/// kBuiltInSRGBName and the built-in wide-gamut profile when it is exactly kBuiltInWideGamutName,
/// whatever `folder` is (the file system is not touched then); otherwise the file folder + "/" +
/// name opened for reading. Blanks, quotes and other characters in either are plain path bytes.
///
/// @returns the profile, or null when the file cannot be opened as a profile (missing, unreadable,
///          truncated, not a profile) or `name` is null (`folder` null with a file name too).
cms::ProfileHandle createIccProfile(const char* folder, const char* name);

/// createIccProfile of `path` split at its last "/" into the folder (the text before it) and the
/// name (the text after it): "/x/y/p.icc" opens folder "/x/y", name "p.icc". A path without "/"
/// is a name in the current folder ("."). @returns as createIccProfile; null for a null path.
cms::ProfileHandle createIccProfileFromFile(const char* path);

/// The bytes of the profile called `name` in `folder`: for the two built-in names the
/// serialisation of the built-in profile; otherwise the whole content of the file folder + "/" +
/// name, read as binary (whether or not it is a valid profile).
///
/// @returns the bytes, or an empty array when the built-in profile cannot be serialised or the
///          file cannot be opened or read (or a name or, for a file, the folder is null).
vigra::ArrayVector<unsigned char> createBinaryIccProfile(const char* folder, const char* name);

/// Serialises `profile` (a cmsHPROFILE) into `bytes`: asks lcms2 for the size, resizes `bytes` to
/// exactly that size (new bytes zero) and writes the profile into it.
///
/// @returns true on success; false when the size cannot be obtained or is 0 (then `bytes` is left
///          unchanged), when `profile` is null, or when the serialisation itself fails.
bool saveIccProfileToMem(void* profile, vigra::ArrayVector<unsigned char>& bytes);

} // namespace orv
