#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

#include "host/ImageFile.h"

namespace nimbrel::host {

/// A command line that cannot be run, with a message in the user's words.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// The options of nimbrel-host.
struct CommandLine {
    bool help = false;
    bool about = false;
    bool silent = false;
    bool progress = false; ///< draw the progress bar even when stderr is not a terminal
    bool trace = false;
    std::string plugin; ///< empty: the default bundle next to the program
    /// The memory a run may take, in bytes (--max-memory); 0: the memory the machine has available.
    std::uint64_t maxMemory = 0;
    TiffCompression tiffCompression = TiffCompression::None; ///< --tiff-compression
    ExrCompression exrCompression = ExrCompression::None;    ///< --exr-compression
    std::string input;
    std::string output;
};

/// Parses the arguments after the program name. Options may come anywhere before "--"; an option's
/// value follows it as the next word or after "=". Throws UsageError for an unknown option, a missing
/// value, or a wrong number of files (two for a render, none for --about; none needed with --help).
CommandLine parseCommandLine(int argc, const char* const* argv);

/// A memory size such as "512M", "1.5G", "8GB" or "1000000" (bytes; K, M, G and T are powers of 1024).
/// Returns 0 for text that is no size.
std::uint64_t parseMemorySize(const std::string& text);

/// The setting in the environment that takes the place of --max-memory when it is not given.
constexpr const char* kMaxMemoryVariable = "NIMBREL_MAX_MEMORY";

/// The text of --help, with the exit statuses.
std::string usageText();

/// The plug-in nimbrel-host loads when --plugin is not given: the bundle
/// "../Nimbrel.plugin/Contents/Linux/Nimbrel.so" beside the folder of the running program.
std::string defaultPluginPath();

} // namespace nimbrel::host
