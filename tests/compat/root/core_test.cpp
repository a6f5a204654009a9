/*
 * Checks the basic services that the graphics classes rest on: array search, object ownership
 * bits, error reporting, settings, file lookup, the application object, the back end pointer and
 * the colour table. Many of these live in process-wide globals, so tests that change one put it
 * back before they end, and a new test must do the same. Messages are observed through
 * CapturedMessages, which has to be created before the call that reports. Table-driven tests name
 * each row with SCOPED_TRACE so that a failure shows which case broke.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <ios>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CapturedMessages.h"
#include "TApplication.h"
#include "TColor.h"
#include "TEnv.h"
#include "TError.h"
#include "TMarker.h"
#include "TMath.h"
#include "TROOT.h"
#include "TSystem.h"
#include "TVirtualX.h"

namespace {

// The search returns a zero-based index, −1 when the value lies below the first element or the
// array is empty, and the last index when the value lies above the end or is NaN.
TEST(TMathTest, BinarySearchFindsTheLastElementNotAbove)
{
    const Double_t ramp[] = {0, 1, 2, 3};
    // The value 1 sits at indexes 1 to 3. The expected answer is 2, the middle of the five
    // elements, and not 3, the last match, so callers must not rely on getting the last duplicate.
    const Double_t repeats[] = {0, 1, 1, 1, 2};
    struct Case {
        const char* what;
        const Double_t* array;
        Long64_t n;
        Double_t value;
        Long64_t expected;
    };
    // An off-by-one bisection returns n for values past the end or misses exact matches; a
    // search that treats NaN as small returns −1.
    const Case cases[] = {
        {"below the first", ramp, 4, -1, -1},
        {"on the first", ramp, 4, 0, 0},
        {"between first and second", ramp, 4, 0.5, 0},
        {"on an inner element", ramp, 4, 1, 1},
        {"between inner elements", ramp, 4, 2.5, 2},
        {"on the last", ramp, 4, 3, 3},
        {"past the last", ramp, 4, 4, 3},
        {"NaN", ramp, 4, std::numeric_limits<Double_t>::quiet_NaN(), 3},
        {"duplicates: the element the bisection meets", repeats, 5, 1, 2},
        {"empty array", ramp, 0, 1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(TMath::BinarySearch(c.n, c.array, c.value), c.expected);
    }
}

// Having a virtual function and a data member, this base takes the front of the derived object and
// pushes the TObject part away from the start of the allocated block. The virtual destructor is
// what makes deleting through this type legal.
struct PlainBase {
    virtual ~PlainBase() = default;
    int payload = 7;
};

// A ROOT object whose first base is not a ROOT class, as the chart widgets are.
class MixedObject : public PlainBase, public TObject {
public:
    // A ROOT object embedded in a larger heap object: its memory is on the heap, but it must never
    // be deleted by itself.
    TMarker member{0, 0, 1};
};

TEST(TObjectTest, OnlyObjectsFromTheObjectAllocatorAreOnTheHeap)
{
    // An address-range test would count the member of a heap object, vector elements and array
    // elements as heap objects, and a pad's Clear would then delete them.
    std::unique_ptr<TMarker> single(new TMarker(1, 2, 25));
    // IsOnHeap answers whether the object itself came from a single-object new, which is the
    // condition for deleting it through a pointer.
    EXPECT_TRUE(single->IsOnHeap());
    TMarker onStack(1, 2, 25);
    EXPECT_FALSE(onStack.IsOnHeap());
    std::vector<TMarker> elements(3, TMarker(0, 0, 25));
    for (const TMarker& element : elements) {
        EXPECT_FALSE(element.IsOnHeap());
    }
    // Array new allocates one block for three elements, and deleting one element would be invalid,
    // so they must answer false.
    std::unique_ptr<TMarker[]> array(new TMarker[3]);
    EXPECT_FALSE(array[0].IsOnHeap());
    EXPECT_FALSE(array[1].IsOnHeap());

    PlainBase* mixed = new MixedObject;
    // The cast adjusts the pointer, so the TObject part is asked about its own status although its
    // address differs from the one new returned.
    MixedObject* asRoot = static_cast<MixedObject*>(mixed);
    EXPECT_TRUE(asRoot->IsOnHeap());
    EXPECT_FALSE(asRoot->member.IsOnHeap());
    delete mixed; // through the non-ROOT base: TObject's operator delete releases the block
}

TEST(TObjectTest, CopiesAreNeitherOwnedNorListed)
{
    // Copying kCanDelete would let a pad delete a copy held by value.
    std::unique_ptr<TMarker> owned(new TMarker(1, 2, 25));
    owned->SetBit(TObject::kCanDelete);
    // The source is on the heap with kCanDelete set, the copy is a local: neither property may
    // travel with the copy constructor.
    TMarker copy(*owned);
    EXPECT_FALSE(copy.TestBit(TObject::kCanDelete));
    EXPECT_FALSE(copy.IsOnHeap());
    // Heap status follows the place where the new object lives, not its source, so a copy made
    // with new answers true.
    std::unique_ptr<TMarker> heapCopy(new TMarker(*owned));
    EXPECT_TRUE(heapCopy->IsOnHeap());
    TMarker assigned(0, 0, 1);
    // Assignment takes over the marker attributes, here style 25, while the target keeps its own
    // heap status and ownership bit.
    assigned = *owned;
    EXPECT_FALSE(assigned.IsOnHeap());
    EXPECT_FALSE(assigned.TestBit(TObject::kCanDelete));
    EXPECT_EQ(assigned.GetMarkerStyle(), 25);
}

// Also checks that the printf-style arguments are already expanded when the handler gets the text.
TEST(TErrorTest, MessagesReachTheHandlerAboveTheIgnoreLevel)
{
    CapturedMessages capture;
    const auto& captured = capture.all();
    Error("TFreeType::SetTextFont", "font file %s not found in path %s", "Helvetica.dfont", "/no/fonts");
    Warning("TFreeType::SetTextFont", "using default font %s", "Helvetica.dfont");
    // The ignore level is a global, so it is saved here and restored before the assertions, where
    // an early return could otherwise skip the restore.
    const Int_t saved = gErrorIgnoreLevel;
    gErrorIgnoreLevel = kError;
    Warning("Dropped", "below the ignore level");
    Error("Kept", "at the ignore level");
    gErrorIgnoreLevel = saved;
    // Four messages were sent and three arrive: with the level at kError the warning is dropped,
    // while an error exactly at that level still passes.
    ASSERT_EQ(captured.size(), 3u);
    EXPECT_EQ(captured[0].level, kError);
    EXPECT_EQ(captured[0].location, "TFreeType::SetTextFont");
    EXPECT_EQ(captured[0].text, "font file Helvetica.dfont not found in path /no/fonts");
    EXPECT_EQ(captured[1].level, kWarning);
    EXPECT_EQ(captured[2].location, "Kept");
}

TEST(TErrorTest, DefaultHandlerWritesRootsFormat)
{
    // The default handler is called directly, so its stderr output is compared without going
    // through Error or the ignore level. The kFALSE argument asks it not to abort.
    testing::internal::CaptureStderr();
    DefaultErrorHandler(kError, kFALSE, "TPad::Range", "illegal world coordinates range");
    DefaultErrorHandler(kWarning, kFALSE, "TFreeType::SetTextFont", "using default font x");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Error in <TPad::Range>: illegal world coordinates range\n"
              "Warning in <TFreeType::SetTextFont>: using default font x\n");
}

TEST(TEnvTest, FontPathDefaultsToRootsysFontsAndCanBeSet)
{
    EXPECT_STREQ(gEnv->GetValue("Root.TTFontPath", "$(ROOTSYS)/fonts"), "$(ROOTSYS)/fonts");
    // A different fallback is passed on purpose: getting the fonts path back proves that the value
    // is stored in the table and did not come from the previous call's default.
    EXPECT_STREQ(gEnv->GetValue("Root.TTFontPath", "other"), "$(ROOTSYS)/fonts");
    EXPECT_STREQ(gEnv->GetValue("Nimbrel.Unset", "fallback"), "fallback");
    gEnv->SetValue("Root.TTFontPath", "/opt/fonts:$HOME/fonts");
    // The value comes back unexpanded; replacing $HOME is left to whoever uses the path.
    EXPECT_STREQ(gEnv->GetValue("Root.TTFontPath", "$(ROOTSYS)/fonts"), "/opt/fonts:$HOME/fonts");
    // gEnv is shared by the whole process, so the default is put back for later tests.
    gEnv->SetValue("Root.TTFontPath", "$(ROOTSYS)/fonts");
}

TEST(TSystemTest, BaseNameIsThePartAfterTheLastSlash)
{
    CapturedMessages capture;
    const auto& captured = capture.all();
    struct Case {
        const char* what;
        const char* path;
        const char* expected;
    };
    const Case cases[] = {
        {"nested", "a/b/Helvetica.dfont", "Helvetica.dfont"},
        {"plain name", "Helvetica.dfont", "Helvetica.dfont"},
        {"root itself", "/", "/"},
        {"trailing slash", "fonts/", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_STREQ(gSystem->BaseName(c.path), c.expected);
    }
    // Null gives null back and one error. The count of one also proves that the four paths above,
    // including the empty result for "fonts/", were handled without a message.
    EXPECT_EQ(gSystem->BaseName(nullptr), nullptr);
    ASSERT_EQ(captured.size(), 1u);
    EXPECT_EQ(captured[0].location, "TSystem::BaseName");
}

// A scratch folder tree: first/ holds a directory named like the font, second/ the font itself.
class WhichTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // This must be a writable array, because mkdtemp replaces the X characters in place with
        // the name it created.
        char pattern[] = "/tmp/nimbrel-which-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        root = pattern;
        ::mkdir((root + "/first").c_str(), 0755);
        ::mkdir((root + "/first/Helvetica.dfont").c_str(), 0755);
        ::mkdir((root + "/second").c_str(), 0755);
        // The temporary stream is destroyed at the end of the statement, which flushes and closes
        // the file before any search looks at it.
        std::ofstream(root + "/second/Helvetica.dfont") << "font";
        ::mkdir((root + "/third").c_str(), 0755);
        std::ofstream(root + "/third/Helvetica.dfont") << "font";
    }
    void TearDown() override
    {
        const std::string command = "rm -rf '" + root + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }
    std::string which(const std::string& search, EAccessMode mode = kReadPermission)
    {
        // Which returns an array allocated with new[] that the caller owns, or null when nothing
        // matches. The text is copied before the array is released, and null becomes "(none)" so
        // that it can be compared as a string.
        char* found = gSystem->Which(search.c_str(), "Helvetica.dfont", mode);
        const std::string result = found ? found : "(none)";
        delete[] found;
        return result;
    }
    std::string root;
};

TEST_F(WhichTest, SearchesTheListInOrderForARegularFile)
{
    // A directory of the same name is not the file, and later entries must not win.
    EXPECT_EQ(which(root + "/first:" + root + "/second:" + root + "/third"),
              root + "/second/Helvetica.dfont");
    EXPECT_EQ(which(root + "/first"), "(none)");
    // The file was created by an ofstream, which sets no execute permission, so asking for execute
    // access must find nothing although the file exists.
    EXPECT_EQ(which(root + "/second", kExecutePermission), "(none)");
}

TEST_F(WhichTest, ExpandsVariablesHomeAndRelativeEntries)
{
    ::setenv("NIMBREL_TEST_ROOTSYS", root.c_str(), 1);
    ::unsetenv("NIMBREL_TEST_UNSET");
    EXPECT_EQ(which("$(NIMBREL_TEST_ROOTSYS)/second"), root + "/second/Helvetica.dfont");
    EXPECT_EQ(which("$NIMBREL_TEST_ROOTSYS/third"), root + "/third/Helvetica.dfont");
    // An unset variable spoils just its own entry; the search has to go on to the next one.
    EXPECT_EQ(which("$(NIMBREL_TEST_UNSET)/second:" + root + "/third"), root + "/third/Helvetica.dfont");

    const char* savedHome = std::getenv("HOME");
    // The value is copied because the following setenv may invalidate the pointer getenv returned.
    const std::string home = savedHome ? savedHome : "";
    ::setenv("HOME", root.c_str(), 1);
    EXPECT_EQ(which("~/second"), root + "/second/Helvetica.dfont");
    ::setenv("HOME", home.c_str(), 1);

    // With a null buffer getcwd allocates the result itself, so it is released with free. The
    // working directory belongs to the whole process; the check in between is an EXPECT, so even
    // when it fails the directory is changed back.
    char* cwd = ::getcwd(nullptr, 0);
    ASSERT_EQ(::chdir(root.c_str()), 0);
    EXPECT_EQ(which("second"), root + "/second/Helvetica.dfont");
    ASSERT_EQ(::chdir(cwd), 0);
    std::free(cwd);
}

TEST_F(WhichTest, SkipsUnreadableFiles)
{
    // The permission bits do not stop the superuser from reading, so the premise of this test
    // would not hold.
    if (::geteuid() == 0) {
        GTEST_SKIP() << "root reads every file";
    }
    ::chmod((root + "/second/Helvetica.dfont").c_str(), 0);
    EXPECT_EQ(which(root + "/second:" + root + "/third"), root + "/third/Helvetica.dfont");
}

TEST(TApplicationTest, OnlyTheFirstApplicationBecomesCurrent)
{
    CapturedMessages capture;
    const auto& captured = capture.all();
    // A precondition: an application left over from another test would make the first one below
    // look like the second.
    ASSERT_EQ(gApplication, nullptr);
    std::unique_ptr<TApplication> first(new TApplication("RootApp", nullptr, nullptr));
    EXPECT_EQ(gApplication, first.get());
    std::unique_ptr<TApplication> second(new TApplication("RootApp", nullptr, nullptr));
    EXPECT_EQ(gApplication, first.get());
    ASSERT_EQ(captured.size(), 1u);
    EXPECT_EQ(captured[0].text, "only one instance of TApplication allowed");
    // The second application goes first, to show that destroying one that never became current
    // leaves the pointer alone. Destroying the current one then resets it to null.
    second.reset();
    EXPECT_EQ(gApplication, first.get());
    first.reset();
    EXPECT_EQ(gApplication, nullptr);
}

// The hook is a plain function pointer and cannot carry state, so it hands out its back end
// through this variable.
TVirtualX* hookedBackEnd = nullptr;
TVirtualX* hook()
{
    return hookedBackEnd;
}

TEST(TVirtualXTest, InstallingAndRemovingTheBackEnd)
{
    // gVirtualX starts and ends as the batch back end; the per-thread hook overrides it.
    EXPECT_EQ(gVirtualX, gGXBatch);
    TVirtualX installed("Test", "installed back end");
    gVirtualX = &installed;
    EXPECT_EQ(TVirtualX::Instance(), &installed);
    TVirtualX other("Other", "hooked back end");
    hookedBackEnd = &other;
    // Although gVirtualX was set to the installed back end, the hook's answer wins as long as the
    // pointer is set.
    gPtr2VirtualX = &hook;
    EXPECT_EQ(gVirtualX, &other);
    // Both back ends are locals of this test, so the hook and the pointer must be reset before
    // they go out of scope.
    gPtr2VirtualX = nullptr;
    gVirtualX = gGXBatch;
    EXPECT_EQ(gVirtualX, gGXBatch);
}

TEST(TColorTest, PaletteGreysAndCompanions)
{
    struct Case {
        const char* what;
        Int_t number;
        Float_t r, g, b;
    };
    const Case cases[] = {
        {"white", 0, 1, 1, 1},
        {"black", 1, 0, 0, 0},
        {"red", 2, 1, 0, 0},
        {"near-white", 10, 0.999f, 0.999f, 0.999f},
        {"grey 12", 12, 0.3f, 0.3f, 0.3f},
        {"histogram fill grey", 17, 0.8f, 0.8f, 0.8f},
        {"pad grey", 19, 0.95f, 0.95f, 0.95f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TColor* color = gROOT->GetColor(c.number);
        ASSERT_NE(color, nullptr);
        EXPECT_EQ(color->GetRed(), c.r);
        EXPECT_EQ(color->GetGreen(), c.g);
        EXPECT_EQ(color->GetBlue(), c.b);
    }
    // Numbers without a colour give null and not a substitute, so a caller has to check the
    // result.
    EXPECT_EQ(gROOT->GetColor(999), nullptr);
    EXPECT_EQ(gROOT->GetColor(-1), nullptr);
    // The hue ramp runs from violet (51) to red (100).
    EXPECT_EQ(gROOT->GetColor(100)->GetRed(), 1.0f);
    EXPECT_GT(gROOT->GetColor(51)->GetBlue(), gROOT->GetColor(51)->GetGreen());

    // 19's bright companion would be 1.14 without the clamp; its dark one is 0.7 × 0.95.
    EXPECT_EQ(TColor::GetColorBright(19), 169);
    EXPECT_EQ(gROOT->GetColor(169)->GetRed(), 1.0f);
    EXPECT_EQ(TColor::GetColorDark(19), 119);
    EXPECT_FLOAT_EQ(gROOT->GetColor(119)->GetRed(), 0.665f);
    EXPECT_EQ(TColor::GetColorDark(-3), -1);
}

TEST(TColorTest, GreyscaleModeTurnsChannelsIntoTheGreyValue)
{
    const TColor* red = gROOT->GetColor(2);
    // Pure red has channels 1, 0, 0, so its grey value is the red weight alone, 0.299.
    EXPECT_EQ(red->GetGrayscale(), 0.299f);
    // The mode is global and takes effect when a channel is read: the pointer fetched earlier now
    // reports grey. The stored channels are not overwritten, which the final read of 1.0 confirms.
    TColor::SetGrayscale(kTRUE);
    EXPECT_EQ(red->GetRed(), 0.299f);
    EXPECT_EQ(red->GetGreen(), 0.299f);
    TColor::SetGrayscale(kFALSE);
    EXPECT_EQ(red->GetRed(), 1.0f);
}

} // namespace
