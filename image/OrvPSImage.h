#pragma once

#include <string>
#include <vector>

#include <sigc++/sigc++.h>
#include <vigra/basicimage.hxx>
#include <vigra/diff2d.hxx>
#include <vigra/rgbvalue.hxx>

#include "json_spirit_value.h"

#include "image/BorderCondition.h"
#include "image/PyramidPreviewImage.h"
#include "image/gamma.h"

/// The host document inside one run of the plug-in: its log2-luminance pyramid with the luminance
/// statistics, and the document options (input profile, "360 Panorama", "Zenith", "Nadir") with their
/// change signals.
///
/// The document pyramid covers the whole document on every level, coarsest level first; each level
/// stores its whole area plus up to 10 overhang columns on each side, filled by edge replication or, for
/// a 360-degree panorama, by wrap-around. Views (navigator, preview, render tiles) get windowed copies of
/// it (`buildPreviewPyramid`, `populatePreviewPyramid`) and read their colour windows from the host
/// (`readImageData`).
///
/// Thread contract: construction, the setters, `defaults`, `readParams`, `calculatePyramidLevels`,
/// `createPyramid` and `populateLogLuminancePyramid` run on the host's thread only, never while a render
/// runs. The const members (`border`, `buildPreviewPyramid`, `populatePreviewPyramid`, `readImageData`,
/// `saveParams` and the getters) may be called from worker threads at once while none of the former
/// runs; `readImageData` serialises its host transfers in the named critical section `ps`.
class OrvPSImage {
public:
    /// Smallest linear channel value of the document strictly between FLT_MIN and FLT_MAX (0 to 65535
    /// for 8- and 16-bit documents, the document's own values for 32-bit ones). Undefined until the
    /// document has been read.
    double minLuminance = 0.0;
    /// Largest linear channel value of the document strictly between FLT_MIN and FLT_MAX.
    double maxLuminance = 0.0;
    /// Geometric-mean luminance: 2 to the mean log2 luminance of the finest level.
    double meanLuminance = 0.0;
    /// The document pyramid, index 0 the coarsest level, the last the document's full resolution.
    /// Level samples are log2 luminance (EV).
    std::vector<orv::PyramidPreviewImage<float>> pyramid;

private:
    char panoramaFlag = 0;
    char zenithFlag = 0;
    char nadirFlag = 0;
    std::string profilePath;

public:
    /// Emitted with the new input profile path.
    sigc::signal<void, std::string> sig_profile;
    /// Emitted with the new "360 Panorama" option.
    sigc::signal<void, char> sig_panorama;
    /// Emitted with the new "Zenith" option.
    sigc::signal<void, char> sig_zenith;
    /// Emitted with the new "Nadir" option.
    sigc::signal<void, char> sig_nadir;

    /// Empty pyramid, empty profile path, then `defaults()` (whose signals reach no listener yet).
    OrvPSImage();
    OrvPSImage(const OrvPSImage&) = delete;
    OrvPSImage& operator=(const OrvPSImage&) = delete;

    /// Panorama off (rebuilding the pyramid), zenith off, nadir off, then the display profile as input
    /// profile; each step emits its signal, in that order.
    void defaults();

    /// Pole condition of the options: 0 while the panorama option is off; otherwise bit 0 for the
    /// zenith option and bit 1 for the nadir option.
    orv::BorderCondition border() const;

    /// Stores the input profile path and emits `sig_profile` with it.
    void profile(std::string path);
    const std::string& profile() const { return profilePath; }

    /// Stores the "360 Panorama" option (nonzero: on), rebuilds the pyramid from its finest level
    /// (`createPyramid`), then emits `sig_panorama`.
    void panorama(char on);
    char panorama() const { return panoramaFlag; }

    /// Stores the "Zenith" option and emits `sig_zenith`. Nothing is rebuilt: the pole condition is
    /// taken when a windowed pyramid is built.
    void zenith(char on);
    char zenith() const { return zenithFlag; }

    /// Stores the "Nadir" option and emits `sig_nadir`; like `zenith`.
    void nadir(char on);
    char nadir() const { return nadirFlag; }

    /// Replaces the pyramid by zero-filled levels for a document of `size` (width, height; the filter
    /// rectangle's): the full size last, each level before it the next one halved with rounding up,
    /// down to the first whose shorter side is 4 or less. Each level of w × h has a margin of
    /// bx = min(w, 10) columns and by = min(h, 10) rows, an overhang of bx columns on each side, and
    /// the current `border()`.
    void calculatePyramidLevels(const vigra::Size2D& size);

