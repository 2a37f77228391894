// Fuzzes the metadata XML reader and the tag readers behind it: any input
// must end in a (partial) read or the library's error, never in another
// exception, a crash, a hang or a sanitizer report.

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "vivirovar/generic_meta.h"
#include "vivirovar/meta/meta_adapter_binary.h"
#include "vivirovar/meta/meta_adapter_float.h"
#include "vivirovar/meta/meta_adapter_history.h"
#include "vivirovar/meta/meta_adapter_int.h"
#include "vivirovar/meta/meta_adapter_rational.h"
#include "vivirovar/meta/meta_adapter_string.h"
#include "vivirovar/zorerror.h"

namespace {

using namespace vov::image;

class FuzzMeta : public _generic_image_meta {
public:
    FuzzMeta() : _generic_image_meta(1, 1) {}
    const vov::color::_colorspace& get_colorspace() const override {
        throw vov::_brxerror_logic("no colour space", "", "fuzz", 0);
    }
};

void read_tag(const _meta_tag& tag) {
    try {
        if (tag.type() == G_MTT_INTEGER) _meta_tag_read_int::mget(tag);
        if (tag.type() == G_MTT_FLOAT) _meta_tag_read_float::mget(tag);
        if (tag.type() == G_MTT_RATIONAL) _meta_tag_read_rational::mget(tag);
        if (tag.type() == G_MTT_STRING) _meta_tag_read_string::wget(tag);
        if (tag.type() == G_MTT_BINARY) _meta_tag_read_binary::get(tag);
        if (tag.type() == G_MTT_HISTORY) _meta_tag_read_history::get(tag);
    } catch (const vov::_brxerror&) {
        // a damaged tag is refused with the library's error
    }
}

bool read_document(const std::string& text, FuzzMeta& meta) {
    std::istringstream in(text);
    try {
        _generic_image_meta::deserialize(in, meta);
    } catch (const vov::_brxerror_runtime&) {
        return false;  // "Can't find node"
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    FuzzMeta meta;
    if (!read_document(text, meta)) return 0;
    for (const auto& [name, tag] : meta) read_tag(tag);
    for (const auto& [format, block] : meta.get_format_blocks())
        for (const auto& [name, tag] : block) read_tag(tag);

    // Write what was read and read it again. Numeric and binary data are
    // written unescaped, so crafted data may not survive this; it must still
    // end cleanly.
    std::ostringstream out;
    meta.serialize(out);
    FuzzMeta again;
    read_document(out.str(), again);
    return 0;
}
