#include "toolkit/fltk/e_size.h"

namespace fltk {

unsigned char e_size = 0;

} // namespace fltk
