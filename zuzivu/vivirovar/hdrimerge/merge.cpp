/*
 * Chooses the merge path. The raw merge runs first, and a null result from it sends the same files
 * to the bitmap merge. The log records the file list and which path produced the result.
 */
#include "vivirovar/hdrimerge/merge.h"

#include <memory>

#include "vivirovar/hdrimerge/nonraw/merge.h"
#include "vivirovar/hdrimerge/raw/merge.h"
#include "vivirovar/utils/logger.h"
#include "zuzivu/utils/mformat.h"

namespace vov::hdri {

image::_generic_image* HDRi_merge(const std::list<std::wstring>& files, _task_controller& ctl,
                                  bool align) {
    utils::logger::log((utils::_mformat("vov::hdri::HDRi_merge {0}") % (align ? "align" : "no_align")).str());
    for (const std::wstring& file : files)
        utils::logger::log((utils::_basic_mformat<wchar_t>(L"  {0}") % file).str());
    const char* type = "raw";
    // Nothing here catches, so exceptions from either path reach the caller.
    std::unique_ptr<image::_generic_image> result(HDRi_merge_raw(files, ctl, align));
    if (!result) {
        type = "bitmap";
        result.reset(HDRi_merge_nonraw(files, ctl, align));
    }
    const std::string done = (utils::_mformat("vov::hdri::HDRi_merge done, type {0}") % type).str();
    // The result is logged with the message only when some path produced one.
    if (result)
        utils::logger::log(done, *result);
    else
        utils::logger::log(done);
    return result.release();
}

image::_generic_image* HDRi_merge(const std::list<std::wstring>& files, bool align) {
    return HDRi_merge(files, g_task_controller_dummy, align);
}

}  // namespace vov::hdri
