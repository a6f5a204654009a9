// The dialog's modal run of the built plug-in, called through our host in this process. The plug-in
// and this test share the toolkit library, so timers added here run inside the dialog's own loop and
// act on its window as a user would: keys and clicks go through the toolkit's event handling.

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <FL/Fl.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Window.H>
#include <gtest/gtest.h>

#include "host/Document.h"
#include "host/Driver.h"
#include "host/PluginLoader.h"
#include "host/Session.h"

namespace {

PluginMainProc entry()
{
    return reinterpret_cast<PluginMainProc>(nimbrel::host::loadPluginMain(NIMBREL_PLUGIN_PATH));
}

Fl_Window* dialogWindow()
{
    for (Fl_Window* w = Fl::first_window(); w != nullptr; w = Fl::next_window(w)) {
        if (w->shown() && w->w() >= 1000 && w->h() >= 665) {
            return w;
        }
    }
    return nullptr;
}

Fl_Widget* findByLabel(Fl_Group& group, const std::string& label)
{
    for (int i = 0; i < group.children(); ++i) {
        Fl_Widget* child = group.child(i);
        if (child->label() != nullptr && label == child->label()) {
            return child;
        }
        if (Fl_Group* inner = child->as_group()) {
            if (Fl_Widget* found = findByLabel(*inner, label)) {
                return found;
            }
        }
    }
    return nullptr;
}

void key(Fl_Window& window, int keysym)
{
    Fl::e_keysym = keysym;
    Fl::e_state = 0;
    Fl::e_text = const_cast<char*>("");
    Fl::e_length = 0;
    Fl::handle(FL_KEYBOARD, &window);
}

void click(Fl_Window& window, Fl_Widget& widget)
{
    for (int event : {FL_PUSH, FL_RELEASE}) {
        Fl::e_x = widget.x() + widget.w() / 2;
        Fl::e_y = widget.y() + widget.h() / 2;
        Fl::e_x_root = window.x() + Fl::e_x;
        Fl::e_y_root = window.y() + Fl::e_y;
        Fl::e_keysym = FL_Button + 1;
        Fl::e_state = event == FL_PUSH ? FL_BUTTON1 : 0;
        Fl::e_clicks = 0;
        Fl::e_is_click = event == FL_RELEASE;
        Fl::handle(event, &window);
    }
}

// The steps a user takes in the dialog, one per timer tick once the dialog is shown.
struct Script {
    std::vector<std::function<void(Fl_Window&)>> steps;
    std::size_t next = 0;
    bool timedOut = false;
    bool stillShownBeforeLastStep = false;
};

void wake(void*) {}

void runScript(void* data)
{
    Script& script = *static_cast<Script*>(data);
    Fl_Window* window = dialogWindow();
    if (window == nullptr || !window->visible() || script.next >= script.steps.size()) {
        if (script.next < script.steps.size()) {
            Fl::repeat_timeout(0.05, runScript, data);
        }
        return;
    }
    if (script.next + 1 == script.steps.size()) {
        script.stillShownBeforeLastStep = window->shown() != 0;
    }
    script.steps[script.next++](*window);
    // Events handed to the toolkit here do not end its wait; a timer does.
    Fl::add_timeout(0.25, wake, data);
    if (script.next < script.steps.size()) {
        Fl::add_timeout(0.3, runScript, data);
    }
}

// Closes a dialog that did not close by itself, so that a failing test ends.
void watchdog(void* data)
{
    if (Fl_Window* window = dialogWindow()) {
        static_cast<Script*>(data)->timedOut = true;
        window->do_callback();
    }
}

class DialogRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        home = std::filesystem::temp_directory_path() / ("nimbrel-dialog-" + std::to_string(::getpid()));
        std::filesystem::create_directories(home);
        ::setenv("HOME", home.c_str(), 1);
        ::setenv("XDG_CACHE_HOME", (home / "cache").c_str(), 1);
        ::unsetenv("NIMBREL_DISPLAY_PROFILE");
    }
    void TearDown() override { std::filesystem::remove_all(home); }

    std::filesystem::path preferences() const { return home / ".fltk/nimbrel.org/nimbrel 3.0.1.prefs"; }

    // Runs the dialog of a small document with the script acting in it; returns the result.
    std::int16_t run(Script& script)
    {
        nimbrel::host::Document document(64, 48, 16);
        for (int p = 0; p < 3; ++p) {
            for (int y = 0; y < document.height; ++y) {
                for (int x = 0; x < document.width; ++x) {
                    document.setSample(p, x, y, (x * 512 + y * 128 + p * 4000) % 32768);
                }
            }
        }
        nimbrel::host::Session session(document);
        Fl::add_timeout(0.1, runScript, &script);
        Fl::add_timeout(60.0, watchdog, &script);
        const std::int16_t result = nimbrel::host::runFilter(session, entry());
        Fl::remove_timeout(runScript, &script);
        Fl::remove_timeout(wake, &script);
        Fl::remove_timeout(watchdog, &script);
        written = session.samplesWritten();
        return result;
    }

    std::filesystem::path home;
    std::uint64_t written = 0;
};

// Closing the dialog in any way but OK ends the run as Cancel: nothing written, nothing rendered.
TEST_F(DialogRun, CloseBoxAndEscapeEndLikeCancel)
{
    struct Case {
        const char* what;
        std::function<void(Fl_Window&)> close;
    };
    const Case cases[] = {
        {"Escape", [](Fl_Window& w) { key(w, FL_Escape); }},
        {"close box", [](Fl_Window& w) { w.do_callback(); }},
        {"Cancel", [](Fl_Window& w) { click(w, *findByLabel(w, "Cancel")); }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Script script;
        script.steps = {k.close};
        EXPECT_EQ(run(script), -128);
        EXPECT_FALSE(script.timedOut);
        EXPECT_FALSE(std::filesystem::exists(preferences()));
        EXPECT_EQ(written, 0u);
    }
}

// "Defaults" and "Fit" act without ending the loop; Return then presses OK, which saves the
// preferences and renders.
TEST_F(DialogRun, DefaultsAndFitKeepTheDialogAndReturnRenders)
{
    Script script;
    script.steps = {
        [](Fl_Window& w) { click(w, *findByLabel(w, "Defaults")); },
        [](Fl_Window& w) { click(w, *findByLabel(w, "Fit")); },
        [](Fl_Window& w) { key(w, FL_Enter); },
    };
    const std::int16_t result = run(script);
    EXPECT_FALSE(script.timedOut);
    EXPECT_TRUE(script.stillShownBeforeLastStep);
    EXPECT_EQ(script.next, script.steps.size());
    EXPECT_TRUE(std::filesystem::exists(preferences()));
    EXPECT_EQ(result, 0);
    EXPECT_EQ(written, 64u * 48u * 3u);
}

} // namespace
