#include "host/ImageFile.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <tiffio.h>

#include <csignal>
#include <cstring>
#include <iterator>
#include <string>

#include <gtest/gtest.h>
#include <vigra/basicimage.hxx>
#include <vigra/impex.hxx>
#include <vigra/impexalpha.hxx>

#include "testFiles.h"

namespace {

using nimbrel::host::Document;
using nimbrel::host::ExrCompression;
using nimbrel::host::FileFormat;
using nimbrel::host::ImageFile;
using nimbrel::host::ImageFileError;
using nimbrel::host::readImageFile;
using nimbrel::host::TiffCompression;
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
    writeImageFile(folder.path("ok.tif"), imageOf(hosttest::patterned(64, 40, 16, false)));
    writeImageFile(folder.path("ok.png"), imageOf(hosttest::patterned(64, 40, 8, true)));
    writeImageFile(folder.path("ok.jpg"), imageOf(hosttest::patterned(64, 40, 8, false)));
    writeImageFile(folder.path("ok.exr"), imageOf(hosttest::patterned(64, 40, 32, true)));
    writeImageFile(folder.path("ok.hdr"), imageOf(hosttest::patterned(64, 40, 32, false)));
    hosttest::writeAll(folder.path("flat.tif"), hosttest::directoryFirstTiff(64, 40));
    ASSERT_EQ(readImageFile(folder.path("flat.tif")).document.sample(2, 63, 39), 9.0);
    for (const BadInputCase& c : kBadInputs) {
        SCOPED_TRACE(c.what);
        const std::string path = folder.path(std::string("bad-") + (c.source ? c.source : "x.png"));
        if (c.source != nullptr) {
            hosttest::truncateCopy(folder.path(c.source), path, c.keep);
        } else {
            const std::string b = c.bytes;
            hosttest::writeAll(path, std::vector<unsigned char>(b.begin(), b.end()));
        }
        const std::string m = message(path);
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
    // An uncompressed OpenEXR file this small is written only when the library's table of offsets goes
    // out, as the file object is destroyed.
    const struct {
        const char* name;
        int depth;
        ExrCompression exr;
    } cases[] = {{"o.tif", 16, ExrCompression::Zip},  {"o.png", 16, ExrCompression::Zip},
                 {"o.jpg", 8, ExrCompression::Zip},   {"o.exr", 32, ExrCompression::Zip},
                 {"o.exr", 32, ExrCompression::None}, {"o.hdr", 32, ExrCompression::Zip}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ImageFile image = imageOf(hosttest::patterned(300, 200, c.depth, false));
        image.exrCompression = c.exr;
        std::string m;
        {
            FileSizeLimit limit(4096);
            try {
                writeImageFile(folder.path(c.name), image);
            } catch (const ImageFileError& e) {
                m = e.what();
            }
        }
        EXPECT_NE(m.find("cannot write \"" + folder.path(c.name) + "\": "), std::string::npos) << m;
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

namespace {

// A float document must come back from OpenEXR with every bit, in each compression: the codec wrote half
// floats, so 1e5 came back as infinity and 3.14159265 as 3.140625, and the run still ended with success.
TEST(ImageFileTest, FloatDocumentsKeepEveryValueInOpenExrAndTiff)
{
    const float values[] = {3.14159265f, 1e5f,    3.4e38f, 65504.5f, 1e-30f, 1.5e-42f /* subnormal */,
                            -2.5e7f,     -1e-20f, 0.1f,    -0.0f};
    const int n = int(std::size(values));
    hosttest::TempFolder folder;
    const struct {
        const char* name;
        ExrCompression exr;
        TiffCompression tiff;
    } files[] = {
        {"none.exr", ExrCompression::None, TiffCompression::None},
        {"zip.exr", ExrCompression::Zip, TiffCompression::None},
        {"piz.exr", ExrCompression::Piz, TiffCompression::None},
        {"none.tif", ExrCompression::None, TiffCompression::None},
        {"lzw.tif", ExrCompression::None, TiffCompression::Lzw},
        {"deflate.tif", ExrCompression::None, TiffCompression::Deflate},
    };
    for (const auto& file : files) {
        for (const bool alpha : {false, true}) {
            SCOPED_TRACE(std::string(file.name) + (alpha ? " with alpha" : ""));
            // 37 rows: more than one of the codecs' line blocks (16 for ZIP, 32 for PIZ), the last cut.
            const int h = 37;
            Document d(n, h, 32, alpha);
            for (int p = 0; p < (alpha ? 4 : 3); ++p) {
                for (int y = 0; y < h; ++y) {
                    for (int x = 0; x < n; ++x) {
                        const float v = values[(x + y + p) % n] * (p == 1 ? -1.0f : 1.0f);
                        std::memcpy(d.plane(p) + (std::size_t(y) * n + std::size_t(x)) * 4, &v, 4);
                    }
                }
            }
            ImageFile image = imageOf(d);
            image.exrCompression = file.exr;
            image.tiffCompression = file.tiff;
            const std::string name = folder.path(file.name);
            writeImageFile(name, image);
            const ImageFile back = readImageFile(name);
            ASSERT_EQ(back.document.hasAlpha(), alpha);
            for (int p = 0; p < (alpha ? 4 : 3); ++p) {
                EXPECT_EQ(0, std::memcmp(back.document.plane(p), d.plane(p), d.planeBytes()))
                    << "plane " << p;
            }
        }
    }
}

/// A copy of `bytes` with the first start-of-frame marker's height and width set to h and w.
std::vector<unsigned char> withFrameSize(std::vector<unsigned char> bytes, std::uint16_t w, std::uint16_t h)
{
    for (std::size_t i = 0; i + 9 < bytes.size(); ++i) {
        if (bytes[i] == 0xFF && (bytes[i + 1] == 0xC0 || bytes[i + 1] == 0xC2)) {
            bytes[i + 5] = std::uint8_t(h >> 8);
            bytes[i + 6] = std::uint8_t(h);
            bytes[i + 7] = std::uint8_t(w >> 8);
            bytes[i + 8] = std::uint8_t(w);
            break;
        }
    }
    return bytes;
}

// libjpeg warns about scan data that is missing or corrupt and fills in the rest: both files below read
// as good ones with a made-up picture (and an end marker where one is looked for).
TEST(ImageFileTest, JpegsWithMissingScanDataAreDamaged)
{
    hosttest::TempFolder folder;
    writeImageFile(folder.path("ok.jpg"), imageOf(hosttest::patterned(64, 48, 8, false)));
    writeImageFile(folder.path("small.jpg"), imageOf(hosttest::patterned(8, 8, 8, false)));
    std::vector<unsigned char> half = hosttest::readAll(folder.path("ok.jpg"));
    half.resize(half.size() / 2);
    half.insert(half.end(), {0xFF, 0xD9});
    hosttest::writeAll(folder.path("half.jpg"), half);
    hosttest::writeAll(folder.path("claims.jpg"),
                       withFrameSize(hosttest::readAll(folder.path("small.jpg")), 2000, 2000));
    for (const char* name : {"half.jpg", "claims.jpg"}) {
        SCOPED_TRACE(name);
        EXPECT_NE(message(folder.path(name)).find("the file is damaged or truncated"), std::string::npos)
            << message(folder.path(name));
    }
    const ImageFile sound = readImageFile(folder.path("ok.jpg"));
    EXPECT_EQ(sound.document.width, 64);
    EXPECT_EQ(sound.format, FileFormat::Jpeg);
}

// What the header claims decides the allocation, so it is weighed first: these files allocated tens of
// gigabytes (and zeroed them) before a pixel was read.
TEST(ImageFileTest, HeadersClaimingMoreThanFitsAreRefusedBeforeAllocating)
{
    hosttest::TempFolder folder;
    writeImageFile(folder.path("small.jpg"), imageOf(hosttest::patterned(8, 8, 8, false)));
    hosttest::writeAll(folder.path("big.png"), hosttest::pngHeaderOnly(60000, 60000));
    hosttest::writeAll(folder.path("big.tif"),
                       hosttest::directoryFirstTiff(60000, 60000, 1, std::vector<unsigned char>{}));
    hosttest::writeAll(folder.path("big.jpg"),
                       withFrameSize(hosttest::readAll(folder.path("small.jpg")), 60000, 60000));
    for (const char* name : {"big.png", "big.tif", "big.jpg"}) {
        SCOPED_TRACE(name);
        try {
            readImageFile(folder.path(name), std::uint64_t(256) << 20);
            ADD_FAILURE() << "read";
        } catch (const nimbrel::host::OutOfMemoryError& e) {
            const std::string m = e.what();
            EXPECT_NE(m.find("the image is 60000 x 60000 pixels and a run needs about 2"), std::string::npos)
                << m;
            EXPECT_NE(m.find("but 256 MB are allowed"), std::string::npos) << m;
        }
    }
    // The need: the planes, the plug-in's 64 bytes per pixel, the coder's copy of the planes.
    EXPECT_EQ(nimbrel::host::runMemoryNeed(1000, 1000, 8, false), 3000000u + 64000000u);
    EXPECT_EQ(nimbrel::host::runMemoryNeed(1000, 1000, 32, true), 16000000u + 64000000u);
    EXPECT_EQ(nimbrel::host::runMemoryNeed(10, 10, 32, true), 1600u + 6400u);
    EXPECT_GT(nimbrel::host::availableMemory(), std::uint64_t(16) << 20);
}

/// Writes an RGB(A) TIFF through libtiff with the given layout; sample (x, y, band) = f(x, y, band).
template <class T>
void writeTiffLayout(const std::string& path, int w, int h, int bands, bool tiled, bool separate, int bits,
                     int format, T (*f)(int, int, int))
{
    TIFF* t = TIFFOpen(path.c_str(), "w");
    ASSERT_NE(t, nullptr);
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, std::uint32_t(w));
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, std::uint32_t(h));
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, std::uint16_t(bits));
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, std::uint16_t(bands));
    TIFFSetField(t, TIFFTAG_SAMPLEFORMAT, std::uint16_t(format));
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, separate ? PLANARCONFIG_SEPARATE : PLANARCONFIG_CONTIG);
    TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
    if (bands == 4) {
        const std::uint16_t extra[] = {EXTRASAMPLE_UNASSALPHA};
        TIFFSetField(t, TIFFTAG_EXTRASAMPLES, 1, extra);
    }
    const int planes = separate ? bands : 1;
    const int per = separate ? 1 : bands;
    if (tiled) {
        TIFFSetField(t, TIFFTAG_TILEWIDTH, 16u);
        TIFFSetField(t, TIFFTAG_TILELENGTH, 16u);
        std::vector<T> tile(16 * 16 * std::size_t(per));
        for (int s = 0; s < planes; ++s) {
            for (int ty = 0; ty < h; ty += 16) {
                for (int tx = 0; tx < w; tx += 16) {
                    for (int y = 0; y < 16; ++y) {
                        for (int x = 0; x < 16; ++x) {
                            for (int b = 0; b < per; ++b) {
                                tile[(std::size_t(y) * 16 + std::size_t(x)) * std::size_t(per) +
                                     std::size_t(b)] = f(tx + x, ty + y, separate ? s : b);
                            }
                        }
                    }
                    TIFFWriteTile(t, tile.data(), std::uint32_t(tx), std::uint32_t(ty), 0, std::uint16_t(s));
                }
            }
        }
    } else {
        TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, 3u);
        std::vector<T> row(std::size_t(w) * std::size_t(per));
        for (int s = 0; s < planes; ++s) {
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x) {
                    for (int b = 0; b < per; ++b) {
                        row[std::size_t(x) * std::size_t(per) + std::size_t(b)] = f(x, y, separate ? s : b);
                    }
                }
                TIFFWriteScanline(t, row.data(), std::uint32_t(y), std::uint16_t(s));
            }
        }
    }
    TIFFClose(t);
}

