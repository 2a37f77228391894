/*
 * Opens an internal-image dump as an input file. create_file checks the four signature bytes and
 * wraps the stream in an _input_dump_file. That file hands the same stream to restore_internal for
 * the image and to restore_internal_meta for the metadata.
 */
#include "vivirovar/io/Dump_input.h"

#include "vivirovar/internal_image.h"
#include "vivirovar/internal_image_dump.h"
#include "vivirovar/intl/gettext.h"
#include "vivirovar/iobase/basic_types.h"
#include "zuzivu/throwif.h"

namespace vov::io::dump_input {

namespace {

constexpr const char* kSource = "zuzivu/vivirovar/io/Dump_input";

}  // namespace

_input_dump_factory::~_input_dump_factory() = default;

_input_file_itf* _input_dump_factory::create_file(std::istream& stream) const {
    // A short read or any other four bytes is refused; reading the signature moves the stream four
    // bytes on.
    char signature[4];
    if (!stream.read(signature, sizeof signature) ||
        (std::string(signature, 4) != "3210" && std::string(signature, 4) != "0123"))
        brxthrowif_impl<_brxerror_runtime>(kSource, __LINE__, DUMP_NOT_A_DUMP);
    // The file holds only a reference to the stream.
    return new _input_dump_file(stream);
}

configuration::_config_node _input_dump_factory::get_schema() const {
    return configuration::_config_node(
        DUMP_FORMAT_NAME, intl::_dgettext(G_IO_DOMAIN).tr(DUMP_FORMAT_DESCRIPTION), {});
}

_input_dump_file::~_input_dump_file() = default;

std::string _input_dump_file::name() const { return DUMP_FORMAT_NAME; }

void _input_dump_file::set_parameters(const configuration::_config_params&) {
    // No parameters: nothing to take.
}

image::_generic_image* _input_dump_file::create_image(_task_controller&) {
    return image::restore_internal(m_stream);
}

image::_generic_image_meta* _input_dump_file::create_meta() {
    return image::restore_internal_meta(m_stream);
}

}  // namespace vov::io::dump_input
