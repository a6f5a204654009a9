// A small filter plug-in for the host's tests, never shipped. On Start it reads each colour plane of
// the filter rectangle through advanceState and writes the plane's inverse back through
// WritePixelsToBaseLevel in tiles of 64 × 48 from an interleaved buffer (colBits = 3 × depth,
// bitOffset = channel × depth), so one run exercises both halves of the pixel interface. Inverse:
// 255 − v at depth 8, 32768 − v at depth 16, −v at depth 32 (exact in every file format that holds it).
//
// NIMBREL_TEST_PLUGIN_RESULT=<code> makes Start stop after its first tile with that result.
// NIMBREL_TEST_PLUGIN_ABORT=1 makes Start abort the process, as a crashing plug-in would.
// NIMBREL_TEST_PLUGIN_WAIT=<file> makes Start create <file> and then wait (up to a minute) for the host
// to be stopped by a signal.

#include <fcntl.h>
#include <stdint.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>
#include <memory>

#include "platform/hostapi/HostApi.h"

namespace {

// Both sizes are smaller than the 150 × 70 test document, so a run there has full tiles as well as
// cut ones.
constexpr int32_t kTileWidth = 64;
constexpr int32_t kTileHeight = 48;

// Set by PluginMain on each call but About, before a helper reads it. The helpers rely on that and
// do not check it for null.
FilterRecord* gRecord = nullptr;

// Decides for reading and writing alike which rectangles count. PluginMain sets the flag whenever
// the host supplies the record, so a missing record is what selects the 16-bit fields.
bool use32()
{
    return gRecord->bigDocumentData != nullptr && gRecord->bigDocumentData->PluginUsing32BitCoordinates != 0;
}

Rect32 filterRect()
{
    if (use32()) {
        return gRecord->bigDocumentData->filterRect32;
    }
    const Rect16& r = gRecord->filterRect;
    return Rect32{r.top, r.left, r.bottom, r.right};
}

// Writes one kind of rectangle and leaves the other as it was, which lets a test tell which kind
// was used. The narrowing loses nothing: in that branch the rectangles passed in are zero or came
// from the 16-bit filterRect.
void setRects(const Rect32& in, const Rect32& out)
{
    if (use32()) {
        gRecord->bigDocumentData->inRect32 = in;
        gRecord->bigDocumentData->outRect32 = out;
        gRecord->bigDocumentData->maskRect32 = out;
    } else {
        gRecord->inRect = Rect16{int16_t(in.top), int16_t(in.left), int16_t(in.bottom), int16_t(in.right)};
        gRecord->outRect =
            Rect16{int16_t(out.top), int16_t(out.left), int16_t(out.bottom), int16_t(out.right)};
        gRecord->maskRect = gRecord->outRect;
    }
}

// The size of T picks the formula. At 16 bits the range is 0 to 32768, not 65535, so 7 becomes
// 32761 and 0 becomes 32768, which still fits in uint16_t.
template <class T>
T inverse(T v)
{
    if constexpr (sizeof(T) == 1) {
        return T(255 - v);
    } else if constexpr (sizeof(T) == 2) {
        return T(32768 - v);
    } else {
        return -v;
    }
}

/// Room for the plug-in's copy of the three planes, in one private mapping that is not cleared: a fresh
/// mapping reads as zero until it is written, and only what is copied in is ever faulted in.
template <class T>
class Planes {
public:
    explicit Planes(std::size_t samplesPerPlane)
        : plane_(samplesPerPlane), bytes_(3 * samplesPerPlane * sizeof(T))
    {
        void* at = ::mmap(nullptr, bytes_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        data_ = at == MAP_FAILED ? nullptr : static_cast<T*>(at);
    }
    ~Planes()
    {
        if (data_ != nullptr) {
            ::munmap(data_, bytes_);
        }
    }
    Planes(const Planes&) = delete;
    Planes& operator=(const Planes&) = delete;

    bool made() const { return data_ != nullptr; }
    T* plane(int p) { return data_ + std::size_t(p) * plane_; }

private:
    std::size_t plane_;
    std::size_t bytes_;
    T* data_ = nullptr;
};

/// Reads the three planes and writes their inverse; returns the result for the cell. The first two
/// planes are copied, since each advanceState replaces the input; the last is read where the host
/// put it, as no other call comes before the tiles are written.
template <class T>
int16_t invert(const ChannelPortsSuite3* suite, const Rect32& rect, int stopAfterFirstTile,
               int16_t stopResult)
{
    const int32_t w = rect.right - rect.left;
    const int32_t h = rect.bottom - rect.top;
    if (w <= 0 || h <= 0) {
        return 0;
    }
    const std::size_t width = std::size_t(w);
    Planes<T> copies(width * std::size_t(h));
    if (!copies.made()) {
        return kResultOutOfMemory;
    }
#ifdef MADV_POPULATE_WRITE
    // The two copies' pages in one call rather than a fault each as the copy reaches them.
    (void)::madvise(copies.plane(0), 2 * width * std::size_t(h) * sizeof(T), MADV_POPULATE_WRITE);
#endif
    // Where row y of each plane is: its first sample, and the bytes from one row to the next.
    const unsigned char* rows[3] = {};
    std::size_t rowBytes[3] = {};
    for (int p = 0; p < 3; ++p) {
        setRects(rect, Rect32{0, 0, 0, 0});
        gRecord->inLoPlane = gRecord->inHiPlane = int16_t(p);
        gRecord->inputRate = 1 << 16;
        gRecord->inputPadding = 255;
        gRecord->advanceState();
        const unsigned char* in = static_cast<const unsigned char*>(gRecord->inData);
        rows[p] = reinterpret_cast<const unsigned char*>(copies.plane(p));
        rowBytes[p] = width * sizeof(T);
        if (in != nullptr && p == 2) {
            rows[p] = in;
            rowBytes[p] = std::size_t(gRecord->inRowBytes);
        } else if (in != nullptr) {
            for (int32_t y = 0; y < h; ++y) {
                std::memcpy(copies.plane(p) + std::size_t(y) * width,
                            in + std::size_t(y) * std::size_t(gRecord->inRowBytes), width * sizeof(T));
            }
        }
    }
    const int32_t depth = gRecord->depth;
    // A band of tile rows, interleaved and inverted row by row, from which each tile is cut.
    const std::unique_ptr<T[]> band(new T[width * std::size_t(kTileHeight) * 3]);
    T tile[kTileWidth * kTileHeight * 3];
    for (int32_t ty = 0; ty < h; ty += kTileHeight) {
        const int32_t th = h - ty < kTileHeight ? h - ty : kTileHeight;
        for (int32_t y = 0; y < th; ++y) {
            const T* in[3];
            for (int c = 0; c < 3; ++c) {
                in[c] = reinterpret_cast<const T*>(rows[c] + std::size_t(ty + y) * rowBytes[c]);
            }
            T* out = band.get() + std::size_t(y) * width * 3;
            for (std::size_t x = 0; x < width; ++x, out += 3) {
                out[0] = inverse(in[0][x]);
                out[1] = inverse(in[1][x]);
                out[2] = inverse(in[2][x]);
            }
        }
        for (int32_t tx = 0; tx < w; tx += kTileWidth) {
            const int32_t tw = w - tx < kTileWidth ? w - tx : kTileWidth;
            for (int32_t y = 0; y < th; ++y) {
                std::memcpy(tile + std::size_t(y) * std::size_t(tw) * 3,
                            band.get() + (std::size_t(y) * width + std::size_t(tx)) * 3,
                            std::size_t(tw) * 3 * sizeof(T));
            }
            const Rect32 where{rect.top + ty, rect.left + tx, rect.top + ty + th, rect.left + tx + tw};
            const ChannelDescription* channel = gRecord->documentInfo->targetCompositeChannels;
            for (int c = 0; c < 3 && channel != nullptr; ++c, channel = channel->next) {
                PixelMemoryDesc memory{tile, tw * 3 * depth, 3 * depth, c * depth, depth};
                suite->WritePixelsToBaseLevel(channel->writePort, &where, &memory);
            }
            if (stopAfterFirstTile) {
                return stopResult;
            }
        }
    }
    return 0;
}

// Replaces the descriptor in the record with a new one and does nothing if the host offers no way
// to write it.
void recordDescriptor()
{
    DescriptorParameters* d = gRecord->descriptorParameters;
    if (d == nullptr || d->writeDescriptorProcs == nullptr) {
        return;
    }
    WriteDescriptorToken token = d->writeDescriptorProcs->openWriteDescriptorProc();
    if (token == nullptr) {
        return;
    }
    // The old handle goes only once a write token is in hand, so a refused token leaves it in
    // place. Without this the descriptor from Start would leak when Finish records again.
    if (d->descriptor != nullptr) {
        gRecord->handleProcs->disposeProc(d->descriptor);
    }
    Handle made = nullptr;
    d->writeDescriptorProcs->closeWriteDescriptorProc(token, &made);
    d->descriptor = made;
    d->recordInfo = kRecordInfoDialogOptional;
}

void start(Handle block, int16_t* result)
{
    if (block == nullptr) {
        *result = kResultBadParameters;
        return;
    }
    DescriptorParameters* d = gRecord->descriptorParameters;
    if (d != nullptr && d->descriptor != nullptr && d->readDescriptorProcs != nullptr) {
        const DescriptorKeyID keys[] = {0};
        ReadDescriptorToken token = d->readDescriptorProcs->openReadDescriptorProc(d->descriptor, keys);
        if (token != nullptr) {
            d->readDescriptorProcs->closeReadDescriptorProc(token);
            gRecord->handleProcs->disposeProc(d->descriptor);
            d->descriptor = nullptr;
        }
    }
    const void* suite = nullptr;
    if (gRecord->sSPBasic->AcquireSuite(kChannelPortsSuiteName, kChannelPortsSuiteVersion, &suite) != 0) {
        *result = kResultBadParameters;
        return;
    }
    if (::getenv("NIMBREL_TEST_PLUGIN_ABORT") != nullptr) {
        ::abort();
    }
    if (const char* marker = ::getenv("NIMBREL_TEST_PLUGIN_WAIT")) {
        const int fd = ::open(marker, O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
        }
        for (int i = 0; i < 600; ++i) {
            ::usleep(100 * 1000);
        }
    }
    const char* stop = ::getenv("NIMBREL_TEST_PLUGIN_RESULT");
    const int16_t stopResult = stop ? int16_t(::atoi(stop)) : 0;
    const ChannelPortsSuite3* ports = static_cast<const ChannelPortsSuite3*>(suite);
    const Rect32 rect = filterRect();
    switch (gRecord->depth) {
    case 8:
        *result = invert<uint8_t>(ports, rect, stop != nullptr, stopResult);
        break;
    case 16:
        *result = invert<uint16_t>(ports, rect, stop != nullptr, stopResult);
        break;
    case 32:
        *result = invert<float>(ports, rect, stop != nullptr, stopResult);
        break;
    default:
        break;
    }
    gRecord->sSPBasic->ReleaseSuite(kChannelPortsSuiteName, kChannelPortsSuiteVersion);
    recordDescriptor();
}

} // namespace

extern "C" __attribute__((visibility("default"))) void PluginMain(int16_t selector, FilterRecord* record,
                                                                  intptr_t* data, int16_t* result)
{
    // About passes a record of another type, so this returns before anything treats it as a
    // FilterRecord.
    if (selector == kSelectorAbout) {
        return;
    }
    gRecord = record;
    if (record->bigDocumentData != nullptr) {
        record->bigDocumentData->PluginUsing32BitCoordinates = 1;
    }
    HandleProcs* procs = record->handleProcs;
    Handle block = reinterpret_cast<Handle>(*data);
    // The handle lives in *data between calls. Prepare allocates too, in case the host did not
    // call Parameters first.
    if ((selector == kSelectorParameters || selector == kSelectorPrepare) && block == nullptr) {
        block = procs->newProc(1);
        if (block == nullptr) {
            *result = kResultOutOfMemory;
            return;
        }
        *data = reinterpret_cast<intptr_t>(block);
    }
    if (block != nullptr && selector != kSelectorContinue) {
        char* bytes = procs->lockProc(block, 1);
        if (bytes == nullptr) {
            *result = kResultOutOfMemory;
        } else if (selector != kSelectorStart) {
            bytes[0] = 1;
        }
    }
    // The host must set *result to 0 before the call: success on the other selectors leaves it as
    // it came, and a non-zero value skips the work.
    if (*result == 0) {
        switch (selector) {
        case kSelectorStart:
            start(block, result);
            break;
        case kSelectorContinue:
            // Empty rectangles tell the host that no more input is wanted; otherwise it would go
            // on calling Continue.
            setRects(Rect32{0, 0, 0, 0}, Rect32{0, 0, 0, 0});
            break;
        case kSelectorFinish:
            recordDescriptor();
            break;
        default:
            break;
        }
    }
    if (block != nullptr) {
        procs->unlockProc(block);
    }
}
