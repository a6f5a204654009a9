// The host binds the plug-in by the plain name PluginMain; nothing else of ours may be visible to it.
#include <cxxabi.h>
#include <elf.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Names of the defined global and weak symbols in a shared object's dynamic symbol table.
std::vector<std::string> definedDynamicSymbols(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> names;
    if (file.size() < sizeof(Elf64_Ehdr)) {
        ADD_FAILURE() << "cannot read " << path;
        return names;
    }
    Elf64_Ehdr header;
    std::memcpy(&header, file.data(), sizeof header);
    std::vector<Elf64_Shdr> sections(header.e_shnum);
    std::memcpy(sections.data(), file.data() + header.e_shoff, header.e_shnum * sizeof(Elf64_Shdr));
    for (const Elf64_Shdr& section : sections) {
        if (section.sh_type != SHT_DYNSYM) {
            continue;
        }
        const char* strings = file.data() + sections[section.sh_link].sh_offset;
        for (std::size_t i = 0; i < section.sh_size / sizeof(Elf64_Sym); ++i) {
            Elf64_Sym symbol;
            std::memcpy(&symbol, file.data() + section.sh_offset + i * sizeof(Elf64_Sym), sizeof symbol);
            const unsigned binding = ELF64_ST_BIND(symbol.st_info);
            if (symbol.st_shndx != SHN_UNDEF && (binding == STB_GLOBAL || binding == STB_WEAK)) {
                names.emplace_back(strings + symbol.st_name);
            }
        }
    }
    return names;
}

// Linker and runtime symbols (_init, __bss_start, sanitizer hooks) and library template instances are
// not ours.
bool isOurs(const std::string& name)
{
    if (name.rfind("_Z", 0) != 0) {
        return name.empty() || name[0] != '_';
    }
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(name.c_str(), nullptr, nullptr, &status), std::free);
    const std::string plain = status == 0 ? demangled.get() : name;
    return plain.find("std::") == std::string::npos && plain.find("__gnu_cxx::") == std::string::npos;
}

TEST(PluginMainExportTest, OnlyPluginMainIsExported)
{
    std::vector<std::string> ours;
    for (const std::string& name : definedDynamicSymbols(NIMBREL_TEST_EXPORT_MODULE)) {
        if (isOurs(name)) {
            ours.push_back(name);
        }
    }
    EXPECT_EQ(ours, std::vector<std::string>{"PluginMain"});
}

} // namespace