std::uint8_t sample8(int x, int y, int b)
{
    return std::uint8_t((x * 7 + y * 13 + b * 61) % 256);
}
std::uint16_t sample16(int x, int y, int b)
{
    return std::uint16_t((x * 1031 + y * 4099 + b * 16411) % 65536);
}
float sample32(int x, int y, int b)
{
    return float(x) * 0.37f - float(y) * 1e3f + float(b) * 1e-7f;
}

// libtiff reads tiled files and separate planes itself; vigra's reader refused them as damaged files.
TEST(ImageFileTest, TiledAndSeparatePlaneTiffsAreRead)
{
    hosttest::TempFolder folder;
    const int w = 37;
    const int h = 21;
    const struct {
        const char* what;
        bool tiled, separate;
        int bits, bands;
    } cases[] = {
        {"8-bit tiled", true, false, 8, 3},
        {"8-bit separate planes", false, true, 8, 3},
        {"16-bit tiled, separate, alpha", true, true, 16, 4},
        {"float tiled", true, false, 32, 3},
        {"float separate planes with alpha", false, true, 32, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = folder.path(std::string(c.what) + ".tif");
        if (c.bits == 8) {
            writeTiffLayout<std::uint8_t>(path, w, h, c.bands, c.tiled, c.separate, 8, SAMPLEFORMAT_UINT,
                                          &sample8);
        } else if (c.bits == 16) {
            writeTiffLayout<std::uint16_t>(path, w, h, c.bands, c.tiled, c.separate, 16, SAMPLEFORMAT_UINT,
                                           &sample16);
        } else {
            writeTiffLayout<float>(path, w, h, c.bands, c.tiled, c.separate, 32, SAMPLEFORMAT_IEEEFP,
                                   &sample32);
        }
        const ImageFile image = readImageFile(path);
        const Document& d = image.document;
        ASSERT_EQ(d.width, w);
        ASSERT_EQ(d.height, h);
        ASSERT_EQ(d.depth, c.bits);
        ASSERT_EQ(d.hasAlpha(), c.bands == 4);
        for (int b = 0; b < c.bands; ++b) {
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x) {
                    const double expected = c.bits == 8 ? double(sample8(x, y, b))
                                            : c.bits == 16
                                                ? double(nimbrel::host::fileToHost16(sample16(x, y, b)))
                                                : double(sample32(x, y, b));
                    ASSERT_EQ(d.sample(b, x, y), expected) << "band " << b << " at " << x << "," << y;
                }
            }
        }
        if (c.bits == 16 && c.bands == 4) {
            EXPECT_EQ(image.fileAlpha16.at(std::size_t(w) + 2), sample16(2, 1, 3)) << "the file's own alpha";
        }
    }
    const std::string grey = folder.path("grey.tif");
    TIFF* t = TIFFOpen(grey.c_str(), "w");
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, 2u);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, 1u);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    const std::uint8_t row[2] = {1, 2};
    TIFFWriteScanline(t, const_cast<std::uint8_t*>(row), 0, 0);
    TIFFClose(t);
    EXPECT_NE(message(grey).find("grey images are not supported"), std::string::npos) << message(grey);
}

