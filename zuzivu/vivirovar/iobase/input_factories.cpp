/*
 * Implements the front end of the input formats' pool: lookup by name, probing in registration
 * order, and the schema of all formats. It also holds the defaults of the file interface. Files
 * returned by create_any and create_named are owned by the caller, and their failures arise as
 * _brxerror_runtime through fail.
 */
#include "vivirovar/iobase/input_factories.h"

#include <exception>
#include <memory>

#include "vivirovar/generic_meta.h"
#include "vivirovar/iobase/io_errors.h"

namespace vov::io {

namespace {

constexpr const char* kSource = "zuzivu/vivirovar/iobase/input_factories";
constexpr int kUnknownFormatLine = 91;
constexpr int kIllegalFormatLine = 110;

}  // namespace

std::string get_input_driver_id() { return "input_driver"; }

_decoder_failure::~_decoder_failure() = default;

_decoder_unavailable::~_decoder_unavailable() = default;

_input_file_itf::~_input_file_itf() = default;

// Metadata of 0 x 480 gives {0, 0}, as does a format that makes no metadata; 640 x 480 gives {640,
// 480}. The metadata is freed on return.
_image_size _input_file_itf::image_size() {
    const std::unique_ptr<image::_generic_image_meta> meta(create_meta());
    if (!meta) return {};
    const int width = meta->get_width(), height = meta->get_height();
    if (width <= 0 || height <= 0) return {};
    return {width, height};
}

_image_size _input_file_itf::sensor_size() { return {}; }

#ifdef VOV_PLUGIN_BUILD
image::_generic_image* _input_file_itf::create_image() {
    return create_image(g_task_controller_dummy);
}
#endif

_input_factory_itf::~_input_factory_itf() = default;

// A single const instance; its lookups all go through pool().
const _input_factories g_ifactories;

std::string _input_factories::driver_id() const { return get_input_driver_id(); }

_input_factories::~_input_factories() = default;

// The plug-in's build lists the formats in its own source (format_nodes).
#ifndef VOV_PLUGIN_BUILD
configuration::_config_node _input_factories::get_schema() const {
    configuration::_config_node node("input", tr("Input driver"), {});
    for (const common_driver::_common_subdriver* member : pool()->members())
        node.register_subnode(member->get_schema());
    return node;
}
#endif

_input_file_itf* _input_factories::create_any(std::istream& stream) const {
    for (const common_driver::_common_subdriver* member : pool()->members()) {
        // The pool holds input factories only; anything else cannot read.
        const auto* factory = dynamic_cast<const _input_factory_itf*>(member);
        if (!factory) continue;
        // Each attempt clears the error flags and rewinds to offset 0, because a factory that
        // refused may have read on or hit end of file.
        stream.clear();
        stream.seekg(0, std::ios_base::beg);
        // Handlers are tried in order, so the _decoder_failure handler must stay above the
        // std::exception one for such a failure to end the search.
        try {
            return factory->create_file(stream);
        } catch (const _decoder_failure&) {
            // The file's own error, whatever a later format would make of it.
            throw;
        } catch (const std::exception&) {
            // Not this format: the next one gets the stream from the start.
        }
    }
    // Reached when no member accepts the stream, including when the pool is empty; fail does not
    // return.
    fail(kSource, kUnknownFormatLine, tr("Input file is of unknown format"));
}

_input_file_itf* _input_factories::create_named(const std::string& name,
                                                std::istream& stream) const {
    // A name that is missing and a subdriver that is not an input factory both give the
    // illegal-format error; the stream is not rewound here.
    const auto* factory = dynamic_cast<const _input_factory_itf*>(pool()->find_subdriver(name));
    if (!factory)
        fail(kSource, kIllegalFormatLine,
             utils::_mformat(tr("Illegal input format ''{0}'' specified")) % name);
    return factory->create_file(stream);
}

}  // namespace vov::io
