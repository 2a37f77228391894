// The plug-in's entry: the host calls PluginMain once per step of its
// file-format protocol, naming the step by a selector.

#include "ivrx.h"

#include <sys/stat.h>

#include <cstdio>
#include <limits>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "PIUSuites.h"
#include "about.h"
#include "host_globals.h"
#include "interleaved_rows.h"
#include "ivrx_ui.h"
#include "planar_image.h"
#include "platform_stream.h"
#include "utils.h"
#include "vivirovar/bitmap_image.h"
#include "vivirovar/cmss/cms.h"
#include "vivirovar/colorspace.h"
#include "vivirovar/config_node.h"
#include "vivirovar/configuration.h"
#include "vivirovar/init.h"
#include "vivirovar/internal_image.h"
#include "vivirovar/io/format_drivers.h"
#include "vivirovar/iobase/input_driver.h"
#include "vivirovar/iobase/output_driver.h"
#include "vivirovar/utils/autobuf_pool.h"
#include "vivirovar/utils/charconv.h"
#include "vivirovar/utils/logger.h"
#include "zuz_xyz_icc_profile.h"
#include "zuzivu/throwif.h"

namespace vov::velmora {

FormatRecord* g_FormatRecord = nullptr;
intptr_t* g_DataHandle = nullptr;
int16* g_Result = nullptr;
_globals* g_Data = nullptr;

namespace {

using namespace vav_host;
using configuration::_config_node;
using configuration::_configuration;
using image::_internal_image;
using vov::utils::_charconv;

constexpr const char* kSource = "external/vavPlugin/common/ivrx";
constexpr float kDefaultPrecision = 1.0f;
constexpr int kPlanes = 3;
constexpr std::int64_t kPixelBytes = 12;
constexpr int32 kEstimateSlack = 2048;
constexpr auto kRendering = cmss::_rendering_intent(0);
// Rows of a saved document taken from the host while the pool converts the
// rows before them.
constexpr int kSaveBandRows = 64;

std::unique_ptr<_internal_image> g_input_img;

// When the host unloads the plug-in, the library's trace logger goes with
// it.
struct _unload {
    ~_unload() { vov::utils::logger::unregister_logger(); }
} g_unload;

Handle globals_handle() { return reinterpret_cast<Handle>(*g_DataHandle); }

void LockHandles() {
    if (!g_DataHandle || !*g_DataHandle) {
        *g_Result = kNoGlobals;
        return;
    }
    char* address = nullptr;
    bool old_lock = false;
    sPSHandle.get().SetLock(globals_handle(), true, &address, &old_lock);
    g_Data = reinterpret_cast<_globals*>(address);
    if (!g_Data) *g_Result = kMemFull;
}

void UnlockHandles() {
    if (g_DataHandle && *g_DataHandle && sPSHandle.suite) {
        char* address = nullptr;
        bool old_lock = false;
        sPSHandle.suite->SetLock(globals_handle(), false, &address, &old_lock);
    }
    g_Data = nullptr;
}

void CreateGlobals() {
    Handle h = sPSHandle.get().New(int32(sizeof(_globals)));
    if (!h) {
        *g_Result = kMemFull;
        return;
    }
    *g_DataHandle = reinterpret_cast<intptr_t>(h);
    LockHandles();
    if (*g_Result == kNoErr) g_Data->precision = kDefaultPrecision;
}

void DestroyDataHandle() {
    UnlockHandles();
    if (g_DataHandle && *g_DataHandle && g_handleProcs) g_handleProcs->disposeProc(globals_handle());
    if (g_DataHandle) *g_DataHandle = 0;
}

void set_rect(FormatRecord& r, int top, int left, int bottom, int right) {
    r.theRect = Rect16{int16(top), int16(left), int16(bottom), int16(right)};
}

// The interleaved float planes of a w x h document, its whole rectangle.
void set_float_layout(FormatRecord& r, int w, int h) {
    r.loPlane = 0;
    r.hiPlane = kPlanes - 1;
    r.colBytes = int32(kPixelBytes);
    r.rowBytes = int32(w * kPixelBytes);
    r.planeBytes = 4;
    set_rect(r, 0, 0, h, w);
}

void clear_data(FormatRecord& r) {
    utils::release_data(r);
    set_rect(r, 0, 0, -1, -1);
}

// The document's byte counts: w x 12 a row, w x h x 12 in all, or -1 when
// they do not fit the record's 32-bit fields (with room for the estimate's
// slack).
std::int64_t document_bytes(const FormatRecord& r) {
    const std::int64_t w = r.imageSize.h, h = r.imageSize.v;
    if (w <= 0 || h <= 0) return -1;
    const std::int64_t bytes = w * h * kPixelBytes;
    if (bytes > std::numeric_limits<int32>::max() - kEstimateSlack) return -1;
    return bytes;
}

std::string joined(const std::vector<std::wstring>& tokens) {
    std::wstring text;
    for (const auto& t : tokens) text += (text.empty() ? L"" : L" ") + t;
    return _charconv::wcs2utf8(text);
}

void DoReadStart(FormatRecord& r) {
    io::init();
    const cmss::_cmss cmss(true);
    _config_node input("input", "input call", false, true, false);
    const io::_input_driver driver(input);
    _config_node call(input);
    const std::vector<std::wstring> tokens = {
        L"file", _charconv::utf82wcs(host_file_path(r)), L"format", L"vav"};
    vov::utils::logger::log("Open tokens: " + joined(tokens));
    call.parse_cmdline(0, tokens);
    std::unique_ptr<image::_generic_image> decoded(driver.create_image(cmss, call));
    auto* internal = dynamic_cast<_internal_image*>(decoded.get());
    if (!internal)
        throw std::runtime_error("Couldn't open specified file for reading");
    const int w = internal->get_image_meta().get_width();
    const int h = internal->get_image_meta().get_height();
    // The record states sizes in 16 bits.
    if (w > std::numeric_limits<int16>::max() || h > std::numeric_limits<int16>::max())
        throw std::runtime_error("The image is too large for the host");
    decoded.release();
    g_input_img.reset(internal);

    r.imageMode = kModeRGB;
    r.imageSize = Point16{int16(h), int16(w)};
    r.depth = 32;
    r.planes = kPlanes;
    set_float_layout(r, w, h);
    *g_Result = kNoErr;
}

void DoReadContinue(FormatRecord& r) {
    VOV_ASSERT(g_input_img);
    const cmss::_cmss cmss(true);
    const int w = g_input_img->get_image_meta().get_width();
    const int h = g_input_img->get_image_meta().get_height();
    const std::string profile(zuz_xyz_icc_profile.begin(), zuz_xyz_icc_profile.end());
    utils::write_icc_profile(r);
    if (r.documentInfo) {
        _planar_image planes(w, h, profile);
        cmss.convert_from_internal(*g_input_img, planes, kRendering);
        utils::write_buffer(r, planes);
    } else {
        // The record's buffer: the rendered rows land in it directly. A
        // failure releases it half-rendered (after_failure).
        if (!r.data) r.data = utils::allocate_written_data(std::size_t(w) * h * kPixelBytes);
        _interleaved_rows rows(w, h, profile, static_cast<float*>(r.data));
        cmss.convert_from_internal(*g_input_img, rows, kRendering);
    }
    set_rect(r, 0, 0, h, w);
    if (r.advanceState) {
        const OSErr taken = r.advanceState();
        if (taken != kNoErr) {
            *g_Result = taken;
            return;
        }
    }
    clear_data(r);
    *g_Result = kNoErr;
}

// The end of a read, whether its last step succeeds or fails.
void end_read() {
    g_input_img.reset();
    DestroyDataHandle();
}

void DoReadFinish() {
    end_read();
    *g_Result = kNoErr;
}

void DoEstimateStart(FormatRecord& r) {
    r.data = nullptr;
    const std::int64_t bytes = document_bytes(r);
    if (r.imageMode != kModeRGB || r.depth != 32 || bytes < 0) {
        *g_Result = kFailed;
        return;
    }
    r.minDataBytes = int32(bytes);
    r.maxDataBytes = int32(bytes + kEstimateSlack);
    r.estimateReserved = 0;
    *g_Result = kNoErr;
}

void DoWriteStart(FormatRecord& r) {
    const std::int64_t bytes = document_bytes(r);
    if (bytes < 0) {
        *g_Result = kFailed;
        return;
    }
    set_float_layout(r, r.imageSize.h, r.imageSize.v);
    utils::release_data(r);
    r.data = utils::allocate_data(std::size_t(bytes));
    *g_Result = kNoErr;
}

// Removes the temporary file of a save when the save ends, however it ends.
class _temp_file {
public:
    _temp_file() : m_name(utils::get_temp_filename()) {}
    _temp_file(const _temp_file&) = delete;
    _temp_file& operator=(const _temp_file&) = delete;
    ~_temp_file() { std::remove(m_name.c_str()); }
    const std::string& name() const { return m_name; }

private:
    std::string m_name;
};

void DoWriteContinue(FormatRecord& r) {
    io::init();
    const std::string host_profile = utils::read_icc_profile(r);
    const cmss::_cmss cmss(true);
    _configuration config;
    _config_node& output = config.register_subnode(
        _config_node("output", "Output driver options", false, true, false));
    const io::_output_driver driver(output);
    const _temp_file temp;
    const std::vector<std::wstring> tokens = {
        L"output", L"file",      _charconv::ascii2wcs(temp.name()),
        L"format", L"vav",       L"vav",
        L"precision", utils::to_string<float>(g_Data->precision, 1)};
    vov::utils::logger::log("Save tokens: " + joined(tokens));
    config.parse_cmdline(tokens);

    // Two bands' rows: the one the pool converts and the one the host fills.
    auto planes = std::make_unique<_planar_image>(r.imageSize.h, r.imageSize.v, host_profile,
                                                  2 * kSaveBandRows);
    _planar_image& host_pixels = *planes;
    // The host's pixels arrive band by band on this thread while the pool
    // converts the band before.
    std::unique_ptr<_internal_image> image(cmss.convert_to_internal(
        planes.release(), g_task_controller_dummy, kRendering, kSaveBandRows,
        [&](int first, int rows) { utils::read_buffer(r, host_pixels, first, rows); }));
    driver.save_image(cmss, *image, config.get_parsed_subnodes("output").at(0));
    image.reset();

    const bool copied = copy_to_host_file(r, temp.name());
    VOV_ASSERT(copied);

    utils::release_data(r);
    set_rect(r, 0, 0, 0, 0);
    *g_Result = kNoErr;
}

// What a failed call leaves, whichever step failed, the library's start-up
// and the globals included: no buffer of the plug-in stays in the record,
// and the last step of an operation still ends it.
void after_failure(int16 selector, FormatRecord& r) noexcept {
    switch (selector) {
    case kSelectorReadStart:
        g_input_img.reset();
        return;
    case kSelectorReadContinue:
    case kSelectorWriteContinue:
        clear_data(r);
        return;
    case kSelectorWriteStart:
        utils::release_data(r);
        return;
    case kSelectorReadFinish:
        end_read();
        return;
    case kSelectorWriteFinish:
        DestroyDataHandle();
        return;
    default:
        return;
    }
}

// The host's services are valid during a call only: a block of the host's
// released after it (a static's at unload) is left to the host.
void forget_host() noexcept {
    sSPBasic = nullptr;
    g_handleProcs = nullptr;
}

void release_entry_suites() {
    sADMDialog.Release();
    sADMItem.Release();
    sADMNotify.Release();
}

void about(AboutRecord& about_record) {
    sSPBasic = about_record.sSPBasic;
    gPlugInRef = about_record.plugInRef;
    CreateGlobals();
    ui::_about_dialog dialog(gPlugInRef);
    dialog.modal();
    *g_Result = kNoErr;
    UnlockHandles();
}

void dispatch(int16 selector, FormatRecord& r) {
    switch (selector) {
    case kSelectorReadStart:
        DoReadStart(r);
        return;
    case kSelectorReadContinue:
        DoReadContinue(r);
        return;
    case kSelectorReadFinish:
        DoReadFinish();
        return;
    case kSelectorOptionsStart:
        r.data = nullptr;
        DoUI();
        return;
    case kSelectorEstimateStart:
        DoEstimateStart(r);
        return;
    case kSelectorWriteStart:
        DoWriteStart(r);
        return;
    case kSelectorWriteContinue:
        DoWriteContinue(r);
        return;
    case kSelectorWriteFinish:
        DestroyDataHandle();
        *g_Result = kNoErr;
        return;
    case kSelectorReadPrepare:
    case kSelectorOptionsPrepare:
    case kSelectorOptionsFinish:
    case kSelectorEstimatePrepare:
    case kSelectorEstimateFinish:
    case kSelectorWritePrepare:
    case kSelectorFilterFile:
        return;
    default:  // options continue, estimate continue and unknown selectors
        *g_Result = kFailed;
        return;
    }
}

void entry(int16 selector, FormatRecord& r) {
    // The host's services first: the library's start-up takes memory,
    // which comes from the host once the heap is exhausted.
    sSPBasic = r.sSPBasic;
    g_handleProcs = r.handleProcs;
    vov::init();
    // Every step makes the globals when the data slot is empty.
    if (!*g_DataHandle)
        CreateGlobals();
    else
        LockHandles();
    if (*g_Result != kNoErr) return;
    dispatch(selector, r);
}

// The end of every call but about. The memory the library keeps for reuse
// serves the calls of one operation and goes back to the host when the
// operation ends or fails.
void epilogue(int16 selector) noexcept {
    try {
        UnlockHandles();
    } catch (...) {
        // The handle stays locked; the host disposes of it with the record.
    }
    // While the host's services are still known: a kept block may be the
    // host's memory, which goes back through them.
    if (selector == kSelectorReadFinish || selector == kSelectorWriteFinish ||
        *g_Result != kNoErr)
        vov::utils::_block_pool::instance().trim();
    PIUSuitesRelease();
    release_entry_suites();
    forget_host();
}

}  // namespace

}  // namespace vov::velmora

