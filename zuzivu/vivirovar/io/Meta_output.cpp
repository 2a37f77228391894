/*
 * Implements the meta output format. The factory hands out a new _meta_output_file for any image,
 * and saving writes only the image's serialized metadata. It then flushes the stream and turns a
 * failed flush into the library's write error.
 */
#include "vivirovar/io/Meta_output.h"

#include "vivirovar/bitmap_image.h"
#include "vivirovar/generic_meta.h"
#include "vivirovar/intl/gettext.h"
#include "vivirovar/iobase/basic_types.h"

namespace vov::io::meta_output {

_meta_output_factory::~_meta_output_factory() = default;

// The factory keeps no pointer to the file it returns.
_output_file_itf* _meta_output_factory::create_file(const image::_generic_image_meta&, bool) const {
    return new _meta_output_file;
}

configuration::_config_node _meta_output_factory::get_schema() const {
    return configuration::_config_node(
        META_FORMAT_NAME, intl::_dgettext(G_IO_DOMAIN).tr(META_FORMAT_DESCRIPTION), {});
}

_meta_output_file::~_meta_output_file() = default;

std::string _meta_output_file::name() const { return META_FORMAT_NAME; }

void _meta_output_file::set_parameters(const configuration::_config_params&) {
    // No parameters: nothing to take.
}

void _meta_output_file::save(const image::_generic_image& image, std::ostream& stream,
                             const cmss::_cmss&, _task_controller&) const {
    image.get_meta().serialize(stream);
    if (!stream.flush()) basic_types::impl::throw_write_error();
}

}  // namespace vov::io::meta_output
