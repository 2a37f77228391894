#pragma once
// The vocabulary of the "EXIF" metadata block, shared by the EXIF reader
// (exif_read.h) and writer (exif_write.h).
//
// The block holds readable texts and numbers, not TIFF values: enumerations
// become texts ("Aperture priority"), rationals meta rationals, and a few
// fields follow rules of their own (UserComment, SubjectArea, CFAPattern,
// ...). Each field of the block is one row of exif_fields(): its name in
// the block, its tag, the IFD it lives in and how each direction converts it.
// The reader and the writer walk the same rows, so a name, a tag number or an
// enumeration text is written down once, here.
//
//   for (const _exif_field& f : exif_fields())
//       if (f.read == _read_rule::enumerated)
//           text = enum_text(f.table, value);      // "reserved" when unlisted

#include <span>
#include <string>

#include "vivirovar/iobase/tiff_tags.h"

namespace vov::io::exif {

// One value of an enumerated field and its text.
struct _enum_entry {
    unsigned value;
    const char* text;
};
using _enum_table = std::span<const _enum_entry>;

// The name of the metadata block.
inline constexpr const char* G_EXIF_BLOCK = "EXIF";

// The text of every value no table lists.
inline constexpr const char* G_EXIF_RESERVED = "reserved";

// The text of the value; "reserved" when the table does not list it.
std::string enum_text(_enum_table table, unsigned value);
// The value of the text (exact comparison); `missing` when no row has it.
unsigned enum_value(_enum_table table, const std::string& text, unsigned missing);

// ResolutionUnit and FocalPlaneResolutionUnit: 1 "Non-absolute", 2 "Inch",
// 3 "Centimeter"; any other value "Unknown (<value>)". Also the unit texts
// of the "TIFF" block.
extern const _enum_table G_RESOLUTION_UNITS;
std::string unit_text(unsigned value);

// Where a field's tag lives.
enum class _exif_ifd { ifd0, exif };

// How the reader turns a tag into a block entry.
enum class _read_rule {
    none,            // not read
    rational,        // the first rational
    text,            // the first ASCII string, Latin-1
    date,            // text, dropped when it is the blank date
    bytes_text,      // the UNDEFINED bytes, Latin-1
    enumerated,      // one unsigned value through the table
    flash,           // one unsigned value, low 7 bits, through the table
    unit,            // one unsigned value through unit_text
    color_space,     // 1 "sRGB", 65535 "Uncalibrated", else "reserved (<value>)"
    integer,         // one unsigned value
    integer_list,    // every unsigned value
    copyright,       // "Photographer copyright" and "Editor copyright"
    components,      // ComponentsConfiguration words
    comment,         // UserComment with its character code
    subject_area,    // "Point: ...", "Circle: ...", "Rectangle: ...", "unknown"
    subject_location,// "X: <x>, Y: <y>"
    file_source,     // "DSC" for the single byte 3
    scene_type,      // "A directly photographed image" for the single byte 1
    cfa_pattern,     // H, V and the H x V pattern bytes
};

// How the writer turns a block entry into a tag of the EXIF IFD.
enum class _write_rule {
    none,          // not written
    short_int,     // first integer as one SHORT
    rational,      // one RATIONAL
    srational,     // one SRATIONAL
    ascii,         // the text
    enumerated,    // text through the table, 65535 when unlisted
    sensing,       // as enumerated, but "reserved" gives 9
    binary,        // the bytes unchanged (UNDEFINED)
    components,    // four words to four bytes
    comment,       // ASCII or UNICODE comment
    subject_area,  // the reader's text back to 2, 3 or 4 SHORTs
    file_source,   // byte 3 for "DSC", else 0
    scene_type,    // byte 1 for "A directly photographed image", else 0
    cfa_pattern,   // H, V as 16-bit counts, then one byte per value
};

// A field without a default is left out of the block when its tag is
// missing or unreadable.
inline constexpr int G_NO_DEFAULT = -1;

struct _exif_field {
    const char* name;        // the entry's name in the block
    tiff::tags::tag_id tag;
    _exif_ifd ifd;
    _read_rule read;
    _write_rule write;
    _enum_table table;       // enumerated, flash, sensing
    int default_value;       // read with this value when absent, or G_NO_DEFAULT
    bool compressed_only;    // read only for compressed image data
};

// Every field, in the order the reader takes them.
std::span<const _exif_field> exif_fields();

// The names of the fields with rules of their own.
inline constexpr const char* G_EXIF_FLASHPIX_VERSION = "FlashpixVersion";
inline constexpr const char* G_EXIF_COLOR_SPACE = "ColorSpace";
inline constexpr const char* G_EXIF_PHOTOGRAPHER_COPYRIGHT = "Photographer copyright";
inline constexpr const char* G_EXIF_EDITOR_COPYRIGHT = "Editor copyright";

// ColorSpace texts.
inline constexpr const char* G_EXIF_SRGB = "sRGB";
inline constexpr const char* G_EXIF_UNCALIBRATED = "Uncalibrated";
inline constexpr unsigned G_EXIF_SRGB_VALUE = 1;
inline constexpr unsigned G_EXIF_UNCALIBRATED_VALUE = 65535;

// FileSource and SceneType texts and their bytes.
inline constexpr const char* G_EXIF_DSC = "DSC";
inline constexpr unsigned char G_EXIF_DSC_BYTE = 0x03;
inline constexpr const char* G_EXIF_DIRECT_PHOTO = "A directly photographed image";
inline constexpr unsigned char G_EXIF_DIRECT_PHOTO_BYTE = 0x01;

// ComponentsConfiguration words by byte value 0..6; other bytes "reserved".
inline constexpr const char* G_EXIF_COMPONENTS[] = {"-", "Y", "Cb", "Cr", "R", "G", "B"};
inline constexpr const char* G_EXIF_COMPONENTS_PATTERN = "{0} {1} {2} {3}";

// UserComment character codes (8 bytes, NUL-padded).
inline constexpr const char* G_EXIF_CODE_ASCII = "ASCII";
inline constexpr const char* G_EXIF_CODE_UNICODE = "UNICODE";
inline constexpr unsigned G_EXIF_CODE_SIZE = 8;

// SubjectArea and SubjectLocation texts.
inline constexpr const char* G_EXIF_AREA_POINT = "Point: X: {0}, Y: {1}";
inline constexpr const char* G_EXIF_AREA_CIRCLE = "Circle: X: {0}, Y: {1}, Diameter: {2}";
inline constexpr const char* G_EXIF_AREA_RECTANGLE =
    "Rectangle: X: {0}, Y: {1}, Width: {2}, Height: {3}";
inline constexpr const char* G_EXIF_AREA_UNKNOWN = "unknown";
inline constexpr const char* G_EXIF_LOCATION = "X: {0}, Y: {1}";

// The EXIF form of an unknown date.
inline constexpr const char* G_EXIF_BLANK_DATE = "    :  :     :  :  ";

// The versions the writer always records.
inline constexpr const char* G_EXIF_VERSION_BYTES = "0220";
inline constexpr const char* G_EXIF_FLASHPIX_BYTES = "0100";

}  // namespace vov::io::exif