// A large file's strips are read on several threads, each through its own handle: every sample lands in
// its place, for contiguous and separate planes, and a strip that does not decode still makes the whole
// file damaged, whichever thread reads it.
TEST(ImageFileTest, LargeTiffsReadOnSeveralThreadsKeepEverySampleAndEveryFault)
{
    hosttest::TempFolder folder;
    const int w = 1600;
    const int h = 1200; // 23 MB of float samples: large enough to be shared out
    for (const bool separate : {false, true}) {
        SCOPED_TRACE(separate ? "separate planes" : "contiguous");
        const std::string path = folder.path(separate ? "separate.tif" : "contiguous.tif");
        writeTiffLayout<float>(path, w, h, 3, false, separate, 32, SAMPLEFORMAT_IEEEFP, &sample32);
        const ImageFile image = readImageFile(path);
        const Document& d = image.document;
        ASSERT_EQ(d.width, w);
        ASSERT_EQ(d.height, h);
        for (int b = 0; b < 3; ++b) {
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x) {
                    ASSERT_EQ(d.sample(b, x, y), double(sample32(x, y, b)))
                        << "band " << b << " at " << x << "," << y;
                }
            }
        }
        // Garbage over a stretch in the file's last quarter: a strip there no longer inflates.
        std::vector<unsigned char> bytes = hosttest::readAll(path);
        for (std::size_t i = bytes.size() * 3 / 4; i < bytes.size() * 3 / 4 + 4096; ++i) {
            bytes[i] = static_cast<unsigned char>(i * 131u);
        }
        const std::string broken = folder.path(separate ? "separate-broken.tif" : "contiguous-broken.tif");
        hosttest::writeAll(broken, bytes);
        EXPECT_NE(message(broken).find("damaged"), std::string::npos) << message(broken);
    }
}

