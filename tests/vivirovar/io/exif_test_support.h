#pragma once
// Helpers of the EXIF and TIFF metadata tests: TIFF structures with an EXIF
// IFD built in memory, and meta tags shown as plain text.

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "vivirovar/iobase/tiff.h"
#include "vivirovar/iobase/tifffile.h"
#include "vivirovar/iobase/tiff_tags.h"
#include "vivirovar/iobase/wtifffile.h"
#include "vivirovar/meta/meta_adapter_int.h"
#include "vivirovar/meta/meta_adapter_rational.h"
#include "vivirovar/meta/meta_adapter_string.h"
#include "vivirovar/meta_collection.h"
#include "vivirovar/utils/charconv.h"

namespace exif_test {

using namespace vov::io::tiff;
using vov::io::basic_types::_endian_type;
using vov::io::basic_types::ENDIAN_BIG;
using vov::io::basic_types::ENDIAN_LITTLE;
using T = _tagbase;

inline _tagbase* uints(unsigned id, T::_tagtype type, std::vector<unsigned> v) {
    auto* t = new _tag_uint(id, type);
    t->get_unsigned() = std::move(v);
    return t;
}
inline _tagbase* rational(unsigned id, T::_tagtype type, int sign, unsigned n, unsigned d) {
    auto* t = new _tag_rational(id, type);
    t->get_rational().push_back(T::_rational(sign, n, d));
    return t;
}
inline _tagbase* ascii(unsigned id, std::vector<std::string> v) {
    auto* t = new _tag_string(id, T::ASCII);
    t->get_string() = std::move(v);
    return t;
}
inline _tagbase* undefined(unsigned id, const std::string& bytes) {
    auto* t = new _tag_undefined(id, T::UNDEFINED);
    t->get_undefined() = bytes;
    return t;
}

// Saves the file in the byte order.
inline std::string saved(_wtifffile& file, _endian_type order) {
    std::stringstream s;
    vov::io::basic_types::_writer w(s, order);
    file.save(w);
    return s.str();
}

// A TIFF structure whose IFD0 holds the given tags and, unless exif_tags is
// null, an ExifIFD pointer to an IFD holding exif_tags. Tags are taken over.
inline std::string structure(std::vector<_tagbase*> ifd0_tags, const std::vector<_tagbase*>* exif_tags,
                             _endian_type order) {
    _wtifffile file;
    auto* ifd0 = new _ifd;
    file.get().push_back(ifd0);
    for (_tagbase* t : ifd0_tags) ifd0->_add(t);
    if (exif_tags) {
        auto* exif = new _ifd;
        for (_tagbase* t : *exif_tags) exif->_add(t);
        auto* list = new _ifdlist;
        list->push_back(exif);
        auto* holder = new _tag_uint(vov::io::tiff::tags::ExifIFD, T::LONG);
        auto* ifds = new _tag_ifds(*holder);
        ifds->get_ifdlists().push_back(list);
        ifd0->_add(holder);
        ifd0->_add(ifds);
    }
    return saved(file, order);
}

// A meta tag as text: strings as UTF-8, integers as "1,2,3", rationals as
// "n/d".
inline std::string text(const vov::image::_meta_tag& tag) {
    using namespace vov::image;
    if (tag.type() == G_MTT_STRING)
        return vov::utils::_charconv::wcs2utf8(_meta_tag_read_string::wget(tag));
    if (tag.type() == G_MTT_INTEGER) {
        std::string s;
        for (int v : _meta_tag_read_int::mget(tag)) s += (s.empty() ? "" : ",") + std::to_string(v);
        return s;
    }
    if (tag.type() == G_MTT_RATIONAL) {
        const _rational r = _meta_tag_read_rational::get(tag);
        return std::to_string(r.numerator) + "/" + std::to_string(r.denominator);
    }
    return "<" + tag.type() + ">";
}

// The entry's text, or "(absent)".
inline std::string entry(const vov::image::_meta_collection& block, const std::string& name) {
    const auto it = block.find(name);
    return it == block.end() ? "(absent)" : text(it->second);
}

}  // namespace exif_test
