// Loads the plug-in given as the first argument through our host, calls About, and prints the texts
// of the About box's widgets one per line once it is shown; then closes the box. With a second
// argument, also writes a screenshot of the box there (PNG). Exit status 0 when the box was seen,
// 1 otherwise.

#include <cstdio>
#include <memory>
#include <string>

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>

#include "pngWriter.h"

#include "host/Document.h"
#include "host/Driver.h"
#include "host/PluginLoader.h"
#include "host/Session.h"

namespace {

const char* screenshot = nullptr;
bool seen = false;

Fl_Window* aboutWindow()
{
    for (Fl_Window* w = Fl::first_window(); w != nullptr; w = Fl::next_window(w)) {
        if (w->shown() && w->w() == 330 && w->h() == 205) {
            return w;
        }
    }
    return nullptr;
}

void shoot(void* data)
{
    Fl_Window* window = static_cast<Fl_Window*>(data);
    window->redraw();
    Fl::flush();
    window->make_current();
    std::unique_ptr<unsigned char[]> rgb(fl_read_image(nullptr, 0, 0, window->w(), window->h()));
    if (!rgb || !testutil::writePng(screenshot, rgb.get(), window->w(), window->h())) {
        std::fprintf(stderr, "aboutProbe: cannot write %s\n", screenshot);
    }
    window->hide(); // as the close box does
}

void printAndClose(void*)
{
    Fl_Window* window = aboutWindow();
    if (window == nullptr || !window->visible()) {
        Fl::repeat_timeout(0.05, printAndClose);
        return;
    }
    seen = true;
    for (int i = 0; i < window->children(); ++i) {
        if (const char* label = window->child(i)->label()) {
            std::printf("%s\n", label);
        }
    }
    std::fflush(stdout);
    if (screenshot != nullptr) {
        Fl::add_timeout(0.3, shoot, window); // once the box is drawn
    } else {
        window->hide(); // as the close box does
    }
}

void giveUp(void*)
{
    if (Fl_Window* window = aboutWindow()) {
        window->hide();
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: aboutProbe PLUGIN [SCREENSHOT.png]\n");
        return 2;
    }
    screenshot = argc > 2 ? argv[2] : nullptr;
    try {
        const auto entry = reinterpret_cast<PluginMainProc>(nimbrel::host::loadPluginMain(argv[1]));
        nimbrel::host::Document document(4, 3, 8);
        nimbrel::host::Session session(document);
        Fl::add_timeout(0.2, printAndClose);
        Fl::add_timeout(20.0, giveUp);
        nimbrel::host::runAbout(session, entry);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "aboutProbe: %s\n", e.what());
        return 1;
    }
    return seen ? 0 : 1;
}
