// The About box's texts as the user sees them, each in a probe process of its own, since the locale and
// the catalogue are bound once, when the plug-in is loaded.

#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

extern char** environ;

namespace {

const std::string kBundle = NIMBREL_BUNDLE;
const std::string kCatalogue = "/Contents/Resources/locale/de/LC_MESSAGES/nimbrel.mo";

// Runs program with args and the environment given; returns its standard output, or "" with
// status -1 when it could not be started.
std::string run(const std::vector<std::string>& args, const std::vector<std::string>& env, int& status,
                bool quiet = false)
{
    std::vector<char*> argv;
    for (const std::string& a : args) {
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& e : env) {
        envp.push_back(const_cast<char*>(e.c_str()));
    }
    envp.push_back(nullptr);
    int channel[2];
    status = -1;
    if (pipe(channel) != 0) {
        return "";
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, channel[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, channel[0]);
    if (quiet) {
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    }
    pid_t child = 0;
    const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(channel[1]);
    std::string output;
    char buffer[4096];
    for (ssize_t n; spawned == 0 && (n = read(channel[0], buffer, sizeof buffer)) > 0;) {
        output.append(buffer, static_cast<std::size_t>(n));
    }
    close(channel[0]);
    if (spawned == 0) {
        waitpid(child, &status, 0);
    }
    return output;
}

// This process's environment without any locale setting, plus the given settings.
std::vector<std::string> environment(const std::vector<std::string>& settings)
{
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        if (entry.rfind("LANG=", 0) != 0 && entry.rfind("LANGUAGE=", 0) != 0 && entry.rfind("LC_", 0) != 0) {
            env.push_back(entry);
        }
    }
    env.insert(env.end(), settings.begin(), settings.end());
    return env;
}

// Asked in a child process: a process keeps the locale archive it opened first, so it would not see
// a locale created after that.
bool germanLocaleExists()
{
    int status = 0;
    const std::string charmap =
        run({"/usr/bin/locale", "charmap"}, environment({"LC_ALL=de_DE.UTF-8"}), status, true);
    return status == 0 && charmap == "UTF-8\n";
}

// Creates the German locale when the system lacks it (localedef needs write access to the system's
// locale archive, so usually root). Returns why it is still missing, or "" when it exists.
std::string ensureGermanLocale()
{
    if (germanLocaleExists()) {
        return "";
    }
    int status = 0;
    run({"/usr/bin/localedef", "-i", "de_DE", "-f", "UTF-8", "de_DE.UTF-8"}, environment({}), status);
    if (germanLocaleExists()) {
        return "";
    }
    return "the locale de_DE.UTF-8 is missing and localedef could not create it (status " +
           std::to_string(status) + "; it needs the locales package and root)";
}

std::string temporaryFolder()
{
    char pattern[] = "/tmp/nimbrel-bundle-XXXXXX";
    return mkdtemp(pattern);
}

int shell(const std::string& command)
{
    // Only paths made by this test, quoted, reach the shell.
    return std::system(command.c_str());
}

std::string shellQuoted(const std::string& path)
{
    return "'" + path + "'";
}

struct ProbeCase {
    const char* what;
    std::vector<std::string> settings;
    enum Bundle { Built, Copied, CopiedWithMarker, CopiedWithoutCatalogues } bundle;
    std::vector<std::string> expected; // texts of the box, in order
    const char* screenshot;            // file name of the box's picture, or null
};

const std::vector<std::string> kEnglish = {
    "Learn More",
    "Nimbrel Tone Mapping Plug-In",
    "Version 3.0.1",
    "Brief description:",
    "- Compresses the tonal value range",
    "- Enhances global and local contrast",
    "- Illuminates dark shadows",
    "- Preserves details and color information",
};
const std::vector<std::string> kGerman = {
    "Mehr Infos",
    "Nimbrel Tone-Mapping-Plug-In",
    "Version 3.0.1",
    "Kurzbeschreibung:",
    "- Komprimiert den Tonwertumfang",
    "- Verstärkt globalen und lokalen Kontrast",
    "- Hellt dunkle Schatten auf",
    "- Erhält Details und Farbinformationen",
};

std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> result;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        result.push_back(text.substr(start, end - start));
    }
    return result;
}

class KestrelTranslationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string missing = ensureGermanLocale();
        if (!missing.empty()) {
            GTEST_SKIP() << missing;
        }
        folder = temporaryFolder();
    }
    void TearDown() override
    {
        if (!folder.empty()) {
            shell("rm -rf " + shellQuoted(folder));
        }
    }

    // The bundle a case runs with: the build's own, or a copy in another folder.
    std::string bundleFor(ProbeCase::Bundle kind)
    {
        if (kind == ProbeCase::Built) {
            return kBundle;
        }
        const std::string copy = folder + "/elsewhere/Nimbrel.plugin";
        EXPECT_EQ(shell("mkdir -p " + shellQuoted(folder + "/elsewhere") + " && cp -R " +
                        shellQuoted(kBundle) + " " + shellQuoted(copy)),
                  0);
        if (kind == ProbeCase::CopiedWithMarker) {
            // A catalogue only the copy has: its text proves the copy's own catalogue is read.
            const std::string po = folder + "/marker.po";
            std::ofstream(po) << "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
                              << "msgid \"Learn More\"\nmsgstr \"Mehr Infos (Kopie)\"\n";
            EXPECT_EQ(shell(std::string(NIMBREL_MSGFMT) + " -o " + shellQuoted(copy + kCatalogue) + " " +
                            shellQuoted(po)),
                      0);
        } else if (kind == ProbeCase::CopiedWithoutCatalogues) {
            EXPECT_EQ(shell("rm -rf " + shellQuoted(copy + "/Contents/Resources/locale")), 0);
        }
        return copy;
    }

    std::string folder;
};

std::vector<std::string> withMarker()
{
    std::vector<std::string> texts = kEnglish;
    texts[0] = "Mehr Infos (Kopie)";
    return texts;
}

// Faults: the locale not taken from the environment; the catalogue not bound, bound to a folder fixed
// at build time, or in another codeset; a missing catalogue or language ending in a failure.
TEST_F(KestrelTranslationTest, AboutBoxTextsFollowTheLanguageAndTheBundle)
{
    const ProbeCase cases[] = {
        {"German with LANG=de_DE.UTF-8", {"LANG=de_DE.UTF-8"}, ProbeCase::Built, kGerman, "About_de.png"},
        {"English with LANG=C", {"LANG=C"}, ProbeCase::Built, kEnglish, "About_C.png"},
        {"a language without a catalogue",
         {"LANG=de_DE.UTF-8", "LANGUAGE=fr"},
         ProbeCase::Built,
         kEnglish,
         nullptr},
        {"a copied bundle reads its own catalogue",
         {"LANG=de_DE.UTF-8"},
         ProbeCase::CopiedWithMarker,
         withMarker(),
         nullptr},
        {"a copied bundle translates as the original",
         {"LANG=de_DE.UTF-8"},
         ProbeCase::Copied,
         kGerman,
         nullptr},
        {"a bundle without catalogues",
         {"LANG=de_DE.UTF-8"},
         ProbeCase::CopiedWithoutCatalogues,
         kEnglish,
         nullptr},
    };
    for (const ProbeCase& k : cases) {
        SCOPED_TRACE(k.what);
        const std::string bundle = bundleFor(k.bundle);
        std::vector<std::string> args = {NIMBREL_ABOUT_PROBE, bundle + "/Contents/Linux/Nimbrel.so"};
        if (k.screenshot != nullptr) {
            args.push_back(std::string(NIMBREL_SCREENSHOT_DIR) + "/" + k.screenshot);
        }
        int status = 0;
        const std::string output = run(args, environment(k.settings), status);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "probe status " << status;
        EXPECT_EQ(lines(output), k.expected);
        if (k.bundle != ProbeCase::Built) {
            shell("rm -rf " + shellQuoted(folder + "/elsewhere"));
        }
    }
}

} // namespace
