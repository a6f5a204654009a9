// libFuzzer target for json_spirit::read: any byte string must either fail cleanly or give a tree
// that the writer turns into text which reads back as the same tree.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "json_spirit_reader.h"
#include "json_spirit_writer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::istringstream is(std::string(reinterpret_cast<const char*>(data), size));
    json_spirit::Value value;
    if (!json_spirit::read(is, value)) {
        return 0;
    }
    std::ostringstream os;
    json_spirit::write_formatted(value, os);
    std::istringstream again(os.str());
    json_spirit::Value back;
    // The reader never yields a non-finite real, so nothing is dropped or replaced on the way out.
    if (!json_spirit::read(again, back) || !(back == value)) {
        std::abort();
    }
    return 0;
}
