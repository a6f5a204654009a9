#pragma once

#include <cstddef>
#include <initializer_list>
#include <vector>

namespace nimbrel::host {

/// Has the system map in the pages of a large buffer for writing, on a few threads at once (one call
/// per slice of 16 MB rather than one fault per page): a fraction of the time a single thread takes
/// faulting them in page by page. Only a speed-up: without the system's support (an older kernel) the
/// pages fault in on first use as usual. Nothing is written.
void mapIn(void* data, std::size_t bytes);

/// Gives `v` room for `n` bytes, its contents lost: new storage, when it needs more, is mapped in.
void growMappedIn(std::vector<unsigned char>& v, std::size_t n);

/// Empties the buffers and gives their memory back, the pages of large ones first dropped on a few
/// threads at once: the system gives back a document's pages in a fraction of the time one thread takes
/// unmapping them one by one.
void releaseInParallel(std::initializer_list<std::vector<unsigned char>*> buffers);

/// Sets `v` to `n` zero bytes, through growMappedIn.
void assignZeros(std::vector<unsigned char>& v, std::size_t n);

} // namespace nimbrel::host
