/*
 * Front end over the "input_driver" pool: it supplies the pool id, the out-of-line destructors of
 * both interfaces, the global g_ifactories, and two ways of choosing a format. create_any probes
 * the pool's input factories in order and keeps the first that does not throw. create_named looks
 * a factory up by its key. Both return a caller-owned file that goes on reading the caller's
 * stream.
 */
#include "vivirovar/iobase/input_factories.h"

#include "vivirovar/iobase/format_nodes.h"
#include "vivirovar/iobase/io_errors.h"

namespace vov::io {

namespace {
constexpr const char* kSource = "zuzivu/vivirovar/iobase/input_factories";
}  // namespace

std::string get_input_driver_id() { return "input_driver"; }

_input_file_itf::~_input_file_itf() = default;

image::_generic_image* _input_file_itf::create_image() {
    return create_image(g_task_controller_dummy);
}

_input_factory_itf::~_input_factory_itf() = default;

const _input_factories g_ifactories;

std::string _input_factories::driver_id() const { return get_input_driver_id(); }

_input_factories::~_input_factories() = default;

void _input_factories::register_formats(configuration::_config_node& node) const {
    detail::register_pool_formats(*pool(), node);
}

_input_file_itf* _input_factories::create_any(std::istream& stream) const {
    for (const common_driver::_common_subdriver* member : pool()->members()) {
        // The pool holds input factories only; anything else cannot read.
        const auto* factory = dynamic_cast<const _input_factory_itf*>(member);
        if (!factory) continue;
        // A failed probe may leave eofbit or failbit set and the position anywhere; clearing first
        // lets seekg succeed, so every probe starts at byte 0.
        stream.clear();
        stream.seekg(0, std::ios_base::beg);
        try {
            // Only std::exception is caught, so a factory throwing anything else stops the probing
            // and reaches the caller.
            return factory->create_file(stream);
        } catch (const std::exception&) {
            // Not this format: the next one gets the stream from the start.
        }
    }
    VOV_IO_FAIL(tr("Input file is of unknown format"));
}

_input_file_itf* _input_factories::create_named(const std::string& name,
                                                std::istream& stream) const {
    // dynamic_cast yields null for a null result as well as for a member that is no input factory;
    // both count as an unknown name.
    const auto* factory = dynamic_cast<const _input_factory_itf*>(pool()->find_subdriver(name));
    if (!factory) VOV_IO_FAIL(utils::_mformat(tr("Illegal input format ''{0}'' specified")) % name);
    // Unlike create_any, the stream is neither rewound nor guarded: the factory's exception
    // reaches the caller.
    return factory->create_file(stream);
}

}  // namespace vov::io
