/*
 * Moves pixels between the host's channel ports and a _planar_image, one plane per composite
 * channel. read_buffer fills any band of rows in small groups that never cross the wrap point of a
 * band image. write_buffer hands whole planes to the host. The rest provides the pixel buffers
 * behind record.data, reads and writes ICC profiles through the host's handle suite, creates the
 * temporary file of a save, and supplies the monitor constants and number formatting.
 */
#include "utils.h"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

#include "PIUSuites.h"
#include "vivirovar/colorspace.h"
#include "vivirovar/utils/block_passes.h"
#include "zuz_xyz_icc_profile.h"
#include "zuzivu/throwif.h"
#include "zuzivu/utils/autobuf.h"

namespace vov::velmora::utils {

namespace {

constexpr const char* kSource = "external/vavPlugin/common/utils";
constexpr int kPlanes = 3;
// Each sample is one 32-bit float. The same value serves as the depth, the column step in bits and
// the per-pixel factor of the row step.
constexpr int32 kSampleBits = 32;
// Rows of a document read from the host's three channels in turn.
constexpr int kReadRows = 8;

// The document's first three composite channels.
void composite_channels(const FormatRecord& record, const ReadChannelDesc* (&channels)[kPlanes]) {
    // Walks the host's linked list of composite channels. The first three are taken in order, and
    // any further channels are ignored.
    const ReadChannelDesc* channel =
        record.documentInfo ? record.documentInfo->targetCompositeChannels : nullptr;
    for (auto& c : channels) {
        if (!channel)
            brxthrowif_impl<_brxerror_runtime>(kSource, __LINE__,
                                               "The document has fewer than three channels");
        c = channel;
        channel = channel->next;
    }
}

void check_port(SPErr error) {
    if (error != 0)
        brxthrowif_impl<_brxerror_runtime>(kSource, __LINE__,
                                           "The host refused the document's pixels");
}

}  // namespace

void read_buffer(FormatRecord& record, _planar_image& image, int first, int rows) {
    const int host_w = record.imageSize.h, host_h = record.imageSize.v;
    const int w = image.get_meta().get_width(), h = image.get_meta().get_height();
    VOV_ASSERT(w == host_w && h == host_h && first >= 0 && rows > 0 && first + rows <= h);

    const ReadChannelDesc* channels[kPlanes];
    composite_channels(record, channels);
    const PSChannelPortsSuite1& ports = sPSChannelProcs.get();
    // Each channel of a few rows at a time, so that the host's rows of all
    // three stay in the cache between them; rows that lie one after the
    // other in the planes.
    const int kept = image.rows_kept();
    for (int top = first, bottom; top < first + rows; top = bottom) {
        // The end of each group is the nearest of three limits: eight rows on, the end of the
        // request, or the next multiple of kept, because row() is contiguous only up to that
        // multiple. With first 0, rows 30 and kept 12, the groups are [0,8), [8,12), [12,20),
        // [20,24) and [24,30).
        bottom = std::min({top + kReadRows, first + rows, (top / kept + 1) * kept});
        const VRect read_rect{top, 0, bottom, w};
        // Source and destination rectangles are the same, so the host copies without resampling.
        const PSScaling scaling{read_rect, read_rect};
        for (int plane = 0; plane < kPlanes; ++plane) {
            // Each channel into a plane of its own: the host writes it
            // contiguously.
            PixelMemoryDesc pixels{image.row(plane, top),
                                   int32(std::int64_t(w) * kSampleBits), kSampleBits, 0,
                                   kSampleBits};
            // Any nonzero error from the port becomes _brxerror_runtime, and the rows already read
            // stay in the planes.
            check_port(
                ports.ReadScaledPixels(channels[plane]->port, &read_rect, &scaling, &pixels));
        }
    }
}

void write_buffer(FormatRecord& record, const _planar_image& image) {
    const int width = image.get_meta().get_width();
    const ReadChannelDesc* channels[kPlanes];
    composite_channels(record, channels);
    const PSChannelPortsSuite1& ports = sPSChannelProcs.get();
    for (int plane = 0; plane < kPlanes; ++plane) {
        // Each plane from its own memory: the host reads it contiguously.
        PixelMemoryDesc pixels{const_cast<float*>(image.plane(plane)),
                               int32(std::int64_t(width) * kSampleBits), kSampleBits, 0,
                               kSampleBits};
        check_port(ports.WritePixelsToBaseLevel(channels[plane]->writePort,
                                                &channels[plane]->bounds, &pixels));
    }
}

// Uses the global operator new, which throws std::bad_alloc rather than returning null when no
// source gives a block.
void* allocate_data(std::size_t bytes) { return ::operator new(bytes); }

void* allocate_written_data(std::size_t bytes) {
    void* data = allocate_data(bytes);
    // The advice comes before the pages are touched, so the faulting-in can already map them as
    // huge pages.
    vov::utils::advise_huge_pages(data, bytes);
    vov::utils::fault_in_block(data, bytes);
    return data;
}

void release_data(FormatRecord& record) {
    ::operator delete(record.data);
    record.data = nullptr;
}

std::string read_icc_profile(FormatRecord& record) {
    std::string profile;
    // The result is empty when the host does not use profiles or gives no handle.
    if (record.canUseICCProfiles == 0 || !record.iCCprofileData) return profile;
    const PSHandleSuite2& handles = sPSHandle.get();
    char* address = nullptr;
    bool old_lock = false;
    handles.SetLock(record.iCCprofileData, true, &address, &old_lock);
    // The record's size is the host's word; the handle bounds what is read.
    const int32 size = std::min(record.iCCprofileSize, handles.GetSize(record.iCCprofileData));
    if (address && size > 0) profile.assign(address, std::size_t(size));
    handles.SetLock(record.iCCprofileData, false, &address, &old_lock);
    return profile;
}

void write_icc_profile(FormatRecord& record) {
    const PSHandleSuite2& handles = sPSHandle.get();
    // If the handle cannot be made or locked, the record is left untouched and the save carries no
    // profile.
    Handle h = handles.New(int32(kZuzXyzProfileSize));
    if (!h) return;
    char* address = nullptr;
    bool old_lock = false;
    handles.SetLock(h, true, &address, &old_lock);
    if (!address) {
        handles.Dispose(h);
        return;
    }
    std::memcpy(address, zuz_xyz_icc_profile.data(), kZuzXyzProfileSize);
    handles.SetLock(h, false, &address, &old_lock);
    record.iCCprofileData = h;
    record.iCCprofileSize = int32(kZuzXyzProfileSize);
}

std::string get_temp_filename() {
    const char* dir = std::getenv("TMPDIR");
    std::string name = std::string(dir && *dir ? dir : "/tmp") + "/vav_plugin_XXXXXX";
    // mkstemp creates the file and replaces the XXXXXX in `name` in place. Closing the descriptor
    // leaves the empty file on disk.
    const int fd = ::mkstemp(name.data());
    VOV_ASSERT(fd >= 0);
    ::close(fd);
    return name;
}

float get_monitor_white_point() { return 1.4163719f; }
float get_monitor_gray_point() { return 0.25494695f; }

}  // namespace vov::velmora::utils

namespace vov::velmora::utils {

template <class T>
std::wstring to_string(T value, int digits) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", digits, double(value));
    // Each byte is widened on its own, which gives the same text because the formatted number
    // contains only ASCII characters.
    return std::wstring(buffer, buffer + std::strlen(buffer));
}

// Only the float form is defined, so any other T fails to link.
template std::wstring to_string<float>(float, int);

}  // namespace vov::velmora::utils