// A PackBits run that overruns its row is only a warning of libtiff's, which cuts the run and goes on:
// the file was taken as a sound one.
TEST(ImageFileTest, TiffCodecWarningsMakeTheFileDamaged)
{
    hosttest::TempFolder folder;
    // Two pixels (six bytes) per row, one row: a literal run of eight bytes overruns it.
    const std::vector<unsigned char> overrun = {7, 1, 2, 3, 4, 5, 6, 7, 8};
    const std::vector<unsigned char> sound = {5, 1, 2, 3, 4, 5, 6};
    hosttest::writeAll(folder.path("overrun.tif"), hosttest::directoryFirstTiff(2, 1, 32773, overrun));
    hosttest::writeAll(folder.path("sound.tif"), hosttest::directoryFirstTiff(2, 1, 32773, sound));
    EXPECT_NE(message(folder.path("overrun.tif")).find("the file is damaged or truncated"), std::string::npos)
        << message(folder.path("overrun.tif"));
    const ImageFile image = readImageFile(folder.path("sound.tif"));
    EXPECT_EQ(image.document.sample(2, 1, 0), 6.0);
}

// A sound file of a kind we do not read is named for what it is, never called damaged.
TEST(ImageFileTest, KindsWeDoNotReadAreNamedNotCalledDamaged)
{
    hosttest::TempFolder folder;
    hosttest::writeAll(folder.path("codec.tif"), hosttest::directoryFirstTiff(4, 2, 12345));
    writeImageFile(folder.path("eight.jpg"), imageOf(hosttest::patterned(8, 8, 8, false)));
    std::vector<unsigned char> twelve = hosttest::readAll(folder.path("eight.jpg"));
    for (std::size_t i = 0; i + 4 < twelve.size(); ++i) {
        if (twelve[i] == 0xFF && twelve[i + 1] == 0xC0) {
            twelve[i + 4] = 12; // the frame's sample precision
            break;
        }
    }
    hosttest::writeAll(folder.path("twelve.jpg"), twelve);
    const struct {
        const char* name;
        const char* expected;
    } cases[] = {
        {"codec.tif", "TIFF compression 12345 is not supported"},
        {"twelve.jpg", "samples of type 12-bit JPEG are not supported"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NE(message(folder.path(c.name)).find(c.expected), std::string::npos)
            << message(folder.path(c.name));
    }
}

} // namespace

