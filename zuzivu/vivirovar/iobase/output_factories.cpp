/*
 * Holds the global front end of the output format pool. It builds the combined schema of every
 * registered format, and it looks up a format by name to create the object that writes one file.
 */
#include "vivirovar/iobase/output_factories.h"

#include "vivirovar/iobase/io_errors.h"

namespace vov::io {

namespace {

// The source name and line handed to fail() with the illegal-format error.
constexpr const char* kSource = "zuzivu/vivirovar/iobase/output_factories";
constexpr int kIllegalFormatLine = 82;

}  // namespace

std::string get_output_driver_id() { return "output_driver"; }

_output_file_itf::~_output_file_itf() = default;
_output_factory_itf::~_output_factory_itf() = default;

const _output_factories g_ofactories;

std::string _output_factories::driver_id() const { return get_output_driver_id(); }

_output_factories::~_output_factories() = default;

// The plug-in's build lists the formats in its own source (format_nodes).
#ifndef VOV_PLUGIN_BUILD
configuration::_config_node _output_factories::get_schema() const {
    configuration::_config_node node("output", tr("Output driver"), {});
    // Each member contributes its own schema as a subnode, in the pool's order.
    for (const common_driver::_common_subdriver* member : pool()->members())
        node.register_subnode(member->get_schema());
    return node;
}
#endif

_output_file_itf* _output_factories::create_named(const std::string& name,
                                                  const image::_generic_image_meta& meta,
                                                  bool original) const {
    // A subdriver of that name that is not an output factory counts as missing, just like an
    // unknown name.
    const auto* factory = dynamic_cast<const _output_factory_itf*>(pool()->find_subdriver(name));
    if (!factory)
        fail(kSource, kIllegalFormatLine,
             utils::_mformat(tr("Illegal output format specified: ''{0}''")) % name);
    return factory->create_file(meta, original);
}

}  // namespace vov::io
