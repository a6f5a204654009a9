#include "host/ImageFile.h"

#include <sys/stat.h>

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

ImageFile imageOf(Document doc)
{
    ImageFile image;
    image.document = std::move(doc);
    return image;
}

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

std::string message(const std::string& path)
{
    try {
        readImageFile(path);
    } catch (const ImageFileError& e) {
        return e.what();
    }
    return "read without error";
}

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
    vigra::BasicImage<vigra::RGBValue<vigra::UInt16>> rgb(3, 2, vigra::RGBValue<vigra::UInt16>(2, 4, 6));
    vigra::BasicImage<vigra::UInt16> alpha(3, 2, vigra::UInt16(12345));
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
    EXPECT_EQ(rgbOut(0, 0), vigra::RGBValue<vigra::UInt16>(2, 4, 6)) << "even values survive the host scale";
}

TEST(ImageFileTest, LossyAndRadianceFilesKeepSizeAndDepth)
{
    hosttest::TempFolder folder;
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
                d.setSample(p, x, y, double(1 << (x + y)) * 0.25);
            }
        }
    }
    writeImageFile(folder.path("x.hdr"), imageOf(d));
    const ImageFile h = readImageFile(folder.path("x.hdr"));
    EXPECT_EQ(h.format, FileFormat::Hdr);
    expectSameDocument(h.document, d, false);
}

struct BadInputCase {
    const char* what;
    const char* source; // a file written by the test, then damaged; null: the bytes below
    double keep;        // fraction of the source kept
    const char* bytes;
    const char* expected; // part of the message
};

const BadInputCase kBadInputs[] = {
    {"truncated TIFF", "ok.tif", 0.5, nullptr, "damaged or truncated"},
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

TEST(ImageFileTest, OtherLayoutsAndMissingFilesAreRefused)
{
    hosttest::TempFolder folder;
    vigra::BasicImage<vigra::UInt8> grey(4, 4, vigra::UInt8(9));
    vigra::exportImage(vigra::srcImageRange(grey), vigra::ImageExportInfo(folder.path("grey.png").c_str()));
    EXPECT_NE(message(folder.path("grey.png")).find("grey images are not supported"), std::string::npos);
    vigra::BasicImage<vigra::RGBValue<vigra::UInt8>> rgb(4, 4);
    vigra::exportImage(vigra::srcImageRange(rgb), vigra::ImageExportInfo(folder.path("x.bmp").c_str()));
    EXPECT_NE(message(folder.path("x.bmp")).find("BMP files are not supported"), std::string::npos);
    EXPECT_NE(message(folder.path("none.exr")).find("no such file"), std::string::npos);
}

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
    ASSERT_EQ(::mkdir(folder.path("sub.tif").c_str(), 0700), 0);
    for (const BadOutputCase& c : kBadOutputs) {
        SCOPED_TRACE(c.what);
        const ImageFile image = imageOf(Document(2, 2, c.depth));
        const std::string path = folder.path(c.name);
        try {
            nimbrel::host::checkOutput(path, image);
            ADD_FAILURE() << "accepted";
        } catch (const ImageFileError& e) {
            EXPECT_NE(std::string(e.what()).find("cannot write \"" + path + "\": " + c.expected),
                      std::string::npos)
                << e.what();
        }
    }
    ::rmdir(folder.path("sub.tif").c_str());
    EXPECT_EQ(folder.names(), std::vector<std::string>{"file"}) << "nothing written";
}

TEST(ImageFileTest, AlphaThatTheOutputCannotHoldIsReported)
{
    hosttest::TempFolder folder;
    const std::string note =
        nimbrel::host::checkOutput(folder.path("o.jpg"), imageOf(Document(2, 2, 8, true)));
    EXPECT_NE(note.find("the alpha channel is left out"), std::string::npos) << note;
}

} // namespace
