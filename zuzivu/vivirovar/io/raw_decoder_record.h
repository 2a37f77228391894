#pragma once
// What the camera raw input and its decoder program exchange. LibRaw's work
// on a file runs in that program, one run per operation, so that a file that
// crashes LibRaw ends the program and not the caller:
//
//   vov_raw_decoder probe [<shot>]                         create_file (shot 0),
//                                                          image_size of another shot
//   vov_raw_decoder meta <shot>                            create_meta
//   vov_raw_decoder image <shot> <camwb 0|1> <libraw 0|1>  create_image
//
// "image" reads the metadata first, as create_image does, each step with a
// LibRaw object of its own. The program finds three descriptors open:
//
//   DECODER_INPUT_FD     the file's bytes, from offset 0 (read only);
//   DECODER_RESULT_FD    an empty file it fills: a _decoder_result, then the
//                        bytes the record points at (the thumbnail LibRaw
//                        loaded, the memory image LibRaw developed);
//   DECODER_PROGRESS_FD  a pipe that takes one _decoder_progress per call of
//                        LibRaw's progress handler.
//
// Once the result is complete it writes DECODER_COMPLETE to the pipe and
// ends with 0; the caller ends it then in any case (nothing is left for it
// to do) and goes on while the system tears the process down.
// It ends with DECODER_USAGE for arguments it does not know,
// DECODER_NO_RESULT when it could not read the input or write the result,
// DECODER_NO_MEMORY when it ran out of memory outside LibRaw. Both sides are
// built from this header, so the record's layout is the same on both.
//
// A file can corrupt the program's memory: for the caller every byte of the
// record is a byte from outside. The record therefore holds no bool (its
// yes/no flags are bytes, DECODER_NO or DECODER_YES), and the caller reads
// the two enumerations inside LibRaw's records (data.thumbnail.tformat,
// image.type) as integers and compares them with the values they may hold
// before anything loads them as enumerations.

#include <cstdint>
#include <type_traits>

#include <libraw/libraw_types.h>

namespace vov::io::raw_input {

inline constexpr const char* DECODER_PROBE = "probe";
inline constexpr const char* DECODER_META = "meta";
inline constexpr const char* DECODER_IMAGE = "image";

inline constexpr int DECODER_INPUT_FD = 3;
inline constexpr int DECODER_RESULT_FD = 4;
inline constexpr int DECODER_PROGRESS_FD = 5;

inline constexpr int DECODER_USAGE = 2;
inline constexpr int DECODER_NO_RESULT = 3;
inline constexpr int DECODER_NO_MEMORY = 4;

// One call of LibRaw's progress handler.
struct _decoder_progress {
    std::int32_t stage;
    std::int32_t iteration;
    std::int32_t expected;
};

// The record that says the result is complete: a stage LibRaw never
// reports.
inline constexpr _decoder_progress DECODER_COMPLETE{-1, 0, 0};

// The two values of a yes/no flag of the record.
inline constexpr std::uint8_t DECODER_NO = 0;
inline constexpr std::uint8_t DECODER_YES = 1;

static_assert(std::is_trivially_copyable_v<libraw_data_t>);

// The record at the start of the result file. Offsets count from the start
// of the file. Fields of the steps a job does not take stay as made here.
struct _decoder_result {
    static constexpr std::uint32_t MAGIC = 0x52574452;  // "RDWR"

    std::uint32_t magic = MAGIC;
    std::uint32_t size = sizeof(_decoder_result);

    // The probe: open_datastream's code and the count of shots it found;
    // for the shot it was asked for, the picture's size as the metadata
    // gives it (iwidth x iheight after adjust_sizes_info_only: shrunk,
    // stretched and turned as LibRaw develops it) and the sensor's
    // (raw_width x raw_height), each 0 x 0 where LibRaw could not tell.
    std::int32_t probe_code = 0;
    std::int32_t raw_count = 0;
    std::int32_t picture_width = 0;
    std::int32_t picture_height = 0;
    std::int32_t sensor_width = 0;
    std::int32_t sensor_height = 0;

    // The metadata: the first code other than 0 of open_datastream,
    // adjust_sizes_info_only and unpack_thumb (a missing thumbnail counts
    // as 0), LibRaw's data record after them (its pointers mean nothing
    // here), whether LibRaw describes the camera's colours as red, green and
    // blue, and whether a thumbnail was loaded: data.thumbnail.tlength bytes
    // at thumbnail_offset.
    std::int32_t meta_code = 0;
    std::uint8_t rgb_camera = DECODER_NO;
    std::uint8_t thumbnail = DECODER_NO;
    libraw_data_t data{};
    std::uint64_t thumbnail_offset = 0;

    // The picture: the first code other than 0 of open_datastream, unpack,
    // dcraw_process and the copy of the memory image; whether the memory
    // image was made, and with what options ("undeveloped": the camera-RGB
    // path); the memory image's header, its data_size bytes at image_offset,
    // laid out as dcraw_make_mem_image lays them out.
    std::int32_t image_code = 0;
    std::uint8_t developed = DECODER_NO;
    std::uint8_t undeveloped = DECODER_NO;
    libraw_processed_image_t image{};
    std::uint64_t image_offset = 0;
};

}  // namespace vov::io::raw_input
