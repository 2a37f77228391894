#pragma once
// Input format "bin": the library's internal-image dump (internal_image_dump.h)
// opened like any picture, as an internal image with its metadata.
//
// The probe accepts a stream whose first four bytes are a dump signature in
// either byte order ("3210" or "0123"); the dump reader then accepts only the
// signature of this machine's byte order and refuses the other with
// "Invalid signature" when the metadata or the image is read.

#include <istream>
#include <string>

#include "vivirovar/iobase/input_factories.h"

namespace vov::io::dump_input {

inline constexpr const char* DUMP_FORMAT_NAME = "bin";
inline constexpr const char* DUMP_FORMAT_DESCRIPTION = "Input driver for internal image dump";
// The probe's refusal (not translated).
inline constexpr const char* DUMP_NOT_A_DUMP = "Not image dump file";

class _input_dump_factory : public _input_factory_itf, public common_driver::_common_subdriver {
public:
    ~_input_dump_factory() override;
    // Checks the signature at the stream's position; the file reads the
    // stream, which must outlive it.
    _input_file_itf* create_file(std::istream& stream) const override;
    configuration::_config_node get_schema() const override;
};

class _input_dump_file : public _input_file_itf {
public:
    explicit _input_dump_file(std::istream& stream) : m_stream(stream) {}
    ~_input_dump_file() override;

    std::string name() const override;
    // The format has no parameters.
    void set_parameters(const configuration::_config_params& params) override;
    // Both re-read the dump from the start of the stream; the controller is
    // not used.
    image::_generic_image* create_image(_task_controller& ctl) override;
    image::_generic_image_meta* create_meta() override;

private:
    std::istream& m_stream;
};

}  // namespace vov::io::dump_input
