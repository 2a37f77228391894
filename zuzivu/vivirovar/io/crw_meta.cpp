/*
 * Turns a CRW file into metadata tags. _crw_file parses the CIFF tree through its base class. read
 * then walks the image-properties heap, which is the record under 0x300A of the root for "CCDR"
 * and the root itself for "TIFP". Records are dispatched by code to helpers that put texts, ints
 * and floats into out_. ISO comes from camera settings when its code is known, else from the
 * shot's auto and base ISO words, so the ISO tag is put last. Each record is downcast to the class
 * create chose for its code.
 */
#include "vivirovar/io/crw_meta.h"

#include <cmath>
#include <cstdlib>
#include <typeinfo>

#include "vivirovar/io/common_ciff.h"
#include "vivirovar/iobase/io_errors.h"
#include "vivirovar/meta/meta_adapter_float.h"
#include "vivirovar/meta/meta_adapter_int.h"
#include "vivirovar/meta/meta_adapter_string.h"
#include "vivirovar/utils/charconv.h"

namespace vov::io::crw {

namespace {

constexpr const char* kSource = "zuzivu/vivirovar/io/crw_meta";

using ciff::_heap;
using ciff::_tagbase;
using image::_meta_collection;

// Camera settings: word 16 holds the ISO code, 16 to 20 for ISO 50 to 800.
constexpr std::size_t kIsoWord = 16;
// Indexed by code minus 16; e.g. code 18 gives 200.
constexpr int kIsoByCode[] = {50, 100, 200, 400, 800};

// Shot information: the words read.
constexpr std::size_t kAutoIsoWord = 1;
constexpr std::size_t kBaseIsoWord = 2;
constexpr std::size_t kTargetApertureWord = 4;
constexpr std::size_t kTargetExposureWord = 5;
constexpr std::size_t kFNumberWord = 21;
constexpr std::size_t kExposureWord = 22;

// A camera exposure value: whole steps in the bits above 5, the fraction in
// the low five bits (0x0C and 0x14 are thirds).
float ev(short value) {
    // The fraction comes from the magnitude and the sign is reapplied: 0x4C is 2 steps plus a
    // third (2.333), -0x4C gives -2.333, and other fractions count 1/32 each, so 0x50 gives 2.5.
    const int m = std::abs(int(value));
    const int f = m & 0x1F;
    float fraction;
    if (f == 0x0C) {
        fraction = 1.0f / 3.0f;
    } else if (f == 0x14) {
        fraction = 2.0f / 3.0f;
    } else {
        fraction = float(f) * 0.03125f;
    }
    const float sum = float(m >> 5) + fraction;
    return value < 0 ? -sum : sum;
}

class _crw_file : public ciff::_cifffile {
public:
    explicit _crw_file(std::istream& stream) : _cifffile(stream, 0) {}

    _meta_collection read() {
        const _heap& root = get_root();
        if (file_type() == "CCDR") {
            const auto it = root.find(ciff::G_CIFF_IMAGE_PROPS);
            if (it == root.end()) VOV_IO_FAIL(tr("Not supported CRW file"));
            parse_props_heap(*it->second);
        } else if (file_type() == "TIFP") {
            parse_props_heap(root);
        } else {
            VOV_IO_FAIL(tr("Unknown/unsupported CIFF file"));
        }
        // Runs only when camera settings gave no ISO; e.g. auto 200 and base 100 give 200.
        if (iso_ < 0 && auto_iso_ > 0 && base_iso_ > 0) {
            // Extreme shot words overflow the float: no ISO rather than a
            // value an int cannot hold.
            const float iso = auto_iso_ * base_iso_ / 100.0f;
            if (iso < 2147483520.0f) iso_ = int(iso);
        }
        // An ISO that is still -1, or was never set, puts no tag.
        if (iso_ > 0) out_.put_tag("ISO", image::_meta_tag_write_int::create_tag(iso_));
        return out_;
    }

private:
    void put_text(const char* name, const std::string& text) {
        // File texts are taken as Latin-1 and widened.
        out_.put_tag(name, image::_meta_tag_write_string::create_tag(utils::_charconv::latin12wcs(text)));
    }

    void put_float(const char* name, float value) {
        out_.put_tag(name, image::_meta_tag_write_float::create_tag(value));
    }

