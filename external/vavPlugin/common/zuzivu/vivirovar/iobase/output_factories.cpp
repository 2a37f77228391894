/*
 * Front end over the "output_driver" pool, mirroring the input one without any probing. It
 * supplies the pool id, the interfaces' out-of-line destructors, the global g_ofactories, and
 * lookup by key. create_named passes the image metadata and the "original" flag to the chosen
 * factory, which returns a file object the caller owns.
 */
#include "vivirovar/iobase/output_factories.h"

#include "vivirovar/iobase/format_nodes.h"
#include "vivirovar/iobase/io_errors.h"

namespace vov::io {

namespace {
constexpr const char* kSource = "zuzivu/vivirovar/iobase/output_factories";
}  // namespace

std::string get_output_driver_id() { return "output_driver"; }

_output_file_itf::~_output_file_itf() = default;
_output_factory_itf::~_output_factory_itf() = default;

const _output_factories g_ofactories;

std::string _output_factories::driver_id() const { return get_output_driver_id(); }

_output_factories::~_output_factories() = default;

void _output_factories::register_formats(configuration::_config_node& node) const {
    detail::register_pool_formats(*pool(), node);
}

_output_file_itf* _output_factories::create_named(const std::string& name,
                                                  const image::_generic_image_meta& meta,
                                                  bool original) const {
    // Pool members that are not output factories cast to null and are reported just like names no
    // format has.
    const auto* factory = dynamic_cast<const _output_factory_itf*>(pool()->find_subdriver(name));
    if (!factory)
        VOV_IO_FAIL(utils::_mformat(tr("Illegal output format specified: ''{0}''")) % name);
    return factory->create_file(meta, original);
}

}  // namespace vov::io
