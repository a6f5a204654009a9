// The About selector of the built plug-in, called through our host in this process. The plug-in and
// this test share the toolkit library, so timers added here run inside the About box's own loop and
// act on its window as a user would.

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <gtest/gtest.h>

#include "host/Document.h"
#include "host/Driver.h"
#include "host/PluginLoader.h"
#include "host/Session.h"

namespace {

constexpr const char* kPage = "https://nimbrel.org/documentation/compress_dynamic_range_e.php";

PluginMainProc entry()
{
    return reinterpret_cast<PluginMainProc>(nimbrel::host::loadPluginMain(NIMBREL_PLUGIN_PATH));
}

// What a script saw of the box, and whether the watchdog had to close it.
struct AboutRun {
    std::function<void(Fl_Window&)> act;
    bool acted = false;
    bool timedOut = false;
    int width = 0;
    int height = 0;
    bool modal = false;
};

Fl_Window* aboutWindow()
{
    for (Fl_Window* w = Fl::first_window(); w != nullptr; w = Fl::next_window(w)) {
        if (w->shown() && w->w() == 330 && w->h() == 205) {
            return w;
        }
    }
    return nullptr;
}

void wake(void*) {}

void script(void* data)
{
    AboutRun& run = *static_cast<AboutRun*>(data);
    Fl_Window* window = aboutWindow();
    if (window == nullptr || !window->visible()) {
        Fl::repeat_timeout(0.05, script, data);
        return;
    }
    run.width = window->w();
    run.height = window->h();
    run.modal = window->modal() != 0;
    run.acted = true;
    run.act(*window);
    // Events from the server end the toolkit's wait; events handed to it here do not, so a timer
    // does, as the next event would. Its delay must outlast the lateness of this call, which the
    // toolkit subtracts from timers added here (it would fire within this very pass otherwise).
    Fl::add_timeout(0.25, wake, data);
}

// Closes a box that did not close by itself, so that a failing test ends.
void watchdog(void* data)
{
    AboutRun& run = *static_cast<AboutRun*>(data);
    if (Fl_Window* window = aboutWindow()) {
        run.timedOut = true;
        window->hide();
    }
}

// Calls the About selector with the script running inside its loop; returns the result.
std::int16_t runAbout(nimbrel::host::Session& session, AboutRun& run)
{
    Fl::add_timeout(0.1, script, &run);
    Fl::add_timeout(20.0, watchdog, &run);
    const std::int16_t result = nimbrel::host::runAbout(session, entry());
    Fl::remove_timeout(script, &run);
    Fl::remove_timeout(wake, &run);
    Fl::remove_timeout(watchdog, &run);
    return result;
}

void mouse(Fl_Window& window, int event, int x, int y)
{
    Fl::e_x = x;
    Fl::e_y = y;
    Fl::e_x_root = window.x() + x;
    Fl::e_y_root = window.y() + y;
    Fl::e_keysym = FL_Button + 1;
    Fl::e_state = event == FL_PUSH ? FL_BUTTON1 : 0;
    Fl::e_clicks = 0;
    Fl::e_is_click = 0;
    Fl::handle(event, &window);
}

// A stand-in browser: an executable "xdg-open" first in PATH that writes its argument count and its
// arguments, one per line, into a log file.
class StandInBrowser {
public:
    StandInBrowser()
    {
        char pattern[] = "/tmp/nimbrel-browser-XXXXXX";
        folder = mkdtemp(pattern);
        log = folder + "/arguments";
        const std::string program = folder + "/xdg-open";
        std::ofstream(program) << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" << log << "'\n";
        chmod(program.c_str(), 0755);
        const char* path = getenv("PATH");
        oldPath = path != nullptr ? path : "";
        setenv("PATH", (folder + ":" + oldPath).c_str(), 1);
    }
    ~StandInBrowser()
    {
        setenv("PATH", oldPath.c_str(), 1);
        std::remove(log.c_str());
        std::remove((folder + "/xdg-open").c_str());
        rmdir(folder.c_str());
    }
    /// The lines of the log; empty when the browser never ran.
    std::vector<std::string> lines() const
    {
        std::vector<std::string> result;
        std::ifstream in(log);
        for (std::string line; std::getline(in, line);) {
            result.push_back(line);
        }
        return result;
    }

private:
    std::string folder;
    std::string log;
    std::string oldPath;
};

class AboutBoxTest : public ::testing::Test {
protected:
    nimbrel::host::Document document{4, 3, 8};
};

// Fault: the page opened through a shell or split into words, or the box left open after it.
TEST_F(AboutBoxTest, LearnMoreOpensThePageAsOneArgumentAndCloses)
{
    StandInBrowser browser;
    nimbrel::host::Session session(document);
    AboutRun run;
    run.act = [](Fl_Window& window) {
        mouse(window, FL_PUSH, 95, 180); // inside "Learn More" (55, 170, 80, 20)
        mouse(window, FL_RELEASE, 95, 180);
    };
    EXPECT_EQ(runAbout(session, run), 0);
    EXPECT_TRUE(run.acted);
    EXPECT_FALSE(run.timedOut) << "the box stayed open after Learn More";
    EXPECT_EQ(run.width, 330);
    EXPECT_EQ(run.height, 205);
    EXPECT_TRUE(run.modal);
    EXPECT_EQ(browser.lines(), (std::vector<std::string>{"1", kPage}));
    EXPECT_EQ(aboutWindow(), nullptr);
}

// A press anywhere else closes the box on the press itself; "Learn More" pressed but released outside
// it opens nothing. Faults: closing on the release only, or the covering button taking the press meant
// for "Learn More".
TEST_F(AboutBoxTest, PressOutsideLearnMoreClosesAtOnce)
{
    struct Case {
        const char* what;
        int x;
        int y;
    };
    const Case cases[] = {
        {"on the title", 165, 20},
        {"on a description line", 150, 130},
        {"in the bottom right corner", 320, 200},
        {"just left of Learn More", 54, 180},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        StandInBrowser browser;
        nimbrel::host::Session session(document);
        AboutRun run;
        run.act = [&k](Fl_Window& window) { mouse(window, FL_PUSH, k.x, k.y); };
        EXPECT_EQ(runAbout(session, run), 0);
        EXPECT_TRUE(run.acted);
        EXPECT_FALSE(run.timedOut) << "the press did not close the box";
        EXPECT_TRUE(browser.lines().empty());
    }
}

// What the toolkit does when the window system's close box is clicked (WM_DELETE_WINDOW).
void closeBox(Fl_Window& window)
{
    Fl::handle(FL_CLOSE, &window);
}

// Fault: a loop that waits for its buttons only and never ends when the window is closed.
TEST_F(AboutBoxTest, CloseBoxAndEscapeClose)
{
    struct Case {
        const char* what;
        std::function<void(Fl_Window&)> act;
    };
    const Case cases[] = {
        {"the window system's close box", closeBox},
        {"Escape",
         [](Fl_Window& window) {
             static char none[] = "";
             Fl::e_keysym = FL_Escape;
             Fl::e_text = none;
             Fl::e_length = 0;
             Fl::e_state = 0;
             Fl::handle(FL_KEYBOARD, &window);
         }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        StandInBrowser browser;
        nimbrel::host::Session session(document);
        AboutRun run;
        run.act = k.act;
        EXPECT_EQ(runAbout(session, run), 0);
        EXPECT_TRUE(run.acted);
        EXPECT_FALSE(run.timedOut);
        EXPECT_TRUE(browser.lines().empty());
    }
}

// The About selector leaves the data block and every host handle alone: after Parameters made and
// locked the block, About calls no host procedure and does not unlock it.
TEST_F(AboutBoxTest, AboutTouchesNoDataBlock)
{
    nimbrel::host::Session session(document);
    ASSERT_EQ(session.call(entry(), kSelectorParameters), 0);
    const std::intptr_t block = session.dataWord();
    ASSERT_NE(block, 0);
    session.log().clear();

    AboutRun run;
    run.act = [](Fl_Window& window) { mouse(window, FL_PUSH, 165, 20); };
    EXPECT_EQ(runAbout(session, run), 0);
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(session.dataWord(), block);
    std::ostringstream calls;
    for (const nimbrel::host::CallRecord& r : session.log().records()) {
        if (r.call != "PluginMain" && r.call != "result") {
            calls << r.call << " ";
        }
    }
    EXPECT_EQ(calls.str(), "") << "host procedures called during About";
}

} // namespace
