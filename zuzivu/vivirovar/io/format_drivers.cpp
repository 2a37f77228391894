#include "vivirovar/io/format_drivers.h"

#include "vivirovar/common_driver.h"
#include "vivirovar/io/Bmp_input.h"
#include "vivirovar/io/Bmp_output.h"
#include "vivirovar/io/Dump_input.h"
#include "vivirovar/io/Jpeg_input.h"
#include "vivirovar/io/Jpeg_output.h"
#include "vivirovar/io/Meta_output.h"
#include "vivirovar/io/OpenEXR_input.h"
#include "vivirovar/io/OpenEXR_output.h"
#include "vivirovar/io/RAW_input.h"
#include "vivirovar/io/Radiance_pic_input.h"
#include "vivirovar/io/TIFF32_input.h"
#include "vivirovar/io/TIFF32_output.h"
#include "vivirovar/io/Vav_input.h"
#include "vivirovar/io/Vav_output.h"
#include "vivirovar/iobase/input_factories.h"
#include "vivirovar/iobase/output_factories.h"

namespace vov::io {

namespace {

#ifdef VOV_PLUGIN_BUILD
constexpr bool kPluginBuild = true;
#else
constexpr bool kPluginBuild = false;
#endif

enum class _driver_pool { input, output };

struct _driver_row {
    _driver_pool pool;
    // Registered by the plug-in's build as well.
    bool plugin;
    common_driver::_common_subdriver* (*create)();
};

template <class Factory>
common_driver::_common_subdriver* make() {
    return new Factory;
}

// The order of registration, also the order of the "auto" probe. Each
// driver takes its place in this sequence: "vav" input and output (also in
// the plug-in), "bmp" input and output, "bin", "jpeg" input and output,
// "meta", "exr" input and output, "pic", "raw", "tiff" input and output.
constexpr _driver_row kDrivers[] = {
    {_driver_pool::input, true, make<vav_input::_input_vav_factory>},
    {_driver_pool::output, true, make<vav_output::_vav_output_factory>},
    {_driver_pool::input, false, make<bmp_input::_input_bmp_factory>},
    {_driver_pool::output, false, make<bmp_output::_bmp_output_factory>},
    {_driver_pool::input, false, make<dump_input::_input_dump_factory>},
    {_driver_pool::input, false, make<jpeg_input::_input_jpeg_factory>},
    {_driver_pool::output, false, make<jpeg_output::_output_jpeg_factory>},
    {_driver_pool::output, false, make<meta_output::_meta_output_factory>},
    {_driver_pool::input, false, make<openexr_input::_input_openexr_factory>},
    {_driver_pool::output, false, make<_openexr_output_factory>},
    {_driver_pool::input, false, make<radpic_input::_input_radpic_factory>},
    {_driver_pool::input, false, make<raw_input::_input_raw_factory>},
    {_driver_pool::input, false, make<tiff32_input::_input_tiff32_factory>},
    {_driver_pool::output, false, make<tiff32_output::_tiff32_output_factory>},
};

bool registered_in(const _driver_row& row, bool plugin_build) {
    return row.plugin || !plugin_build;
}

}  // namespace

void register_drivers(const std::string& input_pool, const std::string& output_pool,
                      bool plugin_build) {
    for (const _driver_row& row : kDrivers) {
        if (!registered_in(row, plugin_build)) continue;
        common_driver::_common_driver::register_subdriver(
            row.pool == _driver_pool::input ? input_pool : output_pool, row.create());
    }
}

void init() {
    // Once per process: the pools keep their drivers for good, and a second
    // registration could only clash with the first.
    static bool registered = false;
    if (registered) return;
    registered = true;
    register_drivers(get_input_driver_id(), get_output_driver_id(), kPluginBuild);
}

}  // namespace vov::io
