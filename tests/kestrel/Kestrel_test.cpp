// libKestrel's load-time routine in child processes (it changes process-wide state), and the plug-in's
// dynamic section as the loader reads it.

#include <dlfcn.h>
#include <elf.h>
#include <libintl.h>
#include <locale.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

const std::string kBundle = NIMBREL_BUNDLE;
const std::string kPlugin = kBundle + "/Contents/Linux/Nimbrel.so";
const std::string kKestrel = kBundle + "/Contents/Linux/libKestrel.so";

// The parts of a shared object's dynamic section and dynamic symbol table that the loader uses.
struct DynamicSection {
    std::vector<std::string> needed;
    std::string runpath;
    std::string rpath;
    std::set<std::string> exported; // defined global and weak symbols
};

DynamicSection readDynamicSection(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    DynamicSection result;
    if (file.size() < sizeof(Elf64_Ehdr)) {
        ADD_FAILURE() << path << ": not an ELF file";
        return result;
    }
    const auto* header = reinterpret_cast<const Elf64_Ehdr*>(file.data());
    if (std::memcmp(header->e_ident, ELFMAG, SELFMAG) != 0 || header->e_ident[EI_CLASS] != ELFCLASS64) {
        ADD_FAILURE() << path << ": not a 64-bit ELF file";
        return result;
    }
    const auto* sections = reinterpret_cast<const Elf64_Shdr*>(file.data() + header->e_shoff);
    auto text = [&](const Elf64_Shdr& strings, std::size_t offset) {
        return std::string(file.data() + strings.sh_offset + offset);
    };
    for (int i = 0; i < header->e_shnum; ++i) {
        const Elf64_Shdr& section = sections[i];
        const Elf64_Shdr& strings = sections[section.sh_link];
        if (section.sh_type == SHT_DYNAMIC) {
            const auto* entry = reinterpret_cast<const Elf64_Dyn*>(file.data() + section.sh_offset);
            for (; entry->d_tag != DT_NULL; ++entry) {
                if (entry->d_tag == DT_NEEDED) {
                    result.needed.push_back(text(strings, entry->d_un.d_val));
                } else if (entry->d_tag == DT_RUNPATH) {
                    result.runpath = text(strings, entry->d_un.d_val);
                } else if (entry->d_tag == DT_RPATH) {
                    result.rpath = text(strings, entry->d_un.d_val);
                }
            }
        } else if (section.sh_type == SHT_DYNSYM) {
            const auto* symbol = reinterpret_cast<const Elf64_Sym*>(file.data() + section.sh_offset);
            const std::size_t count = section.sh_size / sizeof(Elf64_Sym);
            for (std::size_t k = 0; k < count; ++k) {
                const int binding = ELF64_ST_BIND(symbol[k].st_info);
                if (symbol[k].st_shndx != SHN_UNDEF && (binding == STB_GLOBAL || binding == STB_WEAK)) {
                    result.exported.insert(text(strings, symbol[k].st_name));
                }
            }
        }
    }
    return result;
}

// Faults: the linker dropping libKestrel as unused (its routine would never run, nothing would be
// translated); an absolute search path (a moved bundle would load the old library and catalogue);
// the plug-in exporting its internals, which other modules of the host could bind to.
TEST(KestrelBundleTest, PluginNeedsKestrelFromItsOwnFolderAndExportsOnlyPluginMain)
{
    const DynamicSection plugin = readDynamicSection(kPlugin);
    EXPECT_NE(std::find(plugin.needed.begin(), plugin.needed.end(), "libKestrel.so"), plugin.needed.end());
    EXPECT_EQ(plugin.runpath, "$ORIGIN");
    EXPECT_EQ(plugin.rpath, "");
    EXPECT_EQ(plugin.exported, (std::set<std::string>{"PluginMain"}));

    const DynamicSection kestrel = readDynamicSection(kKestrel);
    EXPECT_EQ(kestrel.exported.count("dummy"), 1u);
}

