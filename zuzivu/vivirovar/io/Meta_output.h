#pragma once
// Output format "meta": an image's metadata as metadata XML (generic_meta.h),
// whatever the image's pixel type; no pixels are written.

#include <ostream>
#include <string>

#include "vivirovar/iobase/output_factories.h"

namespace vov::io::meta_output {

inline constexpr const char* META_FORMAT_NAME = "meta";
inline constexpr const char* META_FORMAT_DESCRIPTION = "Image metadata dumper";

class _meta_output_factory : public _output_factory_itf, public common_driver::_common_subdriver {
public:
    ~_meta_output_factory() override;
    // Neither argument matters to this format.
    _output_file_itf* create_file(const image::_generic_image_meta& meta,
                                  bool original) const override;
    configuration::_config_node get_schema() const override;
};

class _meta_output_file : public _output_file_itf {
public:
    ~_meta_output_file() override;

    std::string name() const override;
    // The format has no parameters.
    void set_parameters(const configuration::_config_params& params) override;
    // Writes the image's whole metadata; the colour management and the
    // controller are not used. A stream that fails is "Can't write data".
    void save(const image::_generic_image& image, std::ostream& stream, const cmss::_cmss& cmss,
              _task_controller& ctl) const override;
};

}  // namespace vov::io::meta_output
