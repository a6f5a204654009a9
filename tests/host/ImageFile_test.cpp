/*
 * Writes images into a temporary folder, reads them back through the host's file functions and
 * compares samples, alpha, format and error texts. Most images come from a generated pattern;
 * vigra or hand-built bytes supply what the host's own writer does not produce. Damaged inputs are
 * made by cutting good files short, and failing writes by lowering the process's file size limit.
 * Refusals are expected as ImageFileError, whose text must name the path and the reason.
 */
#include "host/ImageFile.h"

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <string>

#include <gtest/gtest.h>
#include <vigra/basicimage.hxx>
#include <vigra/impex.hxx>
#include <vigra/impexalpha.hxx>

#include "testFiles.h"

namespace {

using nimbrel::host::Document;
using nimbrel::host::FileFormat;
using nimbrel::host::ImageFile;
using nimbrel::host::ImageFileError;
using nimbrel::host::readImageFile;
using nimbrel::host::writeImageFile;

// Wraps a document as an image that was not read from a file: all other fields keep their
// defaults.
ImageFile imageOf(Document doc)
{
    ImageFile image;
    image.document = std::move(doc);
    return image;
}

// Sizes are asserted first because the loops use the limits of a for both documents. Pass alphaToo
// only when both have an alpha plane, since plane 3 is then read from each.
void expectSameDocument(const Document& a, const Document& b, bool alphaToo)
{
    ASSERT_EQ(a.width, b.width);
    ASSERT_EQ(a.height, b.height);
    ASSERT_EQ(a.depth, b.depth);
    for (int p = 0; p < (alphaToo ? 4 : 3); ++p) {
        for (int y = 0; y < a.height; ++y) {
            for (int x = 0; x < a.width; ++x) {
                ASSERT_EQ(a.sample(p, x, y), b.sample(p, x, y)) << "plane " << p << " at " << x << "," << y;
            }
        }
    }
}

// Gives the text of a refusal. If the file is read after all, the text returned contains none of
// the expected reasons, so the caller's search fails and shows it. Exceptions of another type are
// not caught and fail the test.
std::string message(const std::string& path)
{
    try {
        readImageFile(path);
    } catch (const ImageFileError& e) {
        return e.what();
    }
    return "read without error";
}

// The extension in the name picks the format; ".tiff" and the upper-case ".PNG" are among the
// accepted spellings.
struct RoundTripCase {
    const char* what;
    const char* name;
    int depth;
    bool alpha;
};

// Exact formats must give back every host sample and the alpha plane; OpenEXR also keeps the values,
// which the pattern picks exactly representable in half floats.
const RoundTripCase kRoundTrips[] = {
    {"8-bit TIFF with alpha", "a.tif", 8, true},  {"8-bit PNG", "a.png", 8, false},
    {"16-bit TIFF", "b.tiff", 16, false},         {"16-bit PNG with alpha", "b.PNG", 16, true},
    {"float TIFF with alpha", "c.tif", 32, true}, {"OpenEXR with alpha", "c.exr", 32, true},
};

TEST(ImageFileTest, ExactFormatsRoundTripEverySample)
{
    hosttest::TempFolder folder;
    for (const RoundTripCase& c : kRoundTrips) {
        SCOPED_TRACE(c.what);
        const std::string path = folder.path(c.name);
        const ImageFile written = imageOf(hosttest::patterned(13, 7, c.depth, c.alpha));
        // An empty note means the format can hold the whole document; a refusal would throw
        // instead.
        EXPECT_EQ(nimbrel::host::checkOutput(path, written), "");
        writeImageFile(path, written);
        const ImageFile read = readImageFile(path);
        EXPECT_EQ(read.document.hasAlpha(), c.alpha);
        expectSameDocument(read.document, written.document, c.alpha);
    }
}

// The 16-bit alpha plane is written back with the file's own values, not through the host scale
// (12345 → 6173 → 12346 would change it).
TEST(ImageFileTest, SixteenBitAlphaIsWrittenBackUnchanged)
{
    hosttest::TempFolder folder;
    // Written by vigra directly, so the file can hold alpha values that the host's coarser 16-bit
    // scale cannot express.
    vigra::BasicImage<vigra::RGBValue<vigra::UInt16>> rgb(3, 2, vigra::RGBValue<vigra::UInt16>(2, 4, 6));
    vigra::BasicImage<vigra::UInt16> alpha(3, 2, vigra::UInt16(12345));
    // The last pixel differs from the rest, so an alpha plane filled with one value would be
    // noticed.
    alpha(2, 1) = 65535;
    vigra::exportImageAlpha(vigra::srcImageRange(rgb), vigra::srcImage(alpha),
                            vigra::ImageExportInfo(folder.path("in.png").c_str()).setPixelType("UINT16"));
    const ImageFile image = readImageFile(folder.path("in.png"));
    writeImageFile(folder.path("out.png"), image);
    vigra::ImageImportInfo info(folder.path("out.png").c_str());
    vigra::BasicImage<vigra::RGBValue<vigra::UInt16>> rgbOut(3, 2);
    vigra::BasicImage<vigra::UInt16> alphaOut(3, 2);
    vigra::importImageAlpha(info, vigra::destImage(rgbOut), vigra::destImage(alphaOut));
    EXPECT_EQ(alphaOut(0, 0), 12345);
    EXPECT_EQ(alphaOut(2, 1), 65535);
    // On the host scale 2, 4 and 6 become 1, 2 and 3, and are doubled again on writing.
    EXPECT_EQ(rgbOut(0, 0), vigra::RGBValue<vigra::UInt16>(2, 4, 6)) << "even values survive the host scale";
}

TEST(ImageFileTest, LossyAndRadianceFilesKeepSizeAndDepth)
{
    hosttest::TempFolder folder;
    // JPEG changes sample values, so only the format, the depth and the width are compared.
    const ImageFile jpeg = imageOf(hosttest::patterned(16, 9, 8, false));
    writeImageFile(folder.path("x.jpg"), jpeg);
    const ImageFile j = readImageFile(folder.path("x.jpg"));
    EXPECT_EQ(j.format, FileFormat::Jpeg);
    EXPECT_EQ(j.document.depth, 8);
    EXPECT_EQ(j.document.width, 16);

    // RGBE keeps 8 mantissa bits per channel under a shared exponent: powers of two survive exactly.
    Document d(4, 3, 32);
    for (int p = 0; p < 3; ++p) {
        for (int y = 0; y < 3; ++y) {
            for (int x = 0; x < 4; ++x) {
                // The exponent x + y runs from 0 to 5, which gives values from 0.25 to 8. All
                // three channels of a pixel are equal, so the shared exponent costs none of them
                // any precision.
                d.setSample(p, x, y, double(1 << (x + y)) * 0.25);
            }
        }
    }
    writeImageFile(folder.path("x.hdr"), imageOf(d));
    const ImageFile h = readImageFile(folder.path("x.hdr"));
    EXPECT_EQ(h.format, FileFormat::Hdr);
    expectSameDocument(h.document, d, false);
}

/// An uncompressed 8-bit RGB TIFF of one strip whose directory comes before the samples (vigra puts it
/// after them), so that cutting the file keeps the directory and loses samples. Every pixel is (7, 8, 9).
std::vector<unsigned char> directoryFirstTiff(std::uint32_t w, std::uint32_t h)
{
    // One directory entry holding a single value. Type 3 is a 16-bit number and type 4 a 32-bit
    // number.
    struct Entry {
        std::uint16_t tag, type;
        std::uint32_t value;
    };
    // The samples start after the 8-byte header, the 2-byte entry count, ten entries of 12 bytes
    // and the 4-byte offset of the next directory: 8 + 2 + 120 + 4 = 134.
    const std::uint32_t dataAt = 8 + 2 + 10 * 12 + 4;
    // TIFF wants the entries in ascending order of tag. The strip has h rows and w * h * 3 bytes,
    // which makes it the only one.
    const Entry entries[] = {{256, 4, w},      {257, 4, h}, {258, 3, 8}, {259, 3, 1},         {262, 3, 2},
                             {273, 4, dataAt}, {277, 3, 3}, {278, 4, h}, {279, 4, w * h * 3}, {284, 3, 1}};
    // The header is little-endian and places the directory at byte 8. The entry count of 10 must
    // agree with the list above and with the 10 in dataAt.
    std::vector<unsigned char> b = {'I', 'I', 42, 0, 8, 0, 0, 0, 10, 0};
    // Appends the lowest byte first, to match the header: 134 in four bytes becomes 134, 0, 0, 0.
    // With a length of 0 it adds nothing.
    auto put = [&b](std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) {
            b.push_back(static_cast<unsigned char>(v >> (8 * i)));
        }
    };
    for (const Entry& e : entries) {
        put(e.tag, 2);
        put(e.type, 2);
        put(1, 4);
        // The value field is 4 bytes wide. A 16-bit value fills its first two, and two zero bytes
        // follow; a 32-bit value fills the field.
        put(e.value, e.type == 3 ? 2 : 4);
        put(0, e.type == 3 ? 2 : 0);
    }
    // An offset of 0 says that no further directory follows.
    put(0, 4);
    for (std::uint32_t i = 0; i < w * h; ++i) {
        b.insert(b.end(), {7, 8, 9});
    }
    return b;
}

