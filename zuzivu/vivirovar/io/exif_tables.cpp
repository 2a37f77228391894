/*
 * Holds the constant data behind the EXIF block: one value-to-text table per enumerated field, the
 * resolution-unit table, and kFields, the row list that the reader and the writer both walk. The
 * lookup functions scan a table linearly and stop at the first match. When nothing matches, they
 * fall back to "reserved", to a value the caller gives or to a formatted "Unknown" text. Every
 * table has static storage, so the spans handed out by G_RESOLUTION_UNITS and exif_fields() stay
 * valid for the whole program.
 */
#include "vivirovar/io/exif_tables.h"

#include "zuzivu/utils/mformat.h"

namespace vov::io::exif {

namespace {

namespace t = tiff::tags;

// Reached through G_RESOLUTION_UNITS and unit_text, never as a row's table; an unlisted unit keeps
// its number instead of becoming "reserved".
constexpr _enum_entry kUnits[] = {{1, "Non-absolute"}, {2, "Inch"}, {3, "Centimeter"}};

// Value 0 is also the row's default, so a file without ExposureProgram reads "Not defined".
constexpr _enum_entry kExposureProgram[] = {
    {0, "Not defined"},       {1, "Manual"},          {2, "Normal program"},
    {3, "Aperture priority"}, {4, "Shutter priority"}, {5, "Creative program"},
    {6, "Action program"},    {7, "Portrait mode"},   {8, "Landscape mode"},
};

// Values 7 to 254 are not listed and read as "reserved"; the row's default 0 gives "unknown" when
// the tag is missing.
constexpr _enum_entry kMeteringMode[] = {
    {0, "unknown"}, {1, "Average"}, {2, "CenterWeightedAverage"}, {3, "Spot"},
    {4, "MultiSpot"}, {5, "Pattern"}, {6, "Partial"}, {255, "other"},
};

// Values 5 to 8, 16 and 25 to 254 are not listed and read as "reserved"; a missing tag reads as 0,
// "unknown".
constexpr _enum_entry kLightSource[] = {
    {0, "unknown"},
    {1, "Daylight"},
    {2, "Fluorescent"},
    {3, "Tungsten"},
    {4, "Flash"},
    {9, "Fine weather"},
    {10, "Cloudy weather"},
    {11, "Shade"},
    {12, "Daylight fluorescent (D 5700 - 7100K)"},
    {13, "Day white fluorescent (N 4600 - 5400K)"},
    {14, "Cool white fluorescent (W 3900 - 4500K)"},
    {15, "White fluorescent (WW 3200 - 3700K)"},
    {17, "Standard light A"},
    {18, "Standard light B"},
    {19, "Standard light C"},
    {20, "D55"},
    {21, "D65"},
    {22, "D75"},
    {23, "D50"},
    {24, "ISO studio tungsten"},
    {255, "other light source"},
};

// Looked up after the reader masks off bit 7, so every key here stays below 128. Each text matches
// one exact bit combination, and unlisted combinations such as 3 read as "reserved".
constexpr _enum_entry kFlash[] = {
    {0, "Flash did not fire"},
    {1, "Flash fired"},
    {5, "Strobe return light not detected"},
    {7, "Strobe return light detected"},
    {9, "Flash fired, compulsory flash mode"},
    {13, "Flash fired, compulsory flash mode, return light not detected"},
    {15, "Flash fired, compulsory flash mode, return light detected"},
    {16, "Flash did not fire, compulsory flash mode"},
    {24, "Flash did not fire, auto mode"},
    {25, "Flash fired, auto mode"},
    {29, "Flash fired, auto mode, return light not detected"},
    {31, "Flash fired, auto mode, return light detected"},
    {32, "No flash function"},
    {65, "Flash fired, red-eye reduction mode"},
    {69, "Flash fired, red-eye reduction mode, return light not detected"},
    {71, "Flash fired, red-eye reduction mode, return light detected"},
    {73, "Flash fired, compulsory flash mode, red-eye reduction mode"},
    {77, "Flash fired, compulsory flash mode, red-eye reduction mode, return light not detected"},
    {79, "Flash fired, compulsory flash mode, red-eye reduction mode, return light detected"},
    {89, "Flash fired, auto mode, red-eye reduction mode"},
    {93, "Flash fired, auto mode, return light not detected, red-eye reduction mode"},
    {95, "Flash fired, auto mode, return light detected, red-eye reduction mode"},
};

// Starts at 1 and skips 6, so 0 and 6 read as "reserved". The row has no default, so a missing
// SensingMethod gives no entry.
constexpr _enum_entry kSensingMethod[] = {
    {1, "Not defined"},
    {2, "One-chip color area sensor"},
    {3, "Two chip color area sensor"},
    {4, "Three-chip color area sensor"},
    {5, "Color sequential area sensor"},
    {7, "Trilinear sensor"},
    {8, "Color sequential linear sensor"},
};

constexpr _enum_entry kCustomRendered[] = {{0, "Normal process"}, {1, "Custom process"}};
constexpr _enum_entry kExposureMode[] = {
    {0, "Auto exposure"}, {1, "Manual exposure"}, {2, "Auto bracket"}};
constexpr _enum_entry kWhiteBalance[] = {{0, "Auto white balance"}, {1, "Manual white balance"}};
constexpr _enum_entry kSceneCaptureType[] = {
    {0, "Standard"}, {1, "Landscape"}, {2, "Portrait"}, {3, "Night scene"}};
constexpr _enum_entry kGainControl[] = {
    {0, "None"}, {1, "Low gain up"}, {2, "High gain up"}, {3, "Low gain down"}, {4, "High gain down"}};
// enum_value looks only in the table it is given, so the shared texts "Normal", "Soft" and "Hard"
// of Contrast and Sharpness never collide.
constexpr _enum_entry kContrast[] = {{0, "Normal"}, {1, "Soft"}, {2, "Hard"}};
constexpr _enum_entry kSaturation[] = {{0, "Normal"}, {1, "Low saturation"}, {2, "High saturation"}};
constexpr _enum_entry kSharpness[] = {{0, "Normal"}, {1, "Soft"}, {2, "Hard"}};
constexpr _enum_entry kSubjectDistanceRange[] = {
    {0, "unknown"}, {1, "Macro"}, {2, "Close view"}, {3, "Distant view"}};

using R = _read_rule;
using W = _write_rule;
using I = _exif_ifd;
// An empty table for rows that never look one up; enum_text on it would always give "reserved".
constexpr _enum_table kNone{};
constexpr int kNo = G_NO_DEFAULT;

// A resolution read with the default 72/1 (the reader knows the value).
constexpr int kResolutionDefault = 72;

const _exif_field kFields[] = {
    // name, tag, ifd, read, write, table, default, compressed only
    {"XResolution", t::XResolution, I::ifd0, R::rational, W::none, kNone, kResolutionDefault, false},
    {"YResolution", t::YResolution, I::ifd0, R::rational, W::none, kNone, kResolutionDefault, false},
    {"ResolutionUnit", t::ResolutionUnit, I::ifd0, R::unit, W::none, kNone, 2, false},
    {"DateTime", t::DateTime, I::ifd0, R::date, W::none, kNone, kNo, false},
    {"ImageDescription", t::ImageDescription, I::ifd0, R::text, W::none, kNone, kNo, false},
    {"Make", t::Make, I::ifd0, R::text, W::none, kNone, kNo, false},
    {"Model", t::Model, I::ifd0, R::text, W::none, kNone, kNo, false},
    {"Software", t::Software, I::ifd0, R::text, W::none, kNone, kNo, false},
    {"Artist", t::Artist, I::ifd0, R::text, W::none, kNone, kNo, false},
    {G_EXIF_PHOTOGRAPHER_COPYRIGHT, t::Copyright, I::ifd0, R::copyright, W::none, kNone, kNo, false},
    {"ExifVersion", t::ExifVersion, I::exif, R::bytes_text, W::none, kNone, kNo, false},
    {G_EXIF_FLASHPIX_VERSION, t::FlashpixVersion, I::exif, R::bytes_text, W::none, kNone, kNo, false},
    {G_EXIF_COLOR_SPACE, t::ColorSpace, I::exif, R::color_space, W::none, kNone, 1, false},
    {"PixelXDimension", t::PixelXDimension, I::exif, R::integer, W::short_int, kNone, kNo, true},
    {"PixelYDimension", t::PixelYDimension, I::exif, R::integer, W::short_int, kNone, kNo, true},
    {"ComponentsConfiguration", t::ComponentsConfiguration, I::exif, R::components, W::components,
     kNone, kNo, true},
    {"CompressedBitsPerPixel", t::CompressedBitsPerPixel, I::exif, R::rational, W::rational, kNone,
     kNo, true},
    {"MakerNote", t::MakerNote, I::exif, R::none, W::binary, kNone, kNo, false},
    {"UserComment", t::UserComment, I::exif, R::comment, W::comment, kNone, kNo, false},
    {"DateTimeOriginal", t::DateTimeOriginal, I::exif, R::date, W::ascii, kNone, kNo, false},
    {"DateTimeDigitized", t::DateTimeDigitized, I::exif, R::date, W::ascii, kNone, kNo, false},
    {"SubsecTime", t::SubsecTime, I::exif, R::text, W::ascii, kNone, kNo, false},
    {"SubsecTimeOriginal", t::SubsecTimeOriginal, I::exif, R::text, W::ascii, kNone, kNo, false},
    {"SubsecTimeDigitized", t::SubsecTimeDigitized, I::exif, R::text, W::ascii, kNone, kNo, false},
    {"ExposureTime", t::ExposureTime, I::exif, R::rational, W::rational, kNone, kNo, false},
    {"FNumber", t::FNumber, I::exif, R::rational, W::rational, kNone, kNo, false},
    {"ExposureProgram", t::ExposureProgram, I::exif, R::enumerated, W::enumerated,
     kExposureProgram, 0, false},
    {"SpectralSensitivity", t::SpectralSensitivity, I::exif, R::text, W::ascii, kNone, kNo, false},
    {"ISOSpeedRatings", t::ISOSpeedRatings, I::exif, R::integer_list, W::short_int, kNone, kNo,
     false},
    {"ShutterSpeedValue", t::ShutterSpeedValue, I::exif, R::rational, W::srational, kNone, kNo,
     false},
    {"ApertureValue", t::ApertureValue, I::exif, R::rational, W::rational, kNone, kNo, false},
    {"BrightnessValue", t::BrightnessValue, I::exif, R::rational, W::srational, kNone, kNo, false},
    {"ExposureBiasValue", t::ExposureBiasValue, I::exif, R::rational, W::srational, kNone, kNo,
     false},
    {"MaxApertureValue", t::MaxApertureValue, I::exif, R::rational, W::rational, kNone, kNo, false},
    {"SubjectDistance", t::SubjectDistance, I::exif, R::rational, W::rational, kNone, kNo, false},
    {"MeteringMode", t::MeteringMode, I::exif, R::enumerated, W::enumerated, kMeteringMode, 0,
     false},
    {"LightSource", t::LightSource, I::exif, R::enumerated, W::enumerated, kLightSource, 0, false},
    {"Flash", t::Flash, I::exif, R::flash, W::enumerated, kFlash, kNo, false},
    {"SubjectArea", t::SubjectArea, I::exif, R::subject_area, W::subject_area, kNone, kNo, false},
    {"FocalLength", t::FocalLength, I::exif, R::rational, W::rational, kNone, kNo, false},
    {"FlashEnergy", t::FlashEnergy, I::exif, R::rational, W::rational, kNone, kNo, false},
    {"FocalPlaneXResolution", t::FocalPlaneXResolution, I::exif, R::rational, W::rational, kNone,
     kNo, false},
    {"FocalPlaneYResolution", t::FocalPlaneYResolution, I::exif, R::rational, W::rational, kNone,
     kNo, false},
    {"FocalPlaneResolutionUnit", t::FocalPlaneResolutionUnit, I::exif, R::unit, W::short_int, kNone,
     2, false},
    {"SubjectLocation", t::SubjectLocation, I::exif, R::subject_location, W::short_int, kNone, kNo,
     false},
    {"ExposureIndex", t::ExposureIndex, I::exif, R::rational, W::rational, kNone, kNo, false},
    {"SensingMethod", t::SensingMethod, I::exif, R::enumerated, W::sensing, kSensingMethod, kNo,
     false},
    {"FileSource", t::FileSource, I::exif, R::file_source, W::file_source, kNone, kNo, false},
    {"SceneType", t::SceneType, I::exif, R::scene_type, W::scene_type, kNone, kNo, false},
    {"CFAPattern", t::ExifCFAPattern, I::exif, R::cfa_pattern, W::cfa_pattern, kNone, kNo, false},
    {"CustomRendered", t::CustomRendered, I::exif, R::enumerated, W::enumerated, kCustomRendered, 0,
     false},
    {"ExposureMode", t::ExposureMode, I::exif, R::enumerated, W::enumerated, kExposureMode, kNo,
     false},
    {"WhiteBalance", t::WhiteBalance, I::exif, R::enumerated, W::enumerated, kWhiteBalance, kNo,
     false},
    {"DigitalZoomRatio", t::DigitalZoomRatio, I::exif, R::rational, W::rational, kNone, kNo, false},
    {"FocalLengthLn35mmFilm", t::FocalLengthIn35mmFilm, I::exif, R::integer, W::short_int, kNone,
     kNo, false},
    {"SceneCaptureType", t::SceneCaptureType, I::exif, R::enumerated, W::enumerated,
     kSceneCaptureType, 0, false},
    {"GainControl", t::GainControl, I::exif, R::enumerated, W::enumerated, kGainControl, kNo, false},
    {"Contrast", t::Contrast, I::exif, R::enumerated, W::enumerated, kContrast, 0, false},
    {"Saturation", t::Saturation, I::exif, R::enumerated, W::enumerated, kSaturation, 0, false},
    {"Sharpness", t::Sharpness, I::exif, R::enumerated, W::enumerated, kSharpness, 0, false},
    {"SubjectDistanceRange", t::SubjectDistanceRange, I::exif, R::enumerated, W::enumerated,
     kSubjectDistanceRange, kNo, false},
    {"ImageUniqueID", t::ImageUniqueID, I::exif, R::text, W::ascii, kNone, kNo, false},
};

}  // namespace

// A span over kUnits, which has static storage, so the span never dangles.
const _enum_table G_RESOLUTION_UNITS{kUnits};

// Linear scan where the first match wins: kContrast with 2 gives "Hard" and with 7 gives
// "reserved". An empty table always gives "reserved".
std::string enum_text(_enum_table table, unsigned value) {
    for (const _enum_entry& e : table)
        if (e.value == value) return e.text;
    return G_EXIF_RESERVED;
}

// The inverse of enum_text, with an exact, case-sensitive comparison, so "hard" matches nothing
// and yields `missing`. "reserved" is in no table, so it also yields `missing`.
unsigned enum_value(_enum_table table, const std::string& text, unsigned missing) {
    for (const _enum_entry& e : table)
        if (text == e.text) return e.value;
    return missing;
}

// The same scan over the unit table, but an unlisted value keeps its number: 3 gives "Centimeter"
// and 0 gives "Unknown (0)".
std::string unit_text(unsigned value) {
    for (const _enum_entry& e : G_RESOLUTION_UNITS)
        if (e.value == value) return e.text;
    return (utils::_mformat("Unknown ({0})") % value).str();
}

// The span covers every row of the constant kFields, so callers see the same rows in the same
// order on every call.
std::span<const _exif_field> exif_fields() { return kFields; }

}  // namespace vov::io::exif
