#pragma once
// The transform driver: runs a registered transformation by name on an
// internal image.
//
//   configuration::_config_params params;
//   params.set_float("brightness.EV", 1.f);      // "<transformation>.<key>"
//   params.set_float("contrast.gamma", 2.f);     // other entries may ride along
//   _transform_driver().run("brightness", image, params, controller);
//
// Names are matched exactly, case included, against the pool
// "transformation_driver" that transformation::init() fills once at start-up
// (vivirovar/transform/init.h). A name that is not registered fails with
// _brxerror_logic "Transformation not found" before anything is logged or
// changed. Otherwise the call is logged through the library's logger as
//
//   transform (brightness) brightness.EV 1 contrast.gamma 2
//
// (every entry of the caller's set, in ascending key order, values in UTF-8),
// and the transformation runs with only its own entries, their
// "<name>." prefix removed. Its errors reach the caller unchanged.
//
// Driver objects hold nothing: any number of them share the one pool, and
// destroying one leaves the pool alone. run takes no lock; the pool is only
// read once start-up is over.

#include <string>

#include "vivirovar/common_driver.h"
#include "vivirovar/config_node.h"
#include "vivirovar/config_params.h"
#include "vivirovar/task_controller.h"

namespace vov::image {
class _internal_image;
}

namespace vov::transformation {

// "transformation_driver", the id of the transformations' pool.
std::string get_transform_driver_id();

class _transform_driver : public common_driver::_common_driver {
public:
    std::string driver_id() const override;

    // Node "transform" with the schema of every transformation as a subnode,
    // in registration order.
    configuration::_config_node get_schema() const;

    void run(const std::string& name, image::_internal_image& image,
             const configuration::_config_params& params, _task_controller& controller) const;
};

}  // namespace vov::transformation