    /// From the finest level's samples, finest to coarsest: each level's statistics (`meanGradient`,
    /// `zenithMean`, `nadirMean`; a level with fewer than three rows or columns has no interior and gets
    /// `meanGradient` 0), its overhang columns (edge replication, or 360-degree wrap-around while the
    /// panorama option is on), then the next coarser level resampled from it. Nothing on an empty
    /// pyramid.
    void createPyramid();

    /// Replaces `out` by one windowed level per pyramid level for a view, coarsest first, with zero
    /// samples. Every level gets the view grid (`size` virtual samples over the whole image, window at
    /// `offset` of `extent` samples), its document level's size, margin, half-width and statistics, the
    /// document level's overhang columns only for a panorama, and the current `border()`.
    /// Reads only the pyramid and the options; writes only `out`.
    void buildPreviewPyramid(std::vector<orv::PyramidPreviewImage<float>>& out, const vigra::Size2D& size,
                             const vigra::Diff2D& offset, const vigra::Size2D& extent) const;

    /// Fills every stored sample of a pyramid built by `buildPreviewPyramid` on this document image from
    /// the document pyramid level of the same index. Nothing when `out` is empty.
    /// Throws OrvException when `out` has another number of levels than the pyramid, or a level stores a
    /// position outside its document level. Writes only `out`.
    void populatePreviewPyramid(std::vector<orv::PyramidPreviewImage<float>>& out) const;

    /// Reads the document options from the parameter tree: "profile" (a string, applied only when it
    /// is a known profile), "360 Pano", "Zenith" and "Nadir" (integers, of which the low 8 bits become
    /// the option), in that order, each through its setter and so with its signal. An absent key, or a
    /// value of another kind, leaves its option as it is.
    void readParams(const json_spirit::Object& params);

    /// Appends "profile", "360 Pano", "Zenith" and "Nadir" with the current options to `params`,
    /// without looking for existing keys.
    void saveParams(json_spirit::Object& params) const;

    /// Reads the whole document through the channel-ports suite (`sPSChannelPortsSuite`, the filter
    /// record's first three composite channels) into the finest level as log2 luminance (log2 of the
    /// mean of the three linear channel values, clamped to [`minLuminance`, `maxLuminance`]), sets the
    /// three statistics and ends with `createPyramid()`. Samples are linearised through `orv::gamma_`
    /// for depths 8 and 16 and taken as they are for depth 32; any other depth reads nothing.
    ///
    /// Channel values at or below FLT_MIN, and at or above FLT_MAX, take no part in the minimum and the
    /// maximum. When the two are equal, `minLuminance` becomes FLT_MIN (32-bit) or 1.0 (8- and 16-bit);
    /// when no channel value lies in that range (an all-black document), both become that floor, so the
    /// pyramid is uniform at the floor's log2 luminance.
    ///
    /// Precondition: `calculatePyramidLevels` has sized the pyramid, `gFilterRecord` and
    /// `sPSChannelPortsSuite` are the current Start's. Throws OrvException when the record lists no
    /// channel or its channels' depth disagrees with the record's, and when the host refuses the bounds
    /// or a channel read; the pyramid then holds zeros and the statistics keep their values.
    /// Host thread only, never during a render; takes no lock.
    void populateLogLuminancePyramid();

    /// Reads the colour window of a view into `out` as linear RGB (component p from plane p): 0 to 65535
    /// for 8- and 16-bit documents (through `orv::gamma_`), the document's own values for 32-bit ones;
    /// any other depth returns at once, leaving `out` alone.
    ///
    /// The view's resolution is that of the finest level of `levels` whose size equals its view size;
    /// the host subsamples the document by s = 2^(levels skipped from the end), set as `inputRate` (16.16
    /// fixed point), with `inputPadding` 255. When no level matches (a view coarser than the coarsest
    /// level), halvings of the coarsest level's size continue to the view size. Planes beyond the third,
    /// and beyond the record's `planes`, are not read. `inputRate`, `inputPadding` and the input
    /// rectangle keep their last values.
    ///
    /// Preconditions: `levels` was built by `buildPreviewPyramid`; `out` is the window's size.
    /// Throws OrvException when they do not hold, when no halving of the document reaches the view size,
    /// and when `advanceState` fails or gives no data (`out` then holds the planes read before).
    /// Safe on worker threads at once: every access to the filter record and the host's buffer, the
    /// conversion included, runs inside the named critical section `ps`.
    void readImageData(const std::vector<orv::PyramidPreviewImage<float>>& levels,
                       vigra::BasicImage<vigra::RGBValue<float>>& out) const;

private:
    template <class T>
    void populateLogLuminancePyramid(orv::Gamma<T> gamma);
};
