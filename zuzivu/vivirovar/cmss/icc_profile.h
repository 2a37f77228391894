#pragma once
// A parsed ICC profile (versions 2 and 4), read only.
//
// The constructor reads the whole profile from its bytes: the header facts
// the colour builders need, the media white, the chromatic adaptation to the
// PCS white and one typed record per entry of the tag table.
//
//   const _icc_profile profile(space.get_profile());
//   if (profile.have<_type_mdlut2>("A2B0")) ...
//   const _1dcurve& red = profile.get_curve("rTRC");
//
// Reading is strict about the header and the tag table, tolerant about
// single tags: a tag whose signature or type is not recognised, or whose type
// is recognised but not decoded, is kept as an error record (a
// _tagdata_error_itf), and only a caller asking for that tag fails. Malformed
// data inside a decoded tag makes the whole profile fail. Every failure is a
// _brxerror_runtime; no size read from the profile is trusted before it has
// been checked against the bytes that remain.
//
// The profile reads untrusted data (profiles embedded in users' files): it
// never reads outside the given bytes and allocates only in proportion to
// them.
//
// Builds with VOV_PLUGIN_BUILD defined use the plug-in's column of the type
// and tag tables: no multi-element LUTs ("mAB ", "mBA "), no parametric
// curves ("para"), "sf32" not decoded and no "chad", so the adaptation always
// takes the fallback.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "vivirovar/cmss/transformation_op.h"
#include "vivirovar/cmss/elem_mdcurves.h"
#include "vivirovar/cmss/elem_mdlut.h"
#include "vivirovar/colorspace.h"
#include "vivirovar/utils/byte_cursor.h"

namespace vov::cmss {

// A decoded tag, or the mark of one that was not decoded.
class _tagdata_itf {
public:
    virtual ~_tagdata_itf();
    // The type signature for decoded tags; see each error record otherwise.
    virtual std::string signature() const = 0;
};

// "XYZ ": the XYZ numbers in file order; never empty.
class _type_xyz : public _tagdata_itf, public std::vector<_xyz> {
public:
    std::string signature() const override;
};

// "sf32": the s15Fixed16 values in file order.
class _type_float : public _tagdata_itf, public std::vector<float> {
public:
    explicit _type_float(std::string type_signature) : type(std::move(type_signature)) {}
    std::string signature() const override;

    std::string type;
};

// "curv" or "para": one channel curve.
class _type_curve : public _tagdata_itf {
public:
    std::string signature() const override;

    std::string type;
    _1dcurve curve;
};

// "mft1" or "mft2": matrix (nine values, only for a 3-input table in an XYZ
// PCS profile, otherwise empty), input curves, colour table, output curves.
class _type_mdlut2 : public _tagdata_itf {
public:
    std::string signature() const override;

    std::string type;
    _genmatrix matrix;
    std::vector<_1dcurve> input_curves;
    _lutdata lut;
    std::vector<_1dcurve> output_curves;
};

// "mAB " or "mBA ": A curves (device side), colour table, M curves, matrix
// (nine values) with its offset (three values), B curves (PCS side). Absent
// elements are empty; an absent table has input and output count 0.
class _type_lutAB : public _tagdata_itf {
public:
    std::string signature() const override;

