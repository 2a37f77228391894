/*
 * Saves an image through the output format pool. write_image resolves the format name and has
 * g_ofactories create the format's file object. It then logs the call, hands the object its own
 * parameters and lets it write into a temporary file; save_image gives that file the target's
 * name.
 */
#include "vivirovar/iobase/output_driver.h"

#include <memory>

#include "vivirovar/bitmap_image.h"
#include "vivirovar/iobase/driver_log.h"
#include "vivirovar/iobase/guess_format.h"
#include "vivirovar/iobase/io_errors.h"
#include "vivirovar/utils/charconv.h"

namespace vov::io {

namespace {

const std::wstring G_FORMAT_DEFAULT = L"auto";
constexpr configuration::_bool_param G_ORIGINAL{
    "original", "Try to save with original compression/data type", false};

}  // namespace

configuration::_config_node _output_driver::get_schema() const {
    configuration::_config_node node = g_ofactories.get_schema();
    node.register_string("file", tr("output file name"), L"");
    node.register_string(
        "format",
        tr("output driver name ('auto' means 'file extension', 'none' means 'no output')"),
        G_FORMAT_DEFAULT);
    node.register_param(G_ORIGINAL, intl::_dgettext(G_IO_DOMAIN));
    return node;
}

void _output_driver::save_image(const cmss::_cmss& cmss, image::_generic_image& image,
                                const configuration::_config_params& params,
                                _task_controller& ctl) const {
    // A null result means the format "none": nothing was written, so nothing is renamed.
    const std::unique_ptr<_tmpofile> out = write_image(cmss, image, params, ctl);
    if (out) out->rename_to(params.get_string("file"));
}

std::unique_ptr<_tmpofile> _output_driver::write_image(const cmss::_cmss& cmss, image::_generic_image& image,
                                                       const configuration::_config_params& params,
                                                       _task_controller& ctl) const {
    const std::wstring file = params.get_string("file");
    std::string format = utils::_charconv::wcs2utf8(params.get_string("format", G_FORMAT_DEFAULT));
    // Checked before any temporary file exists, so "none" leaves no file behind.
    if (format == "none") return nullptr;
    if (format == "auto") format = _guess_format(file).format();
    const bool original = G_ORIGINAL.get(params);

    // The temporary file goes with its object on every failure, and the
    // output file object before it.
    std::unique_ptr<_tmpofile> out(_tmpofile::create(file));
    {
        // Scoped to this block, so the format object is gone before the temporary file is handed
        // back.
        std::unique_ptr<_output_file_itf> writer(
            g_ofactories.create_named(format, image.get_meta(), original));
        // Uses the format's own name, not the requested text, so a format reached through an alias
        // still gets the keys stored under its name, e.g. "tiff.compression" reaches it as
        // "compression".
        const std::string name = writer->name();
        detail::log_driver_call("output", name, params);
        writer->set_parameters(params.subparams(name));
        // A format stopped by a write the system refused says why.
        out->fill(file, [&] { writer->save(image, *out, cmss, ctl); });
    }
    return out;
}

}  // namespace vov::io
