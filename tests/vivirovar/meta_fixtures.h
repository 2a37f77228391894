#pragma once
// Metadata objects for tests: the image metadata is abstract, and these tests
// never ask for a colour space.

#include <sstream>
#include <string>

#include "vivirovar/generic_meta.h"
#include "vivirovar/meta_tag.h"
#include "vivirovar/zorerror.h"

namespace vov::testing {

class _test_meta : public image::_generic_image_meta {
public:
    _test_meta(int width = 640, int height = 480) : _generic_image_meta(width, height) {}
    const color::_colorspace& get_colorspace() const override {
        throw _brxerror_logic("no colour space in metadata tests", "", "tests", 0);
    }
};

// A tag with the given type name, element count and stored text.
inline image::_meta_tag make_tag(const char* type, unsigned long size, const std::string& data) {
    image::_meta_tag tag;
    tag.type() = type;
    tag.size() = size;
    tag.data() = data;
    return tag;
}

inline std::string serialized(const image::_generic_image_meta& meta) {
    std::ostringstream out;
    meta.serialize(out);
    return out.str();
}

inline void deserialize_text(const std::string& text, image::_generic_image_meta& meta) {
    std::istringstream in(text);
    image::_generic_image_meta::deserialize(in, meta);
}

}  // namespace vov::testing
