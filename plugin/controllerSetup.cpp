#include <fcntl.h>
#include <libintl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include <FL/fl_ask.H>
#include <sigc++/sigc++.h>

#include "json_spirit_reader.h"
#include "json_spirit_value.h"
#include "json_spirit_writer.h"

#include "image/utilities/json_spirit_helpers.h"
#include "image/utilities/platformUtilities.h"
#include "operators/NimbrelUI.h"
#include "platform/hostapi/HostInterface.h"
#include "plugin/OrvPSImageUI.h"
#include "plugin/nimbrel_plugin.h"
#include "toolkit/fltk/Fl_Button.h"
#include "toolkit/fltk/Fl_Double_Window.h"
#include "toolkit/fltk/Fl_Light_Button.h"
#include "toolkit/fltk/Fl_Return_Button.h"
#include "toolkit/fltk/Fl_Slider.h"
#include "toolkit/widgets/OrvPSImageNavigator.h"
#include "toolkit/widgets/OrvPSImageScroll.h"

namespace {

constexpr const char* kPreferencesFileName = "nimbrel 3.0.1.prefs";
constexpr int kDialogWidth = 1000;
constexpr int kDialogHeight = 665;
constexpr double kDefaultLargestZoom = 10.0;
// Saved coordinates beyond these are damage, not a screen position.
constexpr std::int64_t kLargestCoordinate = 1 << 20;
// Saved zoom divisors beyond this are damage: no document is that many times the preview's size.
constexpr double kLargestZoom = 65536.0;

void showAlert(const char* message)
{
    fl_alert("%s", message);
}

// The integer of `key`, when it is one of at most `limit` in magnitude.
bool readCoordinate(const json_spirit::Object& object, const char* key, std::int64_t limit, int& out)
{
    const json_spirit::Value& value = json_spirit::find_value(object, key);
    if (value.type() != json_spirit::int_type || value.is_uint64()) {
        return false;
    }
    const std::int64_t v = value.get_int64();
    if (v < -limit || v > limit) {
        return false;
    }
    out = static_cast<int>(v);
    return true;
}

} // namespace

nimbrel_plugin::AlertFunction nimbrel_plugin::alert = showAlert;

void getPrefsFile(char* buffer, int size)
{
    // The vendor folder comes from the store of another application name: the store parses the file
    // of the application it is opened for, and that file is ours, in JSON. Parsing it as the
    // store's own format crashes the toolkit on some contents, and a store that finds something
    // to save would overwrite it.
    char folder[orv::kPathBufferSize] = "";
    orv::getUserPrefsDirectory(folder, sizeof folder);
    const std::string path =
        folder[0] != '\0' ? std::string(folder) + "/" + kPreferencesFileName : std::string();
    orv::detail::copyToBuffer(path, buffer, size);
}

