#include "image/gamma.h"

namespace orv {

std::uint16_t gamma_[3][65536] = {};

} // namespace orv
