/*
 * Turns the argument words into a CommandLine and supplies the help text and default path that go
 * with it. parseCommandLine reads the words in one pass, collecting file names apart from options,
 * and checks the number of files only afterwards, when it is known whether help or the About box
 * was asked for. A memory size passes through parseMemorySize whether it comes from the option or
 * the environment, with 0 standing for no usable size. Bad input leaves as a UsageError, so no
 * partly filled CommandLine is returned.
 */
#include "host/CommandLine.h"

#include <limits.h>
#include <unistd.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <utility>
#include <vector>

namespace nimbrel::host {

std::uint64_t parseMemorySize(const std::string& text)
{
    const char* start = text.c_str();
    char* end = nullptr;
    // strtod alone would also take leading blanks, a sign, "inf" or "nan"; requiring a digit first
    // rules these out, and ".5" with them.
    if (text.empty() || !std::isdigit(static_cast<unsigned char>(text[0]))) {
        return 0;
    }
    const double number = std::strtod(start, &end);
    if (end == start || !(number > 0) || !std::isfinite(number)) {
        return 0;
    }
    std::string unit(end);
    // Strips an optional B and then an i: "GB" and "GiB" both end as "G". A lone "B" is left in
    // place and accepted below as plain bytes.
    if (unit.size() > 1 && (unit.back() == 'B' || unit.back() == 'b')) {
        unit.pop_back();
        if (unit.size() > 1 && unit.back() == 'i') {
            unit.pop_back();
        }
    }
    const std::string units = "kmgt";
    double scale = 1;
    if (unit.size() == 1 && units.find(char(unit[0] | 0x20)) != std::string::npos) {
        // Setting bit 0x20 lowers an ASCII letter, so K and k both match. The place in `units`
        // gives the power: "1.5G" finds g at 2, so the scale is 1024^3 and the result 1610612736.
        scale = std::pow(1024.0, double(units.find(char(unit[0] | 0x20)) + 1));
    } else if (!unit.empty() && unit != "B" && unit != "b") {
        return 0;
    }
    const double bytes = number * scale;
    // The limit lies just below 2^64, as converting a double too large for 64 bits is undefined.
    // Fractions are cut off, so a size below one byte, such as "0.5", also gives 0.
    return bytes >= 1.8e19 ? 0 : std::uint64_t(bytes);
}

namespace {

/// The value that `word` names among `choices`; a UsageError saying what `option` needs otherwise.
template <class T>
T choice(const std::string& option, const char* needs, const std::string& word,
         std::initializer_list<std::pair<const char*, T>> choices)
{
    for (const auto& [name, value] : choices) {
        // Compares by content and case: "LZW" is not "lzw" and ends in the error below.
        if (word == name) {
            return value;
        }
    }
    throw UsageError(option + " needs " + needs + " (not \"" + word + "\")");
}

} // namespace

CommandLine parseCommandLine(int argc, const char* const* argv)
{
    CommandLine c;
    std::vector<std::string> files;
    bool options = true;
    for (int i = 0; i < argc; ++i) {
        const std::string word = argv[i];
        std::string value;
        // True when `word` is the option `name`, its value (the next word, or after "=") in `value`.
        auto optionValue = [&](const std::string& name, const char* needs, std::string& v) {
            // The exact form consumes the next word by advancing `i`, whatever that word looks
            // like: in "--max-memory --trace" the size is "--trace", which is then refused as no
            // size.
            if (word == name) {
                if (i + 1 >= argc) {
                    throw UsageError(name + " needs " + needs);
                }
                v = argv[++i];
                return true;
            }
            if (word.rfind(name + "=", 0) == 0) {
                v = word.substr(name.size() + 1);
                return true;
            }
            return false;
        };
        // A lone "-" and an empty word count as file names, as does each word after "--", even one
        // that starts with a dash.
        if (!options || word.empty() || word[0] != '-' || word == "-") {
            files.push_back(word);
            continue;
        }
        if (word == "--") {
            options = false;
        } else if (word == "--help" || word == "-h") {
            c.help = true;
        } else if (word == "--about") {
            c.about = true;
        } else if (word == "--silent") {
            c.silent = true;
        } else if (word == "--progress") {
            c.progress = true;
        } else if (word == "--trace") {
            c.trace = true;
        } else if (word == "--plugin") {
            if (i + 1 >= argc || argv[i + 1][0] == '\0') {
                throw UsageError("--plugin needs the path of a plug-in");
            }
            c.plugin = argv[++i];
        } else if (optionValue("--max-memory", "a size, such as 8G", value)) {
            c.maxMemory = parseMemorySize(value);
            // 0 must not pass as a given size, since further down it means that the option was
            // absent and the environment decides.
            if (c.maxMemory == 0) {
                throw UsageError("--max-memory needs a size, such as 512M or 8G (not \"" + value + "\")");
            }
        } else if (optionValue("--tiff-compression", "none, lzw or deflate", value)) {
            c.tiffCompression = choice<TiffCompression>("--tiff-compression", "none, lzw or deflate", value,
                                                        {{"none", TiffCompression::None},
                                                         {"lzw", TiffCompression::Lzw},
                                                         {"deflate", TiffCompression::Deflate}});
        } else if (optionValue("--exr-compression", "none, zip or piz", value)) {
            c.exrCompression = choice<ExrCompression>(
                "--exr-compression", "none, zip or piz", value,
                {{"none", ExrCompression::None}, {"zip", ExrCompression::Zip}, {"piz", ExrCompression::Piz}});
        } else if (word.rfind("--plugin=", 0) == 0) {
            c.plugin = word.substr(9);
            if (c.plugin.empty()) {
                throw UsageError("--plugin needs the path of a plug-in");
            }
        } else {
            throw UsageError("unknown option " + word);
        }
    }
    // Help skips the environment and the file count, but only once the whole loop has run: an
    // unknown option next to --help still throws.
    if (c.help) {
        return c;
    }
    // The option wins over the environment. An empty variable counts as unset, and a bad one is an
    // error here, also with --about.
    if (c.maxMemory == 0) {
        if (const char* setting = std::getenv(kMaxMemoryVariable); setting != nullptr && *setting != '\0') {
            c.maxMemory = parseMemorySize(setting);
            if (c.maxMemory == 0) {
                throw UsageError(std::string(kMaxMemoryVariable) +
                                 " needs a size, such as 512M or 8G (not \"" + setting + "\")");
            }
        }
    }
    if (c.about) {
        if (!files.empty()) {
            throw UsageError("--about takes no files");
        }
        return c;
    }
    if (files.size() != 2) {
        throw UsageError(files.size() < 2 ? "an input and an output file are needed"
                                          : "too many files: give one input and one output file");
    }
    c.input = files[0];
    c.output = files[1];
    return c;
}

std::string usageText()
{
    // The default path is worked out on each call, so the text shows the location that applies to
    // the running program.
    return "Usage: nimbrel-host [OPTIONS] INPUT OUTPUT\n"
           "       nimbrel-host --about [--plugin PLUGIN]\n"
           "\n"
           "Loads the Nimbrel filter plug-in, hands it the image INPUT and writes the filtered image to\n"
           "OUTPUT, at the input's depth. The file type of OUTPUT follows its extension.\n"
           "  8-bit:        .tif .png .jpg        16-bit: .tif .png\n"
           "  32-bit float: .exr .hdr .tif        (INPUT: the same types, RGB or RGBA)\n"
           "OUTPUT is written only when the filter succeeds, and never half-written; it may not be\n"
           "INPUT itself. A replaced OUTPUT keeps its permissions.\n"
           "\n"
           "Options:\n"
           "  --silent         render without the dialog, with the settings saved by the last run\n"
           "                   (a replayed action); works without a display through a private Xvfb\n"
           "  --max-memory SIZE\n"
           "                   the memory a run may take, such as 512M or 8G (default: the memory\n"
           "                   available; also set by NIMBREL_MAX_MEMORY); a larger document is refused\n"
           "  --tiff-compression none|lzw|deflate\n"
           "                   how a TIFF OUTPUT is compressed (default: none, the fastest; lzw and\n"
           "                   deflate give smaller files with the same samples)\n"
           "  --exr-compression none|zip|piz\n"
           "                   how an OpenEXR OUTPUT is compressed (default: none, the fastest; zip\n"
           "                   and piz give smaller files with the same samples, piz the faster)\n"
           "  --plugin PLUGIN  the plug-in to load (default: " +
           defaultPluginPath() +
           ")\n"
           "  --about          show the plug-in's About box\n"
           "  --progress       draw the progress bar even when standard error is not a terminal\n"
           "  --trace          print every call between host and plug-in on standard error\n"
           "  -h, --help       show this text\n"
           "\n"
           "Exit status:\n"
           "  0  done: OUTPUT was written\n"
           "  1  the run could not be done (command line, input, output, plug-in or display)\n"
           "  2  cancelled by the user (result -128)\n"
           "  3  out of memory: the document does not fit, or the filter ran out (result -108)\n"
           "  4  bad parameters (result -30100)\n"
           "  5  the filter ended with another result code (printed)\n";
}

std::string defaultPluginPath()
{
    char self[PATH_MAX];
    // readlink writes no terminating zero, so one byte of the array is held back for the one added
    // below. On failure n is -1 and `folder` stays ".".
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    std::string folder = ".";
    if (n > 0) {
        self[n] = '\0';
        const std::string exe(self);
        const std::string::size_type slash = exe.rfind('/');
        folder = slash == std::string::npos ? "." : exe.substr(0, slash);
    }
    const std::string::size_type up = folder.rfind('/');
    // Cuts the last folder off: /opt/n/bin gives /opt/n. With no slash, or only the leading one as
    // in /bin, no parent name would remain, so "/.." is appended instead, giving /bin/.. in that
    // case.
    const std::string parent = up == std::string::npos || up == 0 ? folder + "/.." : folder.substr(0, up);
    return parent + "/Nimbrel.plugin/Contents/Linux/Nimbrel.so";
}

} // namespace nimbrel::host