    std::string type;
    std::vector<_1dcurve> a_curves;
    _lutdata lut;
    std::vector<_1dcurve> m_curves;
    _genmatrix matrix;
    std::vector<float> offset;
    std::vector<_1dcurve> b_curves;
};

// The mark of a tag that was not decoded.
class _tagdata_error_itf : public _tagdata_itf {};

// A tag signature this reader does not know; signature() is the tag's.
class _type_unknown_tag : public _tagdata_error_itf {
public:
    explicit _type_unknown_tag(std::string tag) : text(std::move(tag)) {}
    std::string signature() const override;
    std::string text;
};

// A known tag stored with a type it may not have; signature() is the type.
class _type_incorrect_type : public _tagdata_error_itf {
public:
    explicit _type_incorrect_type(std::string type) : text(std::move(type)) {}
    std::string signature() const override;
    std::string text;
};

// An allowed type without a parser; signature() is the type.
class _type_unknown_type : public _tagdata_error_itf {
public:
    explicit _type_unknown_type(std::string type) : text(std::move(type)) {}
    std::string signature() const override;
    std::string text;
};

// A recognised type that is not decoded ("desc", "text", ...); signature()
// is the type.
class _type_unhandled_type : public _tagdata_error_itf {
public:
    explicit _type_unhandled_type(std::string type) : text(std::move(type)) {}
    std::string signature() const override;
    std::string text;
};

// Byte positions of the profile header and the tag table.
namespace icc_layout {
inline constexpr std::uint64_t SIZE = 0;
inline constexpr std::uint64_t VERSION = 8;
inline constexpr std::uint64_t DEVICE_CLASS = 12;
inline constexpr std::uint64_t DATA_SPACE = 16;
inline constexpr std::uint64_t PCS = 20;
inline constexpr std::uint64_t MAGIC = 36;
inline constexpr std::uint64_t FLAGS = 56;
inline constexpr std::uint64_t HEADER = 128;
// The tag count; the entries (signature, offset, length) follow it.
inline constexpr std::uint64_t TAG_COUNT = 128;
}  // namespace icc_layout

// The walk over a profile's layout that every reader of profiles shares
// (the colour-space descriptors check headers with it, _icc_profile reads
// whole profiles).
//
// The bytes of a profile up to the size its header declares, as a cursor
// (icc_cursor). Fails "Bad ICC profile data" for fewer than 128 bytes and
// "Invalid ICC profile (too short)" for a declared size beyond the bytes.
utils::_byte_cursor icc_profile_bytes(const std::string& bytes);

// What for_each_icc_tag hands over: the tag signature and a cursor over
// exactly the tag's bytes.
using _tag_visitor = std::function<void(const std::string& tag, const utils::_byte_cursor& data)>;

// Visits the tag-table entries of `profile` (from icc_profile_bytes) in file
// order. Entries are read one at a time, so a table cut short fails only
// after the entries before the cut were visited: "Can't decode u8", or "Can't
// decode signature" for an entry cut in its signature. A tag whose data
// reaches beyond the profile fails "Tag data for '<tag>' is out of range".
void for_each_icc_tag(const utils::_byte_cursor& profile, const _tag_visitor& visit);

// Throws _brxerror_runtime "Bad profile: invalid or missing tag '<tag>'".
[[noreturn]] void throw_missing_tag(const std::string& tag);

class _icc_profile {
public:
    // Reads the profile; throws _brxerror_runtime on malformed data.
    explicit _icc_profile(const std::string& bytes);
    ~_icc_profile();
    _icc_profile(const _icc_profile&) = delete;
    _icc_profile& operator=(const _icc_profile&) = delete;

    // The record of `tag` when it is a T; otherwise "Bad profile: invalid or
    // missing tag '<tag>'". Error records never satisfy it.
    template <class T>
    const T& get(const std::string& tag) const {
        if (const T* record = find<T>(tag)) return *record;
        throw_missing_tag(tag);
    }

    // Whether `tag` is held as a T; never throws.
    template <class T>
    bool have(const std::string& tag) const noexcept {
        return find<T>(tag) != nullptr;
    }

    // The curve of a "curv"/"para" tag.
    const _1dcurve& get_curve(const std::string& tag) const;
    // The first XYZ number of an "XYZ " tag.
    const _xyz& get_xyz(const std::string& tag) const;

    // Major version (header byte 8, binary-coded decimal).
    int version = 2;
    // Device class: 0 "scnr", 1 "mntr", 2 "prtr", 3 "link", 4 "spac",
    // 5 "abst", 6 "nmcl".
    int device_class = 7;
    // Data colour space and PCS (SPACE_XYZ or SPACE_LAB).
    color::_colorspace::_type data_space = color::_colorspace::SPACE_XYZ;
    color::_colorspace::_type pcs = color::_colorspace::SPACE_XYZ;
    // Always the ICC D50; the header's illuminant field is not read.
    _xyz pcs_white{0.9642f, 1.0f, 0.8249f};
    // The first value of "wtpt".
    _xyz media_white{0.9642f, 1.0f, 0.8249f};
    // Adaptation from media_white to pcs_white, nine values row by row.
    _genmatrix adaptation;
    // Channel count of data_space.
    std::uint64_t channels = 0;
    // One record per tag-table entry, keyed by the tag signature as stored.
    std::map<std::string, std::unique_ptr<_tagdata_itf>> tags;

private:
    template <class T>
    const T* find(const std::string& tag) const noexcept {
        const auto it = tags.find(tag);
        return it == tags.end() ? nullptr : dynamic_cast<const T*>(it->second.get());
    }
};

}  // namespace vov::cmss
