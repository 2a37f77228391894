/*
 * Looks up a transformation by name in the shared pool and runs it, and builds the driver schema
 * from every pool member. run checks the name first, logs the full parameter set, starts a timer,
 * then calls the transformation with only its own subset.
 */
#include "vivirovar/transformbase/transform_driver.h"

#include <iostream>

#include "vivirovar/benchmark.h"
#include "vivirovar/intl/gettext.h"
#include "vivirovar/iobase/driver_log.h"
#include "vivirovar/transformbase/transform_itf.h"
#include "zuzivu/throwif.h"

namespace vov::transformation {

namespace {
constexpr const char* kSource = "zuzivu/vivirovar/transformbase/transform_driver";
}  // namespace

std::string get_transform_driver_id() { return "transformation_driver"; }

std::string _transform_driver::driver_id() const { return get_transform_driver_id(); }

configuration::_config_node _transform_driver::get_schema() const {
    configuration::_config_node node("transform", "Transform driver", {});
    for (const common_driver::_common_subdriver* member : pool()->members())
        node.register_subnode(member->get_schema());
    return node;
}

void _transform_driver::run(const std::string& name, image::_internal_image& image,
                            const configuration::_config_params& params,
                            _task_controller& controller) const {
    const intl::_dgettext tr(G_TRANSFORM_DOMAIN);
    // A pool member that is not a transformation casts to null and is reported as not found, like
    // an unknown name.
    const auto* transformation =
        dynamic_cast<const _transform_transform_itf*>(pool()->find_subdriver(name));
    if (!transformation)
        brxthrowif_impl<_brxerror_logic>(kSource, __LINE__, tr.tr("Transformation not found"));

    // Every entry of the caller's set, also other transformations' ones.
    io::detail::log_driver_call("transform", name, params);
    // The timer lives until run returns, so its span covers the transformation.
    const benchmark::benchmark_annotated timer(
        std::clog, (utils::_mformat("transform ''{0}''") % name).str());
    transformation->run(image, params.subparams(name), controller);
}

}  // namespace vov::transformation
