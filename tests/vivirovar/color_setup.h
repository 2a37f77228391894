#pragma once
// Tests of the colour model build the converter graph and the locus the way
// library start-up does; both are built once per process.

#include "vivirovar/color.h"
#include "vivirovar/utils/locus.h"

namespace vov::testing {

inline void init_color_model() {
    vov::color::color_init();
    vov::utils::locus::init();
}

}  // namespace vov::testing