// A case uses either source with keep, or bytes; when source is null, keep is ignored.
struct BadInputCase {
    const char* what;
    const char* source; // a file written by the test, then damaged; null: the bytes below
    double keep;        // fraction of the source kept
    const char* bytes;
    const char* expected; // part of the message
};

const BadInputCase kBadInputs[] = {
    {"truncated TIFF", "ok.tif", 0.5, nullptr, "damaged or truncated"},
    // libtiff reports the missing strip only to its error handler and vigra keeps the zeros it has: the
    // cut file was read as a good one (and a run over it wrote an output).
    {"truncated uncompressed TIFF", "flat.tif", 0.6, nullptr, "damaged or truncated"},
    {"truncated PNG", "ok.png", 0.5, nullptr, "damaged or truncated"},
    {"truncated JPEG", "ok.jpg", 0.6, nullptr, "damaged or truncated"},
    {"truncated OpenEXR", "ok.exr", 0.5, nullptr, "damaged or truncated"},
    {"truncated Radiance HDR", "ok.hdr", 0.7, nullptr, "damaged or truncated"},
    {"text named .png", nullptr, 0, "garbage\n", "not an image file"},
    {"empty file", nullptr, 0, "", "the file is empty"},
};

TEST(ImageFileTest, DamagedInputsAreRefusedWithAClearMessage)
{
    hosttest::TempFolder folder;
    // The good files are written first, under the names the cases use as their source, and each
    // case cuts its own copy.
    writeImageFile(folder.path("ok.tif"), imageOf(hosttest::patterned(64, 40, 16, false)));
    writeImageFile(folder.path("ok.png"), imageOf(hosttest::patterned(64, 40, 8, true)));
    writeImageFile(folder.path("ok.jpg"), imageOf(hosttest::patterned(64, 40, 8, false)));
    writeImageFile(folder.path("ok.exr"), imageOf(hosttest::patterned(64, 40, 32, true)));
    writeImageFile(folder.path("ok.hdr"), imageOf(hosttest::patterned(64, 40, 32, false)));
    hosttest::writeAll(folder.path("flat.tif"), directoryFirstTiff(64, 40));
    // Shows that the uncut file reads well down to its last sample, so a refusal of the cut one
    // comes from the cut. The file has 134 + 64 * 40 * 3 = 7814 bytes; keeping 0.6 of them leaves
    // the directory whole and the strip short.
    ASSERT_EQ(readImageFile(folder.path("flat.tif")).document.sample(2, 63, 39), 9.0);
    for (const BadInputCase& c : kBadInputs) {
        SCOPED_TRACE(c.what);
        // The prefix keeps the good file from being overwritten, and the extension stays the same.
        // Cases without a source become "bad-x.png".
        const std::string path = folder.path(std::string("bad-") + (c.source ? c.source : "x.png"));
        if (c.source != nullptr) {
            hosttest::truncateCopy(folder.path(c.source), path, c.keep);
        } else {
            // The text ends at its zero byte, so an empty literal makes a file of no bytes.
            const std::string b = c.bytes;
            hosttest::writeAll(path, std::vector<unsigned char>(b.begin(), b.end()));
        }
        const std::string m = message(path);
        // The message must name the file as well as the reason checked on the next line.
        EXPECT_NE(m.find("cannot read \"" + path + "\": "), std::string::npos) << m;
        EXPECT_NE(m.find(c.expected), std::string::npos) << m;
    }
}

