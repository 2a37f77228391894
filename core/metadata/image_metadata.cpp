/*
 * Every copy of metadata, whether between meta objects, between image states, or from a file on
 * disk, ends in _copy_meta, which replaces the destination's map of format blocks. The overloads
 * differ only in how they reach the two meta objects and which pointers they check for null.
 */
#include "core/metadata/image_metadata.h"

#include <fstream>
#include <memory>

#include "core/facade/doraravovoz.h"
#include "core/document/historic_image.h"
#include "vivirovar/config_params.h"
#include "vivirovar/internal_image.h"
#include "vivirovar/utils/charconv.h"

_image_metadata::~_image_metadata() = default;

void _image_metadata::_copy_meta(const vov::image::_generic_image_meta& src,
                                 vov::image::_generic_image_meta& dst) {
    if (&src == &dst) return;  // clearing first would lose the very blocks to copy
    // blocks is a reference into dst, so the clear and the assignments below change dst itself.
    auto& blocks = dst.get_format_blocks();
    blocks.clear();
    for (const auto& [name, block] : src.get_format_blocks())
        blocks[name] = block;
}

bool _image_metadata::set_meta(const vov::image::_generic_image_meta& src,
                               vov::image::_generic_image_meta& dst) {
    _copy_meta(src, dst);
    return true;
}

bool _image_metadata::set_meta(const vov::image::_generic_image_meta& src,
                               vov::image::_generic_image_meta* dst) {
    // Unlike the forms that take image states, this one does not check dst for null.
    _copy_meta(src, *dst);
    return true;
}

bool _image_metadata::set_meta(const vov::image::_generic_image_meta& src, _historic_image* dst) {
    vov::image::_internal_image* image = _historic_image::get_internal_image(dst);
    if (!image) return false;
    _copy_meta(src, image->get_meta());
    return true;
}

bool _image_metadata::set_meta(const _historic_image& src, vov::image::_generic_image_meta* dst) {
    const vov::image::_internal_image* image = src.get_internal_image();
    if (!dst || !image) return false;
    _copy_meta(image->get_meta(), *dst);
    return true;
}

bool _image_metadata::set_meta(const _historic_image& src, vov::image::_internal_image* dst) {
    const vov::image::_internal_image* image = src.get_internal_image();
    if (!dst || !image) return false;
    _copy_meta(image->get_meta(), dst->get_meta());
    return true;
}

bool _image_metadata::set_meta(const _historic_image& src, _historic_image* dst) {
    // The destination state is resolved through the static accessor; a null result goes on to the
    // internal-image form, which returns false.
    return set_meta(src, _historic_image::get_internal_image(dst));
}

bool _image_metadata::set_meta(std::wstring path, _historic_image* dst) {
    if (!dst) return false;
    vov::io::_input_driver* input = nullptr;
    // Only the input driver is asked for; the other outputs are passed as null.
    _doraravovoz::instance()->get(nullptr, nullptr, &input, nullptr);
    std::ifstream stream;
    vov::configuration::_config_params params;
    // "auto" lets the driver pick the format from the file's content rather than from its name.
    params.set_string("format", L"auto");
    // The reader is declared after the stream it is created over, so it is destroyed first.
    std::unique_ptr<vov::io::_input_file_itf> reader;
    try {
        stream.open(vov::utils::_charconv::wcs2ascii(path), std::ios::in | std::ios::binary);
        reader.reset(input->create_ifile(params, stream));
    } catch (const std::exception&) {
        // A name outside ASCII, a file not opened or not recognised: no metadata.
        return false;
    }
    if (!reader) return false;
    // This runs outside the try, so an exception while reading the metadata reaches the caller.
    // The meta object is freed on every return.
    std::unique_ptr<vov::image::_generic_image_meta> meta(reader->create_meta());
    if (!meta) return false;
    // When the state has no internal image, nothing is copied, but the result is still true.
    if (vov::image::_internal_image* image = dst->get_internal_image())
        _copy_meta(*meta, image->get_meta());
    return true;
}
