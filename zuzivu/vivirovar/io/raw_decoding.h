#pragma once
// LibRaw's work on one camera raw file, as the decoder program does it for
// the raw input (raw_decoder_record.h): each step with a LibRaw object of
// its own over the data stream, from offset 0.
//
//   _raw_decoding decoding(data);
//   decoding.probe(shot);                // or:
//   decoding.read_meta(shot);
//   decoding.develop(shot, camera_wb, standard, DECODER_PROGRESS_FD);
//   decoding.copy_picture(samples);      // result().image.data_size bytes
//
// LibRaw's failures are its codes in the result; its reports of damaged data
// go nowhere.

#include <memory>
#include <string>

#include <libraw/libraw_types.h>

#include "vivirovar/io/raw_datastream.h"
#include "vivirovar/io/raw_decoder_record.h"

namespace vov::io::raw_input {

class _raw_decoding {
public:
    // The stream is not owned.
    explicit _raw_decoding(_istream_datastream& data);
    ~_raw_decoding();
    _raw_decoding(const _raw_decoding&) = delete;
    _raw_decoding& operator=(const _raw_decoding&) = delete;

    // The probe of a shot: open_datastream, and the sizes of the picture
    // (adjust_sizes_info_only) and of the sensor.
    void probe(int shot);
    // The shot's metadata and thumbnail. Only JPEG and 8-bit RGB thumbnails
    // are loaded, and only those LibRaw loads within its own buffers.
    void read_meta(int shot);
    // The shot developed by LibRaw into 16-bit samples: on the camera-RGB
    // path ("standard" false and an RGB camera) with unit white-balance
    // multipliers and unclipped highlights, else with the camera's white
    // balance ("camera_wb") or LibRaw's daylight one. LibRaw's progress goes
    // to `progress_fd` as _decoder_progress records (-1: nowhere). The
    // result gets the header of LibRaw's memory image; the samples wait for
    // copy_picture.
    void develop(int shot, bool camera_wb, bool standard, int progress_fd);
    // After a develop that succeeded ("developed"): writes the memory
    // image's result().image.data_size bytes at `samples`, laid out as
    // dcraw_make_mem_image lays them out. LibRaw's code.
    int copy_picture(void* samples);

    const _decoder_result& result() const { return *m_result; }
    // The bytes of the thumbnail read_meta loaded.
    const std::string& thumbnail() const { return m_thumbnail; }

private:
    struct _developed;
    // Bytes from one row of the memory image to the next.
    static int stride(const libraw_processed_image_t& image);

    _istream_datastream& m_data;
    std::unique_ptr<_decoder_result> m_result;
    std::string m_thumbnail;
    std::unique_ptr<_developed> m_developed;
};

}  // namespace vov::io::raw_input