// Radiance files whose scanlines are not run-length encoded hold four plain bytes per pixel, which is
// how vigra reads them. The check counted (1, 1, 1, e) as an old-style run: it passed files vigra then
// read short (and wrote out), and a chain of such runs shifted a long by 64 bits.
TEST(ImageFileTest, PlainRadianceScanlinesMustHoldEveryPixel)
{
    // The empty line ends the header; the resolution line follows it directly.
    const std::string header = "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n";
    // Builds a whole file in memory. The resolution must bring its own line break, or the pixels
    // would run into it.
    auto file = [&header](const std::string& resolution, const std::vector<unsigned char>& pixels) {
        std::vector<unsigned char> b(header.begin(), header.end());
        b.insert(b.end(), resolution.begin(), resolution.end());
        b.insert(b.end(), pixels.begin(), pixels.end());
        return b;
    };
    auto repeat = [](std::vector<unsigned char> pixel, int n) {
        std::vector<unsigned char> b;
        for (int i = 0; i < n; ++i) {
            b.insert(b.end(), pixel.begin(), pixel.end());
        }
        return b;
    };
    // One full row of four pixels, then a single pixel where four are needed: 5 of 8. Read as a
    // run that repeats the previous pixel four times, it would seem to fill the row.
    std::vector<unsigned char> runAfterRow = repeat({128, 64, 32, 129}, 4);
    runAfterRow.insert(runAfterRow.end(), {1, 1, 1, 4});
    // Four pixels and twelve more make 16, enough for the 8 that the resolution asks for, so this
    // file is complete.
    std::vector<unsigned char> runChain = repeat({128, 64, 32, 129}, 4);
    const std::vector<unsigned char> zeroRuns = repeat({1, 1, 1, 0}, 12);
    runChain.insert(runChain.end(), zeroRuns.begin(), zeroRuns.end());
    // A file is complete when it holds at least height times width pixels: 2 rows of 9 need 18, so
    // 17 are too few. In the huge case the product is 1.6e19, and at four bytes per pixel it no
    // longer fits in 64 bits; the answer must still be false for the 8 pixels present.
    const struct {
        const char* what;
        std::vector<unsigned char> bytes;
        bool complete;
    } cases[] = {
        {"narrow, every pixel", file("-Y 2 +X 4\n", repeat({128, 64, 32, 129}, 8)), true},
        {"wide, every pixel", file("-Y 2 +X 9\n", repeat({128, 64, 32, 129}, 18)), true},
        {"one pixel short", file("-Y 2 +X 9\n", repeat({128, 64, 32, 129}, 17)), false},
        {"second row as an old-style run", file("-Y 2 +X 4\n", runAfterRow), false},
        {"a chain of (1, 1, 1, 0) pixels", file("-Y 2 +X 4\n", runChain), true},
        {"a huge resolution", file("-Y 4000000000 +X 4000000000\n", repeat({1, 2, 3, 4}, 8)), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Calls the check alone on the bytes, without a file and without vigra.
        EXPECT_EQ(nimbrel::host::detail::rgbeComplete(c.bytes), c.complete);
    }
}

/// Makes writes past `bytes` fail with EFBIG, as on a full disk, while it lives.
class FileSizeLimit {
public:
    // The limit and the signal setting belong to the whole process, so everything it writes to
    // files is affected until the destructor runs.
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &old_);
        // The signal sent for an oversized write would end the process by default. Ignoring it,
        // before the limit is lowered, turns such a write into an ordinary error.
        oldSignal_ = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit = old_;
        // Only the soft limit is lowered. The hard limit stays, so the destructor may raise the
        // soft one again without special rights.
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &old_);
        // Put back after the limit, so there is no moment with the low limit and the default
        // signal action.
        std::signal(SIGXFSZ, oldSignal_);
    }
    // A copy would restore the old settings when it is destroyed, while the original still relies
    // on the limit.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    struct rlimit old_ {};
    void (*oldSignal_)(int) = SIG_DFL;
};

