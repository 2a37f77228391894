#include "vivirovar/iobase/input_driver.h"

#include <memory>

#include "vivirovar/intl/gettext.h"
#include "vivirovar/iobase/basic_types.h"
#include "vivirovar/iobase/driver_log.h"
#include "vivirovar/utils/charconv.h"

namespace vov::io {

namespace {


const std::wstring kAuto = L"auto";

std::string tr(const char* text) { return intl::_dgettext(G_IO_DOMAIN).tr(text); }

}  // namespace

configuration::_config_node _input_driver::get_schema() const {
    configuration::_config_node node = g_ifactories.get_schema();
    node.register_string("file", tr("input file name"), L"");
    node.register_string("format", tr("explicit input driver name or 'auto'"), kAuto);
    return node;
}

_input_file_itf* _input_driver::create_ifile(const configuration::_config_params& params,
                                             std::istream& stream) const {
    const std::string format = utils::_charconv::wcs2utf8(params.get_string("format", kAuto));
    std::unique_ptr<_input_file_itf> file(format != "auto"
                                              ? g_ifactories.create_named(format, stream)
                                              : g_ifactories.create_any(stream));
    const std::string name = file->name();
    detail::log_driver_call("input", name, params);
    file->set_parameters(params.subparams(name));
    return file.release();
}

}  // namespace vov::io
