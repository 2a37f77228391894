/*
 * Loads images: it chooses an input format by name or by probing, logs the call, passes the format
 * its own parameters, and decodes the picture and converts it into an internal image. create_ifile
 * is where a format is chosen, and every loading path goes through it, directly or through
 * open_image. Every create_image ends in decode, which splits the progress between decoding and
 * colour conversion. open_image keeps the stream and the file object together, so a caller can
 * learn the size before decoding.
 */
#include "vivirovar/iobase/input_driver.h"

#include <memory>

#include "vivirovar/bitmap_image.h"
#include "vivirovar/cmss/cms.h"
#include "vivirovar/internal_image.h"
#include "vivirovar/iobase/driver_log.h"
#include "vivirovar/iobase/io_errors.h"
#include "vivirovar/iobase/zorfstream.h"
#include "vivirovar/utils/charconv.h"

namespace vov::io {

namespace {

constexpr const char* kSource = "zuzivu/vivirovar/iobase/input_driver";
constexpr int kCantOpenLine = 78;

const std::wstring kAuto = L"auto";

// Decodes the file's picture (0 to 0.5) and converts it into an internal
// image (0.5 to 1).
image::_internal_image* decode(_task_controller& ctl, const cmss::_cmss& cmss, _input_file_itf& file) {
    // decoded holds the picture until it is handed to the conversion, so it is freed if anything
    // before that throws.
    _task_controller_scaled decoding(ctl, 0.f, 0.5f);
    std::unique_ptr<image::_generic_image> decoded(file.create_image(decoding));
    _task_controller_scaled converting(ctl, 0.5f, 1.f);
    // The conversion takes the decoded image over, on success and failure.
    return cmss.convert_to_internal(decoded.release(), converting, cmss::RI_PERCEPTUAL);
}

}  // namespace

_input_opened::_input_opened(std::unique_ptr<_basic_zorifstream> stream) : stream_(std::move(stream)) {}

_input_opened::~_input_opened() = default;

configuration::_config_node _input_driver::get_schema() const {
    configuration::_config_node node = g_ifactories.get_schema();
    node.register_string("file", tr("input file name"), L"");
    node.register_string("format", tr("explicit input driver name or 'auto'"), kAuto);
    return node;
}

_input_file_itf* _input_driver::create_ifile(const configuration::_config_params& params,
                                             std::istream& stream) const {
    // An absent "format" reads as "auto", which probes the registered formats; any other value is
    // looked up by name or alias.
    const std::string format = utils::_charconv::wcs2utf8(params.get_string("format", kAuto));
    std::unique_ptr<_input_file_itf> file(format != "auto"
                                              ? g_ifactories.create_named(format, stream)
                                              : g_ifactories.create_any(stream));
    // Logging and the parameter prefix use the name the chosen format reports, not the requested
    // text, so a load by alias or "auto" is logged and configured under that name.
    const std::string name = file->name();
    detail::log_driver_call("input", name, params);
    file->set_parameters(params.subparams(name));
    // Released only after set_parameters returned, so a throw there frees the file object.
    return file.release();
}

image::_internal_image* _input_driver::create_image(_task_controller& ctl, const cmss::_cmss& cmss,
                                                    const configuration::_config_params& params,
                                                    std::istream& stream) const {
    // The file object is destroyed when decoding returns or throws; the stream stays the caller's.
    const std::unique_ptr<_input_file_itf> file(create_ifile(params, stream));
    return decode(ctl, cmss, *file);
}

image::_internal_image* _input_driver::create_image(
    _task_controller& ctl, const cmss::_cmss& cmss,
    const configuration::_config_params& params) const {
    const std::unique_ptr<_input_opened> opened = open_image(params);
    return create_image(ctl, cmss, *opened);
}

std::unique_ptr<_input_opened> _input_driver::open_image(const configuration::_config_params& params) const {
    const std::wstring name = params.get_string("file");
    // The name is converted to UTF-8 only for the error message when the stream is not good().
    auto stream = std::make_unique<_basic_zorifstream>(name, std::ios_base::in | std::ios_base::binary);
    if (!stream->good())
        fail(kSource, kCantOpenLine,
             utils::_mformat(tr("Input file ''{0}'' can''t be opened")) %
                 utils::_charconv::wcs2utf8(name));
    std::unique_ptr<_input_opened> opened(new _input_opened(std::move(stream)));
    // The file object reads the stream owned by opened; file_ is declared after stream_, so it is
    // destroyed first.
    opened->file_.reset(create_ifile(params, *opened->stream_));
    // The sizes are asked once here, before any pixel is decoded.
    opened->size_ = opened->file_->image_size();
    opened->sensor_size_ = opened->file_->sensor_size();
    return opened;
}

image::_internal_image* _input_driver::create_image(_task_controller& ctl, const cmss::_cmss& cmss,
                                                    _input_opened& opened) const {
    // The opened object keeps owning its stream and file object after decoding.
    return decode(ctl, cmss, opened.file());
}

}  // namespace vov::io