namespace {

/// A Radiance file after `header`: 256 × 256 pixels, mantissas (x, 255 − x, 7x mod 256) and exponent y,
/// the mantissas stored as literal runs and the exponents as repeats, so every pair of mantissa and
/// exponent byte occurs.
std::vector<unsigned char> everyRgbe(const std::string& header)
{
    std::vector<unsigned char> bytes(header.begin(), header.end());
    for (int y = 0; y < 256; ++y) {
        bytes.insert(bytes.end(), {2, 2, 1, 0});
        for (int c = 0; c < 3; ++c) {
            for (int start = 0; start < 256; start += 128) {
                bytes.push_back(128);
                for (int x = start; x < start + 128; ++x) {
                    bytes.push_back(static_cast<unsigned char>(c == 0   ? x
                                                               : c == 1 ? 255 - x
                                                                        : (7 * x) % 256));
                }
            }
        }
        for (const int run : {127, 127, 2}) {
            bytes.push_back(static_cast<unsigned char>(128 + run));
            bytes.push_back(static_cast<unsigned char>(y));
        }
    }
    return bytes;
}

} // namespace

// The host decodes common Radiance files itself: every sample must be vigra's, bit for bit, whatever
// the header's comments and variables.
TEST(ImageFileTest, RadianceSamplesAreVigrasToTheBit)
{
    hosttest::TempFolder folder;
    const char* headers[] = {
        "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 256 +X 256\n",
        "#?RADIANCE\n# by hand\nSOFTWARE=test\nEXPOSURE=4\nGAMMA=2.2\nFORMAT=32-bit_rle_rgbe\n\n-Y 256 +X "
        "256\n",
    };
    for (const char* header : headers) {
        SCOPED_TRACE(header);
        const std::string path = folder.path("every.hdr");
        hosttest::writeAll(path, everyRgbe(header));
        const ImageFile image = readImageFile(path);
        ASSERT_EQ(image.format, FileFormat::Hdr);
        vigra::ImageImportInfo info(path.c_str());
        vigra::BasicImage<vigra::RGBValue<float>> rgb(info.width(), info.height());
        vigra::importImage(info, vigra::destImage(rgb));
        ASSERT_EQ(image.document.width, 256);
        ASSERT_EQ(image.document.height, 256);
        int differing = 0;
        for (int y = 0; y < 256; ++y) {
            for (int x = 0; x < 256; ++x) {
                for (int c = 0; c < 3; ++c) {
                    const float ours = float(image.document.sample(c, x, y));
                    const float theirs = rgb(x, y)[c];
                    differing += std::memcmp(&ours, &theirs, sizeof ours) != 0 ? 1 : 0;
                }
            }
        }
        EXPECT_EQ(differing, 0);
        EXPECT_NE(image.document.sample(0, 200, 255), 0.0) << "the file is no all-zero image";
    }
}
