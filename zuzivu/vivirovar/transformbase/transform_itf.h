#pragma once
// What every transformation is: a pool member of the transform driver that
// changes an internal image in place.
//
// A transformation class derives from _transform_transform_itf and
// common_driver::_common_subdriver (in that order), holds no state, and
// declares its name, its description and each parameter once, as static
// constants; its schema and its run both read those declarations:
//
//   class _brightness : public _transform_transform_itf,
//                       public common_driver::_common_subdriver {
//   public:
//       static constexpr const char* m_name = "brightness";
//       static constexpr const char* m_desc = "Brightness transformation, ...";
//       static constexpr configuration::_float_param m_EV{"EV", "Exposure compensation in EV", 0.f};
//
//       configuration::_config_node get_schema() const override {
//           return transform_schema(m_name, m_desc, m_EV);
//       }
//       void run(image::_internal_image& image, const configuration::_config_params& params,
//                _task_controller& controller) const override {
//           brightness_implementation(image, controller, m_EV.get(params),
//                                     get_mask(params, image));
//       }
//   };
//
// run receives only its own parameters under their short keys ("EV"; the
// driver removes the "brightness." prefix). It reads each with the declared
// default (a missing key or a text that is not wholly a number gives the
// default, without an error), refuses values out of range with
// _brxerror_bad_argument before the image is touched (message translated in
// G_TRANSFORM_DOMAIN, where text its own source file), and hands the image
// to its algorithm in transform/impl/, which knows nothing of parameter sets.
// Progress goes to the controller from 0 to 1; cancellation arrives as
// _brxerror_cancelled from a report and passes through.

#include <string>

#include "vivirovar/config_node.h"
#include "vivirovar/config_params.h"
#include "vivirovar/intl/gettext.h"
#include "vivirovar/task_controller.h"

namespace vov::image {
class _internal_image;
}

namespace vov::transformation {

// Message domain of the driver and of every transformation.
inline constexpr const char* G_TRANSFORM_DOMAIN = "zuzivu_transform";

// The key of a transformation's parameter in a step's parameter set, the
// transformation's name before it: step_key("brightness", "EV") is
// "brightness.EV".
inline std::string step_key(const char* transformation, const char* param) {
    return std::string(transformation) + "." + param;
}

class _transform_transform_itf {
public:
    virtual ~_transform_transform_itf();
    // Changes the image in place; params hold the short keys only.
    virtual void run(image::_internal_image& image, const configuration::_config_params& params,
                     _task_controller& controller) const = 0;
};

// The schema of a transformation: a node of the name with the description
// translated in G_TRANSFORM_DOMAIN, no aliases, and the declared parameters
// in the order given. Names and keys are never translated.
template <class... P>
configuration::_config_node transform_schema(const char* name, const char* description,
                                             const P&... params) {
    const intl::_dgettext tr(G_TRANSFORM_DOMAIN);
    configuration::_config_node node(name, tr.tr(description), {});
    (node.register_param(params, tr), ...);
    return node;
}

}  // namespace vov::transformation
