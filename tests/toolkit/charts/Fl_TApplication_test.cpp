#include "toolkit/charts/Fl_TApplication.h"

#include <string>

#include <FL/Fl.H>
#include <gtest/gtest.h>

#include "TApplication.h"
#include "TCanvas.h"
#include "TROOT.h"
#include "TVirtualX.h"
#include "rootMessages.h"

#include "toolkit/charts/Fl_TPad.h"
#include "toolkit/charts/TGFltk.h"

// FLTK's display connection, declared as FLTK's X11 header does (that header's macros clash with
// the test framework's).
struct _XDisplay;
extern _XDisplay* fl_display;

// What the load leaves behind, without any display: the silent path builds its charts this way.

namespace {

TEST(ChartApplicationTest, LoadInstallsApplicationBackEndAndSharedCanvas)
{
    ASSERT_NE(gApplication, nullptr);
    EXPECT_NE(dynamic_cast<TGFltk*>(gVirtualX), nullptr);
    EXPECT_EQ(std::string(gVirtualX->GetName()), "Fltk");
    EXPECT_EQ(std::string(gVirtualX->GetTitle()), "ROOT interface to Fltk");
    EXPECT_EQ(gPtr2VirtualX, nullptr);
    ASSERT_NE(tapp.canvas(), nullptr);
    EXPECT_EQ(std::string(tapp.canvas()->GetName()), "myCanvas");
    EXPECT_FALSE(tapp.canvas()->IsBatch());
    // ROOTSYS is set (by the test environment or to the bundle's resources).
    EXPECT_NE(getenv("ROOTSYS"), nullptr);
}

TEST(ChartApplicationTest, PadsHangUnderTheSharedCanvasWithoutAWindowOrDisplay)
{
    Fl_TPad* pad = new Fl_TPad(0, 0, 200, 100, "chart");
    EXPECT_TRUE(pad->IsOnHeap());
    EXPECT_EQ(pad->GetCanvas(), tapp.canvas());
    EXPECT_EQ(std::string(pad->GetName()), "chart");
    EXPECT_EQ(std::string(pad->GetTitle()), "chart");
    // Sized to the widget: ROOT's conversions span its 200 × 100 pixels.
    EXPECT_EQ(pad->XtoPixel(1.0), 200);
    EXPECT_EQ(pad->YtoPixel(0.0), 100);
    // Nothing opened a display or showed a window.
    EXPECT_EQ(fl_display, nullptr);
    EXPECT_EQ(Fl::first_window(), nullptr);
    // Released through the widget base with ROOT's allocator.
    delete static_cast<::Fl_Widget*>(pad);
}

TEST(ChartApplicationTest, ASecondStartUpMakesOnlyACanvas)
{
    TVirtualX* installed = gVirtualX;
    TApplication* application = gApplication;
    testutil::RootMessages messages;
    {
        Fl_TApplication second;
        EXPECT_EQ(gApplication, application);
        EXPECT_EQ(gVirtualX, installed);
        ASSERT_NE(second.canvas(), nullptr);
        EXPECT_NE(second.canvas(), tapp.canvas());
    }
    // Its end leaves the installed back end alone.
    EXPECT_EQ(gVirtualX, installed);
    EXPECT_TRUE(messages.lines().empty());
    tapp.canvas()->cd();
}

TEST(ChartApplicationTest, DeletingTheInstalledBackEndFallsBackToBatch)
{
    testutil::useBundleFonts();
    TVirtualX* installed = gVirtualX;
    {
        TGFltk other("Other", "second back end");
        // Not installed: its end changes nothing.
    }
    EXPECT_EQ(gVirtualX, installed);

    TGFltk* replacement = new TGFltk("Fltk", "ROOT interface to Fltk");
    gVirtualX = replacement;
    delete replacement;
    EXPECT_EQ(gVirtualX, gGXBatch);
    EXPECT_TRUE(gROOT->IsBatch());
    gROOT->SetBatch(kFALSE);
    gVirtualX = installed;
}

} // namespace
