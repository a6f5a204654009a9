// Reads IN and writes it to OUT (the format of its extension) with the host's own reader and writer,
// and prints the seconds each took.
//
//     bench_host_io IN OUT [none|lzw|deflate]

#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>

#include "host/ImageFile.h"

int main(int argc, char** argv)
{
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: bench_host_io IN OUT [none|lzw|deflate]\n");
        return 1;
    }
    using Clock = std::chrono::steady_clock;
    try {
        const Clock::time_point start = Clock::now();
        nimbrel::host::ImageFile image = nimbrel::host::readImageFile(argv[1]);
        const Clock::time_point read = Clock::now();
        image.fromFile = false;
        if (argc == 4) {
            image.tiffCompression = std::strcmp(argv[3], "lzw") == 0 ? nimbrel::host::TiffCompression::Lzw
                                    : std::strcmp(argv[3], "deflate") == 0
                                        ? nimbrel::host::TiffCompression::Deflate
                                        : nimbrel::host::TiffCompression::None;
        }
        nimbrel::host::writeImageFile(argv[2], image);
        const Clock::time_point written = Clock::now();
        std::printf("read %.3f s  write %.3f s\n", std::chrono::duration<double>(read - start).count(),
                    std::chrono::duration<double>(written - read).count());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_host_io: %s\n", e.what());
        return 1;
    }
    return 0;
}
