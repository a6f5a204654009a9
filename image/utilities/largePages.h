#pragma once

#include <cstddef>

namespace orv {

/// Asks the system to back the whole 2 MB pages inside [data, data + bytes) with large pages when they
/// are first touched. A document-sized buffer then costs a few hundred page faults instead of tens of
/// thousands; its contents and its size are unchanged. Call it before the buffer is first written.
/// Buffers below a few megabytes, and systems without transparent large pages, are left as they are.
///
/// Any thread.
void adviseLargePages(void* data, std::size_t bytes);

} // namespace orv