void nimbrel_plugin::init()
{
    state = 0;

    // The document options and the document image, both ways, and what their changes recompute.
    sigc::signal<void, char>& panoramaPressed = documentOptions->panoramaButton->sig_value;
    panoramaPressed.connect(
        sigc::mem_fun(psImage, static_cast<void (OrvPSImage::*)(char)>(&OrvPSImage::panorama)));
    documentOptions->zenithButton->sig_value.connect(
        sigc::mem_fun(psImage, static_cast<void (OrvPSImage::*)(char)>(&OrvPSImage::zenith)));
    documentOptions->nadirButton->sig_value.connect(
        sigc::mem_fun(psImage, static_cast<void (OrvPSImage::*)(char)>(&OrvPSImage::nadir)));
    documentOptions->sig_profile.connect(
        sigc::mem_fun(psImage, static_cast<void (OrvPSImage::*)(std::string)>(&OrvPSImage::profile)));
    psImage.sig_panorama.connect(sigc::mem_fun(*documentOptions, &OrvPSImageUI::panorama));
    fltk::Fl_Light_Button* zenith = documentOptions->zenithButton;
    fltk::Fl_Light_Button* nadir = documentOptions->nadirButton;
    psImage.sig_zenith.connect([zenith](char on) { zenith->value(on); });
    psImage.sig_nadir.connect([nadir](char on) { nadir->value(on); });
    psImage.sig_profile.connect(sigc::mem_fun(*documentOptions, &OrvPSImageUI::profile));
    psImage.sig_panorama.connect(sigc::hide(sigc::mem_fun(*this, &nimbrel_plugin::tonemap)));
    psImage.sig_zenith.connect(sigc::hide(sigc::mem_fun(*this, &nimbrel_plugin::tonemap)));
    psImage.sig_nadir.connect(sigc::hide(sigc::mem_fun(*this, &nimbrel_plugin::tonemap)));
    psImage.sig_profile.connect(sigc::mem_fun(*this, &nimbrel_plugin::updateProfile));

    operatorSwitch->init();

    const Rect32 rect = GetFilterRect();
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    previewView->contentWidth = width;
    previewView->contentHeight = height;
    navigatorView->boxShown = true;
    navigatorView->redraw();

    defaultGeometry();
    loadButton->value(1);
    scaleValuator->value(1.0);
    scaleSlider();
    psImage.defaults();
    operatorSwitch->defaults();
    operatorSwitch->panel(NimbrelUI::Compressor);

    readPreferences();

    // The dialog's controls, connected only now so that reading the preferences recomputes nothing.
    defaultsButton->sig_value.connect(sigc::hide(sigc::mem_fun(*this, &nimbrel_plugin::setDefaults)));
    operatorSwitch->sig_tonemapChanged.connect(sigc::mem_fun(*this, &nimbrel_plugin::tonemap));
    operatorSwitch->sig_postprocessingChanged.connect(sigc::mem_fun(*this, &nimbrel_plugin::finalise));
    scaleValuator->sig_value.connect(sigc::hide(sigc::mem_fun(*this, &nimbrel_plugin::scaleSlider)));
    scaleValuator->sig_value.connect(sigc::hide(sigc::mem_fun(*this, &nimbrel_plugin::updatePreview)));
    fitButton->sig_value.connect(sigc::hide(sigc::mem_fun(*this, &nimbrel_plugin::scaleFit)));
    fitButton->sig_value.connect(sigc::hide(sigc::mem_fun(*this, &nimbrel_plugin::updatePreview)));
    navigatorView->sig_selectionDone.connect(sigc::mem_fun(*this, &nimbrel_plugin::updatePreview));
    previewView->sig_scrollX.connect(sigc::mem_fun(*navigatorView, &OrvCanvasNavigator::selection_x));
    previewView->sig_scrollY.connect(sigc::mem_fun(*navigatorView, &OrvCanvasNavigator::selection_y));
    previewView->sig_scrollSize.connect(sigc::mem_fun(*navigatorView, &OrvCanvasNavigator::selection_size));
    previewView->sig_resized.connect(
        sigc::hide(sigc::hide(sigc::hide(sigc::hide(sigc::mem_fun(*this, &nimbrel_plugin::resizePreview))))));
    previewView->sig_viewChanged.connect(sigc::mem_fun(*this, &nimbrel_plugin::updatePreview));

    psImage.calculatePyramidLevels(vigra::Size2D(width, height));
    calculateNavigatorPyramid();
    calculatePreviewPyramid();
    state = 1;
}

