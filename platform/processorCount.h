#pragma once

namespace orv::platform {

/// The number of processors this process may run on: the size of its CPU affinity set, so that
/// `taskset` and container limits are honoured; the online processor count when the set cannot be
/// read. Always at least 1.
///
/// Safe on any thread.
unsigned processorCount();

} // namespace orv::platform
