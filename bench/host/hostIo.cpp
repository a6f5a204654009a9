// Reads IN and writes it to OUT (the format of its extension) with the host's own reader and writer,
// and prints the seconds each took. COMPRESSION is a TIFF output's (none, lzw or deflate) or an OpenEXR
// output's (none, zip or piz); without it, the writer's defaults (TIFF: none, OpenEXR: zip).
//
//     bench_host_io IN OUT [COMPRESSION]

#include <chrono>
#include <cstdio>
#include <exception>
#include <string>

#include "host/ImageFile.h"

int main(int argc, char** argv)
{
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: bench_host_io IN OUT [none|lzw|deflate|zip|piz]\n");
        return 1;
    }
    using Clock = std::chrono::steady_clock;
    try {
        const Clock::time_point start = Clock::now();
        nimbrel::host::ImageFile image = nimbrel::host::readImageFile(argv[1]);
        const Clock::time_point read = Clock::now();
        image.fromFile = false;
        if (argc == 4) {
            using nimbrel::host::ExrCompression;
            using nimbrel::host::TiffCompression;
            const std::string c = argv[3];
            image.tiffCompression = c == "lzw"       ? TiffCompression::Lzw
                                    : c == "deflate" ? TiffCompression::Deflate
                                                     : TiffCompression::None;
            image.exrCompression = c == "zip"   ? ExrCompression::Zip
                                   : c == "piz" ? ExrCompression::Piz
                                                : ExrCompression::None;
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