// A write that fails part-way must end in ImageFileError and leave neither the output nor the temporary
// file. vigra's TIFF encoder throws an exception that is no std::exception: it went past every catch and
// ended the program, leaving the temporary file behind.
TEST(ImageFileTest, WritesThatFailPartWayLeaveNoFile)
{
    hosttest::TempFolder folder;
    const struct {
        const char* name;
        int depth;
    } cases[] = {{"o.tif", 16}, {"o.png", 16}, {"o.jpg", 8}, {"o.exr", 32}, {"o.hdr", 32}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // 300 by 200 pixels are 180,000 colour samples, so that the encoders run into the
        // 4096-byte limit.
        const ImageFile image = imageOf(hosttest::patterned(300, 200, c.depth, false));
        std::string m;
        {
            // The inner block ends the limit before the checks, so that test output written to a
            // file is not cut off too.
            FileSizeLimit limit(4096);
            try {
                writeImageFile(folder.path(c.name), image);
            } catch (const ImageFileError& e) {
                // If the write succeeds, the text stays empty and the search below fails.
                m = e.what();
            }
        }
        EXPECT_NE(m.find("cannot write \"" + folder.path(c.name) + "\": "), std::string::npos) << m;
        // The message after << is evaluated only when the check fails, so front() is not called on
        // an empty list.
        EXPECT_TRUE(folder.names().empty()) << folder.names().front();
    }
}

