#pragma once
// Registration of the library's transformations.
//
// Library start-up calls init() once, after vov::init() and vov::io::init():
// it makes one object of every transformation and hands it to the pool
// "transformation_driver" of the transform driver
// (vivirovar/transformbase/transform_driver.h), in a fixed order. A second
// call fails on its first transformation with the pool's clash error
// (_brxerror_logic "Subdriver pool: subdriver '<name>' conflicts with already
// registered or aliased one") and changes nothing.

namespace vov::transformation {

void init();

}  // namespace vov::transformation
