/*
 * Turns a configuration node and a byte stream into an internal image. The constructor registers
 * the node's schema. create_ifile picks a format through g_ifactories, either by name or by
 * probing, and hands it that format's option subnode. The stream overload of create_image decodes
 * through that file and converts the result, splitting the caller's progress into two halves.
 * Overloads without a controller pass g_task_controller_dummy, and overloads without a stream open
 * the file named by "file" and delegate to the stream ones.
 */
#include "vivirovar/iobase/input_driver.h"

#include <memory>

#include "vivirovar/cmss/cms.h"
#include "vivirovar/internal_image.h"
#include "vivirovar/iobase/format_nodes.h"
#include "vivirovar/iobase/io_errors.h"
#include "vivirovar/iobase/zorfstream.h"
#include "vivirovar/utils/charconv.h"
#include "vivirovar/utils/logger.h"

namespace vov::io {

namespace {

constexpr const char* kSource = "zuzivu/vivirovar/iobase/input_driver";

using configuration::_config_node;
using configuration::_config_param;

}  // namespace

_input_driver::_input_driver(_config_node& node) {
    node.register_param(_config_param("file", tr("input file name"), L""));
    node.register_param(
        _config_param("format", tr("explicit input driver name or 'auto'"), L"auto"));
    g_ifactories.register_formats(node);
}

_input_file_itf* _input_driver::create_ifile(const _config_node& node, std::istream& stream) const {
    // Converted to UTF-8 because factory keys are std::string; it reads "auto" when the tokens
    // gave no format.
    const std::string format = utils::_charconv::wcs2utf8(node.get_param("format"));
    // The unique_ptr keeps the file while format_node, the log and set_parameters may still throw;
    // release() passes ownership out only after all of them succeed.
    std::unique_ptr<_input_file_itf> file(format != "auto"
                                              ? g_ifactories.create_named(format, stream)
                                              : g_ifactories.create_any(stream));
    // The subnode is found by the file's own name, not the requested format: with format "auto"
    // and a file named "vav" the log reads "input format auto vav" and the options come from
    // "vav".
    const std::string name = file->name();
    const _config_node& options = detail::format_node(node, name);
    utils::logger::log((utils::_mformat("input format {0} {1}") % format % name).str() +
                       detail::format_options_text(options));
    file->set_parameters(options);
    return file.release();
}

image::_internal_image* _input_driver::create_image(_task_controller& ctl, const cmss::_cmss& cmss,
                                                    const _config_node& node,
                                                    std::istream& stream) const {
    const std::unique_ptr<_input_file_itf> file(create_ifile(node, stream));
    // Decoding reports into the first half of ctl's range and conversion into the second, so a
    // caller sees one continuous 0 to 1 progress.
    _task_controller_scaled decoding(ctl, 0.f, 0.5f);
    std::unique_ptr<image::_generic_image> decoded(file->create_image(decoding));
    _task_controller_scaled converting(ctl, 0.5f, 1.f);
    // The conversion takes the decoded image over, on success and failure.
    return cmss.convert_to_internal(decoded.release(), converting, cmss::RI_PERCEPTUAL);
}

image::_internal_image* _input_driver::create_image(const cmss::_cmss& cmss,
                                                    const _config_node& node,
                                                    std::istream& stream) const {
    return create_image(g_task_controller_dummy, cmss, node, stream);
}

image::_internal_image* _input_driver::create_image(_task_controller& ctl, const cmss::_cmss& cmss,
                                                    const _config_node& node) const {
    // A reference into the node, so the node must outlive this use; without a parsed "file" it is
    // the empty default.
    const std::wstring& name = node.get_param("file");
    _basic_zorifstream stream(name, std::ios_base::in | std::ios_base::binary);
    // Checked before any format is tried, so an unreadable file gives the open error and never the
    // unknown-format one.
    if (!stream.good())
        VOV_IO_FAIL(utils::_mformat(tr("Input file ''{0}'' can''t be opened")) %
                    utils::_charconv::wcs2utf8(name));
    utils::logger::log(L"input from file " + name);
    // The stream lives on this frame and outlasts the file object that create_image makes and
    // destroys inside this call.
    return create_image(ctl, cmss, node, stream);
}

image::_internal_image* _input_driver::create_image(const cmss::_cmss& cmss,
                                                    const _config_node& node) const {
    return create_image(g_task_controller_dummy, cmss, node);
}

}  // namespace vov::io