extern "C" __attribute__((visibility("default"))) void PluginMain(int16 selector,
                                                                   FormatRecord* record,
                                                                   intptr_t* data, int16* result) {
    using namespace vov::velmora;
    if (!result) return;
    *result = vav_host::kNoErr;
    g_Result = result;
    g_DataHandle = data;
    g_FormatRecord = selector == vav_host::kSelectorAbout ? nullptr : record;
    if (!record || !data) {
        *result = vav_host::kNoGlobals;
        return;
    }
    // No exception crosses into the host: suite codes and errors become the
    // call's result code, for read start and read continue the read's own.
    const bool read = selector == vav_host::kSelectorReadStart ||
                      selector == vav_host::kSelectorReadContinue;
    const int16 failed = read ? vav_host::kReadFailed : vav_host::kFailed;
    if (selector == vav_host::kSelectorAbout) {
        try {
            about(*reinterpret_cast<AboutRecord*>(record));
        } catch (...) {
            *result = failed;
            UnlockHandles();
        }
        forget_host();
        return;
    }
    gPlugInRef = record->plugInRef;
    try {
        entry(selector, *record);
    } catch (const std::bad_alloc&) {
        *result = vav_host::kMemFull;
    } catch (...) {
        *result = failed;
    }
    if (*result != vav_host::kNoErr) after_failure(selector, *record);
    epilogue(selector);
}