    void parse_props_heap(const _tagbase& tag) {
        const auto& heap = dynamic_cast<const _heap&>(tag);
        // The map is iterated in ascending code order, not in file order.
        for (const auto& [code, record] : heap) {
            switch (code) {
                case ciff::G_CIFF_DESCRIPTION:
                    put_text("Description", dynamic_cast<const ciff::_tag_ascii&>(*record).text);
                    break;
                case ciff::G_CIFF_RECORD_ID:
                    out_.put_tag("RecordID", image::_meta_tag_write_int::create_tag(int(
                        dynamic_cast<const ciff::_tag_RecordID&>(*record).value)));
                    break;
                case ciff::G_CIFF_CAPTURED_TIME:
                    out_.put_tag("CapturedTime.TimeCount", image::_meta_tag_write_int::create_tag(int(
                        dynamic_cast<const ciff::_tag_CapturedTime&>(*record).time_count)));
                    break;
                case ciff::G_CIFF_CAMERA_SPEC:
                    // 0x2807 has the heap data type 0x2800, so create built a _heap and the cast
                    // holds; the same is true of 0x300B below with 0x3000.
                    parse_camera_spec(dynamic_cast<const _heap&>(*record));
                    break;
                case ciff::G_CIFF_EXIF_INFO:
                    parse_exif_info(dynamic_cast<const _heap&>(*record));
                    break;
                default:
                    break;
            }
        }
    }

    void parse_camera_spec(const _heap& heap) {
        for (const auto& [code, record] : heap) {
            if (code == ciff::G_CIFF_MODEL_NAME) {
                const auto& name = dynamic_cast<const ciff::_tag_ModelName&>(*record);
                put_text("Maker", name.maker);
                put_text("Model", name.model);
            } else if (code == ciff::G_CIFF_OWNER_NAME) {
                put_text("OwnerName", dynamic_cast<const ciff::_tag_ascii&>(*record).text);
            }
        }
    }

    void parse_exif_info(const _heap& heap) {
        for (const auto& [code, record] : heap) {
            if (code == ciff::G_CIFF_SHOT_INFO) {
                parse_shotinfo(*record);
            } else if (code == ciff::G_CIFF_CAMERA_SETTINGS) {
                // 0x102D has data type 0x1000, so it was read as words.
                const auto& words = dynamic_cast<const ciff::_tag_word&>(*record).values;
                // A record too short to hold the ISO code is taken as absent.
                if (words.size() > kIsoWord) {
                    const int code16 = words[kIsoWord];
                    // Codes outside 16-20 leave iso_ as it was.
                    if (code16 >= 16 && code16 <= 20) iso_ = kIsoByCode[code16 - 16];
                }
            }
        }
    }

    void parse_shotinfo(const _tagbase& tag) {
        const auto& words = dynamic_cast<const ciff::_tag_word&>(tag).values;
        if (words.size() <= kExposureWord) return;  // too short: taken as absent
        // Words are reinterpreted as signed 16-bit, since ISO and exposure steps can be negative.
        const auto word = [&](std::size_t i) { return static_cast<short>(words[i]); };
        // ISO words count 1/32 stops above 100: an auto word of 32 gives 200. The base is scaled
        // by a further 1/32, so a base word of 160 gives 100 * 32 / 32 = 100.
        auto_iso_ = 100.0f * powf(2.0f, float(word(kAutoIsoWord)) / 32.0f);
        base_iso_ = 100.0f * powf(2.0f, float(word(kBaseIsoWord)) / 32.0f) * 0.03125f;
        // Aperture uses half the EV as its exponent, so EV 4 gives f/4; exposure time is 2^-EV, so
        // EV 7 gives 1/128 s.
        put_float("TargetAperture", powf(2.0f, ev(word(kTargetApertureWord)) * 0.5f));
        put_float("TargetExposureTime", powf(2.0f, -ev(word(kTargetExposureWord))));
        put_float("FNumber", powf(2.0f, ev(word(kFNumberWord)) * 0.5f));
        put_float("ExposureTime", powf(2.0f, -ev(word(kExposureWord))));
    }

    int iso_ = -1;
    float auto_iso_ = -1.0f;
    float base_iso_ = -1.0f;
    _meta_collection out_;
};

}  // namespace

// The file is parsed when the temporary is constructed, and read runs once on it.
_meta_collection read_meta(std::istream& stream) { return _crw_file(stream).read(); }

}  // namespace vov::io::crw
