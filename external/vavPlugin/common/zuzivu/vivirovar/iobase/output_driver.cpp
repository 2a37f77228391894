#include "vivirovar/iobase/output_driver.h"

#include <memory>

#include "vivirovar/bitmap_image.h"
#include "vivirovar/iobase/format_nodes.h"
#include "vivirovar/iobase/guess_format.h"
#include "vivirovar/iobase/io_errors.h"
#include "vivirovar/iobase/tmpofile.h"
#include "vivirovar/utils/charconv.h"
#include "vivirovar/utils/logger.h"

namespace vov::io {

namespace {

constexpr const char* kSource = "zuzivu/vivirovar/iobase/output_driver";
constexpr const char* G_ORIGINAL_PARAM = "original";

using configuration::_config_node;
using configuration::_config_param;

}  // namespace

_output_driver::_output_driver(_config_node& node) {
    node.register_param(_config_param("file", tr("output file name"), L""));
    node.register_param(
        _config_param("format", tr("output driver name ('auto' means 'file extension')"), L"auto"));
    node.register_param(_config_param(G_ORIGINAL_PARAM, _config_param::vt_bool,
                                      tr("Try to save with original compression/data type"),
                                      L"false"));
    g_ofactories.register_formats(node);
}

void _output_driver::save_image(const cmss::_cmss& cmss, image::_generic_image& image,
                                const _config_node& node, _task_controller& ctl) const {
    std::string format = utils::_charconv::wcs2utf8(node.get_param("format"));
    if (!node.is_param_parsed("file")) VOV_IO_FAIL(tr("Output filename was not specified"));
    const std::wstring& file = node.get_parsed_param("file");
    if (format == "auto") format = _guess_format(file).format();
    const bool original = node.get_param(G_ORIGINAL_PARAM);

    // The temporary file goes with its object on every failure, and the
    // output file object before it.
    std::unique_ptr<_tmpofile> out(_tmpofile::create(file));
    {
        std::unique_ptr<_output_file_itf> writer(
            g_ofactories.create_named(format, image.get_meta(), original));
        const std::string name = writer->name();
        const _config_node& options = detail::format_node(node, name);
        utils::logger::log((utils::_mformat("output file {0} format {1} {2}") %
                            utils::_charconv::wcs2utf8(file) % format % name)
                               .str() +
                           detail::format_options_text(options));
        writer->set_parameters(options);
        // A format stopped by a write the system refused says why.
        out->fill(file, [&] { writer->save(image, *out, cmss, ctl); });
    }
    // The plug-in saves only into a temporary file of its own, whose bytes
    // it copies into the host's file at once: flushing them to the disk on
    // the way would only slow the save. The host's file is the host's to
    // flush.
    out->rename_to(file, _tmpofile::_flush::none);
}

void _output_driver::save_image(const cmss::_cmss& cmss, image::_generic_image& image,
                                const _config_node& node) const {
    save_image(cmss, image, node, g_task_controller_dummy);
}

}  // namespace vov::io