void copyFile(const std::string& from, const std::string& to)
{
    std::ifstream in(from, std::ios::binary);
    std::ofstream out(to, std::ios::binary);
    out << in.rdbuf();
}

std::string makeFolder(const std::string& path)
{
    std::string partial;
    for (std::size_t slash = 0; slash != std::string::npos;) {
        slash = path.find('/', slash + 1);
        partial = path.substr(0, slash);
        mkdir(partial.c_str(), 0755);
    }
    return path;
}

// What the routine left in a fresh process: the locale of messages, the text domain and the folder
// bound to "nimbrel" (gettext's default when none was bound), or "dlopen failed".
std::string loadInChild(const std::string& library, const char* lang)
{
    int channel[2];
    if (pipe(channel) != 0) {
        return "pipe failed";
    }
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        unsetenv("LC_ALL");
        unsetenv("LC_MESSAGES");
        unsetenv("LANGUAGE");
        setenv("LANG", lang, 1);
        std::string report;
        if (dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL) == nullptr) {
            report = "dlopen failed";
        } else {
            report = std::string(setlocale(LC_MESSAGES, nullptr)) + "|" + textdomain(nullptr) + "|" +
                     bindtextdomain("nimbrel", nullptr);
        }
        const ssize_t written = write(channel[1], report.data(), report.size());
        _exit(written == static_cast<ssize_t>(report.size()) ? 0 : 1);
    }
    close(channel[1]);
    std::string report;
    char buffer[512];
    for (ssize_t n; (n = read(channel[0], buffer, sizeof buffer)) > 0;) {
        report.append(buffer, static_cast<std::size_t>(n));
    }
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return report;
}

// Faults: the catalogue folder taken from the working folder or a path fixed at build time; links
// not resolved (a linked library would look for catalogues beside the link); the locale or the
// domain skipped when no bundle is found.
TEST(KestrelLoadTest, BindsTheCatalogueOfTheBundleItSitsIn)
{
    char pattern[] = "/tmp/nimbrel-kestrel-XXXXXX";
    const std::string root = mkdtemp(pattern);
    const std::string plain = makeFolder(root + "/plain");
    const std::string moved = makeFolder(root + "/Moved Bundle.plugin/Contents/Linux");
    const std::string links = makeFolder(root + "/links");
    copyFile(kKestrel, plain + "/libKestrel.so");
    copyFile(kKestrel, moved + "/libKestrel.so");
    ASSERT_EQ(symlink((moved + "/libKestrel.so").c_str(), (links + "/libKestrel.so").c_str()), 0);
    const std::string defaultFolder = bindtextdomain("nimbrel-unbound", nullptr);

    struct Case {
        const char* what;
        std::string library;
        std::string expected;
    };
    const Case cases[] = {
        {"the build's bundle", kKestrel, "C.UTF-8|nimbrel|" + kBundle + "/Contents/Resources/locale"},
        {"a bundle moved elsewhere", moved + "/libKestrel.so",
         "C.UTF-8|nimbrel|" + root + "/Moved Bundle.plugin/Contents/Resources/locale"},
        {"a link to a bundle's library", links + "/libKestrel.so",
         "C.UTF-8|nimbrel|" + root + "/Moved Bundle.plugin/Contents/Resources/locale"},
        {"no bundle: locale and domain only", plain + "/libKestrel.so", "C.UTF-8|nimbrel|" + defaultFolder},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        EXPECT_EQ(loadInChild(k.library, "C.UTF-8"), k.expected);
    }

    unlink((links + "/libKestrel.so").c_str());
    unlink((moved + "/libKestrel.so").c_str());
    unlink((plain + "/libKestrel.so").c_str());
    for (const std::string& folder :
         {links, moved, root + "/Moved Bundle.plugin/Contents", root + "/Moved Bundle.plugin", plain, root}) {
        rmdir(folder.c_str());
    }
}

} // namespace
