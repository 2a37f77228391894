/*
 * Holds the out-of-line defaulted destructor of the transformation interface.
 */
#include "vivirovar/transformbase/transform_itf.h"

namespace vov::transformation {

_transform_transform_itf::~_transform_transform_itf() = default;

}  // namespace vov::transformation