TEST(ImageFileTest, OtherLayoutsAndMissingFilesAreRefused)
{
    hosttest::TempFolder folder;
    // Written with vigra, because the host's writer takes documents with colour planes.
    vigra::BasicImage<vigra::UInt8> grey(4, 4, vigra::UInt8(9));
    vigra::exportImage(vigra::srcImageRange(grey), vigra::ImageExportInfo(folder.path("grey.png").c_str()));
    EXPECT_NE(message(folder.path("grey.png")).find("grey images are not supported"), std::string::npos);
    // The layout is plain RGB here, so the refusal has to come from the file type.
    vigra::BasicImage<vigra::RGBValue<vigra::UInt8>> rgb(4, 4);
    vigra::exportImage(vigra::srcImageRange(rgb), vigra::ImageExportInfo(folder.path("x.bmp").c_str()));
    EXPECT_NE(message(folder.path("x.bmp")).find("BMP files are not supported"), std::string::npos);
    EXPECT_NE(message(folder.path("none.exr")).find("no such file"), std::string::npos);
}

// The expected text must be the start of the reason, because it is searched for directly after the
// path and colon.
struct BadOutputCase {
    const char* what;
    int depth;
    const char* name; // below the test folder
    const char* expected;
};

const BadOutputCase kBadOutputs[] = {
    {"float into PNG", 32, "o.png",
     "PNG cannot hold the document's 32-bit float samples (use .exr, .hdr or .tif)"},
    {"16-bit into JPEG", 16, "o.jpg", "JPEG cannot hold the document's 16-bit samples (use .tif or .png)"},
    {"8-bit into OpenEXR", 8, "o.exr", "OpenEXR cannot hold the document's 8-bit samples"},
    {"unknown extension", 8, "o.webp", "unknown file type"},
    {"missing folder", 8, "no/such/o.tif", "no such folder"},
    {"below a file", 8, "file/o.tif", "no such folder"},
    {"a folder", 8, "sub.tif", "it is a folder"},
};

TEST(ImageFileTest, OutputsThatCannotTakeTheDocumentAreRefusedBeforeWriting)
{
    hosttest::TempFolder folder;
    hosttest::writeAll(folder.path("file"), {1});
    // The folder's name ends in .tif so that it passes as a known file type and the check for a
    // folder is reached.
    ASSERT_EQ(::mkdir(folder.path("sub.tif").c_str(), 0700), 0);
    for (const BadOutputCase& c : kBadOutputs) {
        SCOPED_TRACE(c.what);
        const ImageFile image = imageOf(Document(2, 2, c.depth));
        const std::string path = folder.path(c.name);
        try {
            // Only the check is called, not the writer, so the refusal must come before any file
            // is made.
            nimbrel::host::checkOutput(path, image);
            // Reached only when nothing was thrown; it records the failure and lets the other
            // cases run.
            ADD_FAILURE() << "accepted";
        } catch (const ImageFileError& e) {
            EXPECT_NE(std::string(e.what()).find("cannot write \"" + path + "\": " + c.expected),
                      std::string::npos)
                << e.what();
        }
    }
    ::rmdir(folder.path("sub.tif").c_str());
    // With the folder made by the test removed, its one ordinary file must be all that is left.
    EXPECT_EQ(folder.names(), std::vector<std::string>{"file"}) << "nothing written";
}

TEST(ImageFileTest, AlphaThatTheOutputCannotHoldIsReported)
{
    hosttest::TempFolder folder;
    // Losing alpha is no reason to refuse: the check returns a note for the user instead of
    // throwing.
    const std::string note =
        nimbrel::host::checkOutput(folder.path("o.jpg"), imageOf(Document(2, 2, 8, true)));
    EXPECT_NE(note.find("the alpha channel is left out"), std::string::npos) << note;
}

} // namespace