void nimbrel_plugin::readPreferences()
{
    char path[orv::kPathBufferSize];
    getPrefsFile(path, sizeof path);
    std::ifstream file(path, std::ios::binary);
    json_spirit::Value root;
    if (!file || !json_spirit::read(file, root) || root.type() != json_spirit::obj_type) {
        return;
    }
    const json_spirit::Object& object = root.get_obj();

    const json_spirit::Value& load = json_spirit::find_value(object, "load");
    if (load.type() == json_spirit::int_type) {
        loadButton->value(load.get_int64() != 0 ? 1 : 0);
    }
    if (!loadButton->value()) {
        return;
    }

    int x = dialogWindow->x();
    int y = dialogWindow->y();
    int w = dialogWindow->w();
    int h = dialogWindow->h();
    readCoordinate(object, "dialog_x", kLargestCoordinate, x);
    readCoordinate(object, "dialog_y", kLargestCoordinate, y);
    // The window is never smaller than its size range allows.
    if (readCoordinate(object, "dialog_w", kLargestCoordinate, w) && w < kDialogWidth) {
        w = kDialogWidth;
    }
    if (readCoordinate(object, "dialog_h", kLargestCoordinate, h) && h < kDialogHeight) {
        h = kDialogHeight;
    }
    dialogWindow->resize(x, y, w, h);

    const json_spirit::Value& scale = json_spirit::find_value(object, "scale");
    if (scale.type() == json_spirit::real_type && scale.get_real() >= 1.0 &&
        scale.get_real() <= kLargestZoom) {
        // A zoom saved after "Fit" may lie beyond the slider's usual range; the range follows it.
        if (scale.get_real() > scaleValuator->maximum()) {
            scaleValuator->maximum(scale.get_real());
        }
        scaleValuator->value(scale.get_real());
        scaleSlider();
    }

    psImage.readParams(object);
    operatorSwitch->readParams(object);
}

void nimbrel_plugin::saveParams()
{
    json_spirit::Object object;
    object.emplace_back("dialog_x", dialogWindow->x());
    object.emplace_back("dialog_y", dialogWindow->y());
    object.emplace_back("dialog_w", dialogWindow->w());
    object.emplace_back("dialog_h", dialogWindow->h());
    object.emplace_back("load", static_cast<int>(loadButton->value()));
    object.emplace_back("scale", scaleValuator->value());
    psImage.saveParams(object);
    operatorSwitch->saveParams(object);

    std::ostringstream text;
    json_spirit::write_formatted(json_spirit::Value(std::move(object)), text);
    const std::string bytes = text.str();

    char path[orv::kPathBufferSize];
    getPrefsFile(path, sizeof path);

    // The new text goes to a fresh file beside the old one, which it replaces only once it is
    // complete on disk: a full disk, a kill or a crash leaves the old file as it was.
    const std::string temporary = std::string(path) + ".new-" + std::to_string(::getpid());
    bool written = false;
    if (path[0] != '\0') {
        ::unlink(temporary.c_str());
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            struct stat old {};
            // A file the user has made private stays private.
            bool sound = ::stat(path, &old) != 0 || ::fchmod(fd, old.st_mode & 07777) == 0;
            std::size_t done = 0;
            while (sound && done < bytes.size()) {
                const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
                if (n < 0 && errno == EINTR) {
                    continue;
                }
                sound = n > 0;
                done += sound ? static_cast<std::size_t>(n) : 0;
            }
            sound = sound && ::fsync(fd) == 0;
            sound = ::close(fd) == 0 && sound;
            written = sound && ::rename(temporary.c_str(), path) == 0;
            if (!written) {
                ::unlink(temporary.c_str());
            }
        }
    }
    if (!written) {
        char message[orv::kPathBufferSize + 256];
        std::snprintf(message, sizeof message,
                      gettext("Can't write to file \"%s\".\nDoes the file exist?\nDo you have permission to "
                              "write to the file?"),
                      path);
        alert(message);
    }
}

void nimbrel_plugin::setDefaults()
{
    state = 0;
    defaultGeometry();
    loadButton->value(1);
    // "Fit" may have extended the zoom's range; the default range comes back with the default zoom.
    scaleValuator->range(1.0, kDefaultLargestZoom);
    scaleValuator->value(1.0);
    scaleSlider();
    operatorSwitch->defaults();
    operatorSwitch->panel(NimbrelUI::Compressor);
    calculatePreviewPyramid();
    psImage.defaults();
    state = 1;
    updatePyramids();
    if (state == 1) {
        tonemapNavigator();
        tonemapPreview();
        finaliseNavigator();
        finalisePreview();
        redrawViews();
    }
}

void nimbrel_plugin::tonemap()
{
    if (state != 1) {
        return;
    }
    tonemapNavigator();
    tonemapPreview();
    finaliseNavigator();
    finalisePreview();
    redrawViews();
}

void nimbrel_plugin::finalise()
{
    finaliseNavigator();
    finalisePreview();
    redrawViews();
}
