/*
 * Emulates a host: it loads the plug-in with dlopen, fills a format record with callback tables,
 * and drives the plug-in's entry point through the open, save and about sequences. Impl holds the
 * state those callbacks need, such as handles, channel ports, suite tables, memory-limit counters
 * and the script position. Callbacks find it through g_host and g_impl, which every entry into the
 * plug-in (constructor, destructor, call, about) repoints at the running host. Callbacks append to
 * the host's log, and suite acquisitions, releases, live blocks and the largest loan are counted
 * for the report. Switches refuse suites, memory, channel reads or writes, and the plug-in's
 * allocation imports are redirected so that its own heap can be refused as well.
 */
#include "stand_in_host.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <sstream>
#include <stdexcept>

#include "module_imports.h"
#include "resources.h"

// The host's objects behind the opaque references of host_interface.h.
struct HostHandleObject {
    // A handle's size is this vector's size, and a lock returns its data pointer, so resizing it
    // would move an address the plug-in may hold.
    std::vector<char> bytes;
};

struct ChannelPortObject {
    // The offset within each pixel's three interleaved floats of Document::rgb that this port
    // reads or writes.
    int plane;
};

// One dialog item built from the resource table; the plug-in sees it only as an ADMItemRef cast
// from this pointer.
struct ADMItem {
    int32 id;
    vov::velmora::resources::_item_kind kind;
    ADMDialog* dialog;
    std::string type;
    std::string text;
    float min = 0, max = 0;
    // The value the plug-in reads back; the script's "slider N" step sets it before notifying.
    int32 value = 0;
    // Invoked by the script's steps with a notifier; while null, those steps do nothing for this
    // item.
    ADMItemNotifyProc notify = nullptr;
    ADMItemTrackProc track = nullptr;
};

// A dialog built from the resources by name and id; ADMDialogRef points straight at it, so a ref
// stays usable only until dialog_destroy or the end of dialog_modal.
struct ADMDialog {
    std::string name;
    int32 id;
    std::string title;
    // Keyed by item id; the script reaches fixed ids 2, 3 and 4 through at(), which throws
    // std::out_of_range when the dialog lacks them.
    std::map<int32, std::unique_ptr<ADMItem>> items;
    ADMUserData user_data = nullptr;
    ADMDialogNotifyProc notify = nullptr;
    ADMDialogTrackProc track = nullptr;
    // True only while play runs, which is what dialog_visible reports.
    bool visible = false;
    // Set by end, from a script step or from the plug-in's EndModal; play checks it before each
    // next step.
    bool ended = false;
    // The value both modal calls return: the script ends with 1 for ok and 2 for cancel, and a
    // dialog that is never ended keeps its initial 0.
    int32 end_item = 0;
};

struct ADMNotifier {
    // Compared by is_notifier_type as std::string against the plug-in's text, that is, by content.
    std::string type;
};

// Carries nothing; track procs get only its address.
struct ADMTracker {};

namespace vav_host {

namespace {

// The host calls into the plug-in one call at a time; its callbacks find
// the host of the running call here.
StandInHost* g_host = nullptr;
// Kept beside g_host so the heap replacements can tell whether a host is live: it is null before
// the first host and after one is destroyed.
StandInHost::Impl* g_impl = nullptr;

// Returned for a refused, unknown or wrong-version suite and for a refused block.
constexpr SPErr kSuiteNotFound = 0x53214664;  // 'S!Fd'
// Returned by the channel port callbacks on any refusal or rejected rectangle.
constexpr SPErr kPortFailed = -1;
// Caps the steps of one play, so a script that never ends the dialog stops after 64 steps and the
// dialog returns whatever end_item held.
constexpr int kStepLimit = 64;

// Stream formatting logs 0.5 as "0.5" and 10 as "10", where std::to_string would give "0.500000".
std::string format_float(float v) {
    std::ostringstream out;
    out << v;
    return out.str();
}

}  // namespace

// Host-side state reached by the callbacks; it refers back to the StandInHost for the parts the
// public interface exposes, such as the log, the counters, the document and the record.
struct StandInHost::Impl {
    StandInHost& host;
    // The plug-in asks for memory on the threads of its pool too: the
    // handles, the blocks and the log are kept under this lock.
    std::recursive_mutex memory;
    // Every live handle: object() rejects pointers not in this set, and the destructor deletes
    // whatever is left.
    std::set<HostHandleObject*> handles;
    // Owns the port objects that channels[i].port points at, so ports and channels are rebuilt
    // together.
    std::vector<std::unique_ptr<ChannelPortObject>> ports;
    // A linked list threaded through next, laid out in one vector; resizing would invalidate those
    // pointers and documentInfo's, so describe_channels only ever rebuilds it whole.
    std::vector<ReadChannelDesc> channels;
    ReadImageDocumentDesc document_desc{};
    // Index of the next script step; call() resets it, so a dialog in any call plays from the
    // script's first step.
    std::size_t step = 0;
    int channel_reads = 0;  // of the current save
    // Atomic because pool threads read it in limit_refuses while the plug-in runs.
    std::atomic<int> selector{-1};  // of the running call; -1 between calls
    // Counts every request of the limited call, refused or served; call and about reset it to 0.
    std::atomic<int> memory_requests{0};  // of the running call, under a memory limit

    HandleProcs handle_procs{};
    SPBasicSuite basic{};
    PSHandleSuite2 handle_suite{};
    PSChannelPortsSuite1 port_suite{};
    PSGetFileListSuite4 file_list{};
    PSUIHooksSuite1 ui_hooks{};
    SPAccessSuite access{};
    ADMDialogSuite dialog_suite{};
    ADMItemSuite item_suite{};
    ADMNotifierSuite1 notifier_suite{};
    ADMBasicSuite8 adm_basic{};

    explicit Impl(StandInHost& h) : host(h) {}

    // Callbacks that already hold the lock log too, which is why the mutex is recursive.
    void log(const std::string& line) {
        const std::lock_guard<std::recursive_mutex> hold(memory);
        host.m_log.push_back(line);
    }
    std::map<std::string, int>& acquired() { return host.m_acquired; }
    std::map<std::string, int>& released() { return host.m_released; }
    int& live_blocks() { return host.m_live_blocks; }
    // Dereferences m_serving, which serve_in_place points at the document being saved.
    const Document& served() { return *host.m_serving; }
    Document& document() { return host.m_document; }

    // Memory limits. Whether the memory request of the running call is
    // refused by the limit; every request of a limited call counts.
    bool limit_refuses() {
        const MemoryLimit& limit = host.switches.memory_limit;
        // A negative selector disables the limit, and calls of any other selector are never
        // limited.
        if (limit.selector < 0 || limit.selector != selector) return false;
        // With served = 2, requests 0 and 1 pass and request 2 onward are refused; fetch_add keeps
        // the count exact across pool threads.
        return memory_requests.fetch_add(1) >= limit.served;
    }
    // The plug-in's own heap is refused outright by the switch, or counted under the same limit as
    // host memory.
    bool heap_refuses() { return host.switches.refuse_plugin_heap || limit_refuses(); }
    // Records the largest single loan across handles and blocks; nothing here resets it.
    void lent(std::size_t bytes) { host.m_largest_loan = std::max(host.m_largest_loan, bytes); }

    // Handles.
    Handle new_handle(int32 size) {
        const std::lock_guard<std::recursive_mutex> hold(memory);
        // A negative or listed size is refused before limit_refuses runs, so by the || order it
        // does not use up the memory limit; size 0 is allowed.
        if (size < 0 || host.switches.refused_handle_sizes.count(size) || limit_refuses()) {
            log("NewHandle " + std::to_string(size) + " refused");
            return nullptr;
        }
        // The vector zero-fills the bytes.
        auto* h = new HostHandleObject{std::vector<char>(std::size_t(size))};
        handles.insert(h);
        lent(std::size_t(size));
        log("NewHandle " + std::to_string(size));
        return reinterpret_cast<Handle>(h);
    }
    HostHandleObject* object(Handle h) {
        const std::lock_guard<std::recursive_mutex> hold(memory);
        auto* o = reinterpret_cast<HostHandleObject*>(h);
        // A pointer not made by new_handle, or already disposed, throws std::logic_error instead
        // of being dereferenced.
        if (!handles.count(o)) throw std::logic_error("the plug-in used an unknown handle");
        return o;
    }
    void dispose_handle(Handle h) {
        // Null is accepted and ignored, since the data slot and the record's profile may be empty.
        if (!h) return;
        const std::lock_guard<std::recursive_mutex> hold(memory);
        auto* o = object(h);
        handles.erase(o);
        delete o;
        log("DisposeHandle");
    }
    char* lock(Handle h) {
        auto* o = object(h);
        // With the lock switch every lock yields null, while the handle is still checked and kept.
        return host.switches.refuse_locks ? nullptr : o->bytes.data();
    }

    // Dialogs.
    ADMDialog* make_dialog(const char* name, int32 id, ADMUserData data) {
        // Matched on both name and id; the first match in kDialogs wins, and no match gives null.
        for (const auto& d : vov::velmora::resources::kDialogs) {
            if (std::strcmp(d.name, name) != 0 || d.id != id) continue;
            // Aggregate order fills name, id, title, items and user_data; the procs start null and
            // the dialog starts hidden.
            auto* dialog = new ADMDialog{name, id, d.title, {}, data};
            for (int i = 0; i < d.item_count; ++i) {
                const auto& it = d.items[i];
                auto item = std::make_unique<ADMItem>();
                item->id = it.id;
                item->kind = it.kind;
                item->dialog = dialog;
                item->text = it.text;
                // A duplicate id in the resource replaces the earlier item.
                dialog->items[it.id] = std::move(item);
            }
            return dialog;
        }
        return nullptr;
    }

    // Only marks the dialog; play notices it before its next step.
    void end(ADMDialog* d, int32 item) {
        d->ended = true;
        d->end_item = item;
    }

    void notify_item(ADMItem* item, const char* type) {
        // The notifier lives on this frame and is valid only during the notify call.
        ADMNotifier notifier{type};
        if (item->notify) item->notify(reinterpret_cast<ADMItemRef>(item), &notifier);
    }

    // Plays the script until the dialog ends; a script that runs out ends
    // it as a cancel.
    void play(ADMDialog* d) {
        // Resetting ended lets a dialog shown a second time play again.
        d->ended = false;
        d->visible = true;
        for (int n = 0; !d->ended && n < kStepLimit; ++n) {
            // The script is shared by every dialog of the call, so a later dialog goes on where an
            // earlier one stopped.
            if (step >= host.script.size()) {
                log("Script ended: cancel");
                // Item 2 is the cancel item.
                end(d, 2);
                break;
            }
            const std::string s = host.script[step++];
            log("Play " + s);
            // rfind at 0 tests the prefix; "slider 4" sets item 3 to 4, and atoi gives 0 for text
            // that is no number.
            if (s.rfind("slider ", 0) == 0) {
                // The slider is taken to be item 3; at() throws if the dialog has no such item.
                ADMItem* slider = d->items.at(3).get();
                slider->value = std::atoi(s.c_str() + 7);
                notify_item(slider, kUserChangedNotifier);
            } else if (s == "ok") {
                end(d, 1);
            } else if (s == "cancel") {
                end(d, 2);
            } else if (s == "click url") {
                notify_item(d->items.at(2).get(), kUserChangedNotifier);
            } else if (s == "click text" || s == "click version") {
                // "click text" tracks item 3 and "click version" item 4.
                ADMItem* item = d->items.at(s == "click text" ? 3 : 4).get();
                ADMTracker tracker;
                if (item->track) item->track(reinterpret_cast<ADMItemRef>(item), &tracker);
            } else if (s == "click dialog") {
                ADMTracker tracker;
                if (d->track) d->track(d, &tracker);
            } else if (s == "close box") {
                ADMNotifier notifier{kCloseHitNotifier};
                if (d->notify) d->notify(d, &notifier);
            } else {
                // A misspelt step stops the run with std::invalid_argument.
                throw std::invalid_argument("unknown script step: " + s);
            }
        }
        // Cleared on every exit from the loop, so dialog_visible is true only during play.
        d->visible = false;
    }

    // Pixels through the channel ports.
    static float* sample(const PixelMemoryDesc& desc, int row, int col) {
        // Strides are in bits: with rowBits = 96 times the width, colBits 96 and bitOffset 32, row
        // 1 column 0 lies at byte 12 times the width plus 4; division by 8 drops any sub-byte
        // remainder.
        auto* base = static_cast<char*>(desc.data);
        return reinterpret_cast<float*>(base + std::int64_t(row) * desc.rowBits / 8 +
                                        std::int64_t(col) * desc.colBits / 8 + desc.bitOffset / 8);
    }

    // The host disposes of what its data slot still holds when an
    // operation ends, or when it drops the slot's handle.
    void drop_data_slot() {
        // An empty slot has nothing to drop.
        if (!host.m_data_slot) return;
        // The slot holds a Handle as an integer; dispose_handle throws via object if it is not a
        // live handle.
        dispose_handle(reinterpret_cast<Handle>(host.m_data_slot));
        // Zeroed so the next call starts with an empty slot.
        host.m_data_slot = 0;
    }

    void describe_channels(bool writable) {
        // The old ports die here, and channels is reassigned at once, so no list entry keeps a
        // dangling port.
        ports.clear();
        // A negative switch counts as zero channels, which leaves documentInfo with a null channel
        // list.
        channels.assign(std::size_t(std::max(host.switches.composite_channels, 0)), {});
        // When reading a file the plug-in writes into m_document; when saving it reads the served
        // document.
        const Document& doc = writable ? host.m_document : *host.m_serving;
        for (std::size_t i = 0; i < channels.size(); ++i) {
            ports.push_back(std::make_unique<ChannelPortObject>(ChannelPortObject{int(i)}));
            // Each entry links to the next, and the last ends the list.
            channels[i].next = i + 1 < channels.size() ? &channels[i + 1] : nullptr;
            channels[i].port = ports.back().get();
            channels[i].writePort = ports.back().get();
            channels[i].bounds = VRect{0, 0, doc.height, doc.width};
            // 32 bits per sample, matching the float copies of the port callbacks.
            channels[i].depth = 32;
        }
        document_desc = ReadImageDocumentDesc{32, VRect{0, 0, doc.height, doc.width},
                                              channels.empty() ? nullptr : channels.data()};
        // The record points at document_desc, which lives in Impl and is overwritten in place on
        // each rebuild.
        host.m_record.documentInfo = &document_desc;
    }
};

namespace {

// No check: callbacks only run inside a call made by a live host, which set g_impl first.
StandInHost::Impl& impl() { return *g_impl; }

// The basic suite.
SPErr acquire_suite(const char* name, int32 version, const void** suite) {
    auto& I = impl();
    const std::string n = name;
    I.log("AcquireSuite " + n + " " + std::to_string(version));
    *suite = nullptr;
    // A refused name fails before any version check and does not count as acquired.
    if (g_host->switches.refused_suites.count(n)) return kSuiteNotFound;
    // Each suite matches only its exact name and listed versions; the dialog and item suites
    // accept two versions each and hand out the same table for both.
    if (n == "Photoshop Handle Suite for Plug-ins" && version == 2) *suite = &I.handle_suite;
    else if (n == "Photoshop ChannelPorts Suite for Plug-ins" && version == 3) *suite = &I.port_suite;
    else if (n == "Photoshop GetFileList Suite for Plug-ins" && version == 4) *suite = &I.file_list;
    else if (n == "Photoshop UIHooks Suite for Plug-ins" && version == 1) *suite = &I.ui_hooks;
    else if (n == "SP Access Suite" && version == 3) *suite = &I.access;
    else if (n == "ADM Dialog Suite" && (version == 5 || version == 9)) *suite = &I.dialog_suite;
    else if (n == "ADM Item Suite" && (version == 4 || version == 10)) *suite = &I.item_suite;
    else if (n == "ADM Notifier Suite" && version == 1) *suite = &I.notifier_suite;
    else if (n == "ADM Basic Suite" && version == 8) *suite = &I.adm_basic;
    // An unknown name or version ends here, with the out-parameter already nulled.
    if (!*suite) return kSuiteNotFound;
    // Only successful acquisitions count toward the report's total.
    ++impl().acquired()[n];
    return 0;
}

SPErr release_suite(const char* name, int32 version) {
    impl().log(std::string("ReleaseSuite ") + name + " " + std::to_string(version));
    // Counted by name whatever was acquired, so a release of a refused suite counts too.
    ++impl().released()[name];
    return 0;
}

SPErr allocate_block(size_t size, void** block) {
    auto& I = impl();
    const std::lock_guard<std::recursive_mutex> hold(I.memory);
    // The block switch or the memory limit yields null, and so does a failing malloc.
    const bool refused = g_host->switches.refuse_blocks || I.limit_refuses();
    *block = refused ? nullptr : std::malloc(size);
    // A refused block reports the same error as a missing suite.
    if (!*block) return kSuiteNotFound;
    // Counts outstanding blocks for the report.
    ++I.live_blocks();
    I.lent(size);
    return 0;
}

SPErr free_block(void* block) {
    auto& I = impl();
    // Taken so the block count stays consistent with pool threads allocating at the same time.
    const std::lock_guard<std::recursive_mutex> hold(I.memory);
    std::free(block);
    --I.live_blocks();
    return 0;
}

// The plug-in's own heap: the C library's, unless the switches refuse it.
// These run on the plug-in's pool threads too, and take no memory.
struct CHeap {
    // The C library's own entry points, kept so the replacements call the real functions and not
    // themselves.
    decltype(&std::malloc) malloc;
    decltype(&std::calloc) calloc;
    decltype(&std::realloc) realloc;
    decltype(&::posix_memalign) posix_memalign;
    decltype(&std::aligned_alloc) aligned_alloc;
    decltype(&::strdup) strdup;
    decltype(&::mmap) mmap;
};

template <class F>
F original(const char* name) {
    // RTLD_DEFAULT finds the process's definition, which the redirection leaves untouched because
    // it rewrites only the plug-in's own tables.
    return reinterpret_cast<F>(dlsym(RTLD_DEFAULT, name));
}

const CHeap& c_heap() {
    // A function-local static, initialised once on first use; the constructor calls c_heap()
    // before any redirection so the lookups are already done.
    static const CHeap heap{original<decltype(&std::malloc)>("malloc"),
                            original<decltype(&std::calloc)>("calloc"),
                            original<decltype(&std::realloc)>("realloc"),
                            original<decltype(&::posix_memalign)>("posix_memalign"),
                            original<decltype(&std::aligned_alloc)>("aligned_alloc"),
                            original<decltype(&::strdup)>("strdup"),
                            original<decltype(&::mmap)>("mmap")};
    return heap;
}

bool heap_refused() {
    // Before any host exists, or after the last one is destroyed, g_impl is null and the plug-in's
    // heap is never refused.
    if (g_impl && g_impl->heap_refuses()) {
        // Sets errno as a failing allocator does.
        errno = ENOMEM;
        return true;
    }
    return false;
}

void* plugin_malloc(std::size_t size) { return heap_refused() ? nullptr : c_heap().malloc(size); }
void* plugin_calloc(std::size_t count, std::size_t size) {
    return heap_refused() ? nullptr : c_heap().calloc(count, size);
}
void* plugin_realloc(void* block, std::size_t size) {
    return heap_refused() ? nullptr : c_heap().realloc(block, size);
}
int plugin_posix_memalign(void** block, std::size_t alignment, std::size_t size) {
    // posix_memalign reports failure through its return value, so ENOMEM is returned rather than
    // set in errno.
    return heap_refused() ? ENOMEM : c_heap().posix_memalign(block, alignment, size);
}
void* plugin_aligned_alloc(std::size_t alignment, std::size_t size) {
    return heap_refused() ? nullptr : c_heap().aligned_alloc(alignment, size);
}
char* plugin_strdup(const char* text) { return heap_refused() ? nullptr : c_heap().strdup(text); }
// Anonymous mappings are heap memory too; mappings of files are not.
void* plugin_mmap(void* address, std::size_t length, int protection, int flags, int fd,
                  off_t offset) {
    // Only anonymous mappings are checked; a file mapping skips heap_refused and does not use up
    // the memory limit.
    if ((flags & MAP_ANONYMOUS) && heap_refused()) return MAP_FAILED;
    return c_heap().mmap(address, length, protection, flags, fd, offset);
}

// Every import the plug-in may use for memory, with its replacement; mmap64 shares plugin_mmap.
const std::pair<const char*, void*> kHeapImports[] = {
    {"malloc", reinterpret_cast<void*>(&plugin_malloc)},
    {"calloc", reinterpret_cast<void*>(&plugin_calloc)},
    {"realloc", reinterpret_cast<void*>(&plugin_realloc)},
    {"posix_memalign", reinterpret_cast<void*>(&plugin_posix_memalign)},
    {"aligned_alloc", reinterpret_cast<void*>(&plugin_aligned_alloc)},
    {"strdup", reinterpret_cast<void*>(&plugin_strdup)},
    {"mmap", reinterpret_cast<void*>(&plugin_mmap)},
    {"mmap64", reinterpret_cast<void*>(&plugin_mmap)},
};

// Handles.
Handle new_handle(int32 size) { return impl().new_handle(size); }
void dispose_handle(Handle h) { impl().dispose_handle(h); }
// Throws via object for a handle that is not live.
int32 handle_size(Handle h) { return int32(impl().object(h)->bytes.size()); }
// The move flag is ignored.
char* lock_handle(Handle h, bool) { return impl().lock(h); }
// Nothing to do: a handle's bytes stay put while it lives.
void unlock_handle(Handle) {}
// old_lock always reports unlocked because locks are not tracked; unlocking yields a null address.
void set_lock(Handle h, bool lock, char** address, bool* old_lock) {
    if (old_lock) *old_lock = false;
    char* a = lock ? impl().lock(h) : nullptr;
    if (address) *address = a;
}

// Channel ports.
SPErr read_scaled_pixels(ChannelReadPort port, const VRect* rect, const PSScaling* scaling,
                         const PixelMemoryDesc* desc) {
    auto& I = impl();
    I.log("ReadScaledPixels " + std::to_string(port->plane) + " bitOffset " +
          std::to_string(desc->bitOffset));
    // A negative value serves every read; otherwise only the first served reads of the save
    // succeed.
    const int served = g_host->switches.channel_reads_served;
    if (g_host->switches.refuse_channel_reads || (served >= 0 && I.channel_reads >= served))
        return kPortFailed;
    // Counted after the switches but before the rectangle check, so a rejected rectangle still
    // uses up a read.
    ++I.channel_reads;
    const Document& doc = impl().served();
    // Any rectangle of the document, unscaled.
    if (rect->top < 0 || rect->left < 0 || rect->bottom > doc.height ||
        rect->right > doc.width || rect->top >= rect->bottom || rect->left >= rect->right ||
        std::memcmp(&scaling->sourceRect, rect, sizeof(VRect)) != 0 ||
        std::memcmp(&scaling->sourceRect, &scaling->destinationRect, sizeof(VRect)) != 0)
        return kPortFailed;
    // colBits/32 turns the column stride into floats, e.g. colBits 96 gives 3 for interleaved RGB
    // and 32 gives 1 for a single plane; the rectangle checked above must be inside the document,
    // non-empty and unscaled.
    const std::int64_t stride = desc->colBits / 32;
    for (int y = rect->top; y < rect->bottom; ++y) {
        float* to = I.sample(*desc, y - rect->top, 0);
        // The source is the document's interleaved RGB, with plane choosing the component.
        const float* from =
            doc.rgb.data() + (std::size_t(y) * doc.width + rect->left) * 3 + port->plane;
        // Per column the destination moves by stride floats and the source by three.
        for (int x = 0; x < rect->right - rect->left; ++x) to[x * stride] = from[x * 3];
    }
    return 0;
}

SPErr write_pixels(ChannelWritePort port, const VRect* rect, const PixelMemoryDesc* desc) {
    auto& I = impl();
    I.log("WritePixelsToBaseLevel " + std::to_string(port->plane) + " bitOffset " +
          std::to_string(desc->bitOffset));
    if (g_host->switches.refuse_channel_writes) return kPortFailed;
    Document& doc = impl().document();
    // resize keeps the samples already there when the size matches, so strips written earlier
    // survive.
    doc.rgb.resize(std::size_t(doc.width) * doc.height * 3);
    const std::int64_t stride = desc->colBits / 32;
    for (int y = rect->top; y < rect->bottom; ++y) {
        const float* from = I.sample(*desc, y - rect->top, 0);
        // The mirror of the read: plane picks the component that each sample lands in.
        float* to = doc.rgb.data() + (std::size_t(y) * doc.width + rect->left) * 3 + port->plane;
        for (int x = 0; x < rect->right - rect->left; ++x) to[x * 3] = from[x * stride];
    }
    return 0;
}

SPErr browse_url(const char* url) {
    // Only logged; nothing is opened.
    impl().log(std::string("BrowseUrl ") + url);
    return 0;
}
SPErr process_event(void*) { return 0; }
// Hands the plug-in a null access reference and reports success.
SPErr plugin_access(SPPluginRef, void** access) {
    *access = nullptr;
    return 0;
}

// The dialog suite.
ADMItem* item_of(ADMItemRef item) { return reinterpret_cast<ADMItem*>(item); }

int32 dialog_modal(SPPluginRef, const char* name, int32 id, int32 style, ADMDialogInitProc init,
                   ADMUserData data, int32) {
    auto& I = impl();
    I.log(std::string("Modal ") + name + " " + std::to_string(id) + " style " +
          std::to_string(style));
    // Owned here, so the dialog lives only for this call and is deleted on every return.
    std::unique_ptr<ADMDialog> d(I.make_dialog(name, id, data));
    // An unknown name or id returns -1.
    if (!d) return -1;
    // A nonzero init result returns -1 before any step is played.
    if (init && init(d.get()) != 0) {
        I.log("Init failed");
        return -1;
    }
    I.play(d.get());
    I.log("Modal ended " + std::to_string(d->end_item));
    return d->end_item;
}

ADMDialogRef dialog_create(SPPluginRef, const char* name, int32 id, int32 style,
                           ADMDialogInitProc init, ADMUserData data, int32) {
    auto& I = impl();
    I.log(std::string("Create ") + name + " " + std::to_string(id) + " style " +
          std::to_string(style));
    // Owned by the caller until dialog_destroy; unlike dialog_modal, init's result is ignored
    // here.
    ADMDialog* d = I.make_dialog(name, id, data);
    if (d && init) init(d);
    return d;
}

void dialog_destroy(ADMDialogRef d) {
    // The items go with the dialog through their unique_ptrs.
    impl().log("Destroy " + d->name);
    delete d;
}

int32 dialog_display_modal(ADMDialogRef d) {
    auto& I = impl();
    I.log("DisplayAsModal " + d->name + " \"" + d->title + "\"");
    // Plays the shared script on a created dialog, which survives for a later destroy.
    I.play(d);
    I.log("Modal ended " + std::to_string(d->end_item));
    return d->end_item;
}

void dialog_end_modal(ADMDialogRef d, int32 item, bool cancel) {
    // The cancel flag is only logged; the item number alone decides what the modal call returns.
    impl().log("EndModal " + std::to_string(item) + (cancel ? " cancel" : ""));
    impl().end(d, item);
}

bool dialog_visible(ADMDialogRef d) { return d->visible; }
ADMItemRef dialog_item(ADMDialogRef d, int32 id) {
    // An unknown id gives null, unlike the script's fixed items, which throw.
    const auto it = d->items.find(id);
    return it == d->items.end() ? nullptr : reinterpret_cast<ADMItemRef>(it->second.get());
}
ADMUserData dialog_user_data(ADMDialogRef d) { return d->user_data; }
void dialog_set_text(ADMDialogRef d, const char* text) {
    impl().log(std::string("SetTitle \"") + text + "\"");
    d->title = text;
}
void dialog_set_notify(ADMDialogRef d, ADMDialogNotifyProc proc) { d->notify = proc; }
void dialog_default_notify(ADMDialogRef, ADMNotifierRef n) {
    // Only logs; the default handling has no effect here.
    impl().log("DefaultNotify dialog " + n->type);
}
void dialog_set_track(ADMDialogRef d, ADMDialogTrackProc proc) { d->track = proc; }

// The item suite.
ADMDialogRef item_dialog(ADMItemRef i) { return item_of(i)->dialog; }
void item_set_type(ADMItemRef i, const char* type) {
    impl().log("SetItemType " + std::to_string(item_of(i)->id) + " " + type);
    item_of(i)->type = type;
}
void item_set_min(ADMItemRef i, float v) {
    impl().log("SetMin " + std::to_string(item_of(i)->id) + " " + format_float(v));
    item_of(i)->min = v;
}
void item_set_max(ADMItemRef i, float v) {
    impl().log("SetMax " + std::to_string(item_of(i)->id) + " " + format_float(v));
    item_of(i)->max = v;
}
void item_set_small(ADMItemRef i, float v) {
    impl().log("SetSmallIncrement " + std::to_string(item_of(i)->id) + " " + format_float(v));
}
void item_set_large(ADMItemRef i, float v) {
    impl().log("SetLargeIncrement " + std::to_string(item_of(i)->id) + " " + format_float(v));
}
void item_set_int(ADMItemRef i, int32 v) {
    impl().log("SetIntValue " + std::to_string(item_of(i)->id) + " " + std::to_string(v));
    item_of(i)->value = v;
}
int32 item_get_int(ADMItemRef i) { return item_of(i)->value; }
void item_set_text(ADMItemRef i, const char* text) {
    impl().log("SetText " + std::to_string(item_of(i)->id) + " \"" + text + "\"");
    item_of(i)->text = text;
}
void item_invalidate(ADMItemRef i) { impl().log("Invalidate " + std::to_string(item_of(i)->id)); }
void item_set_notify(ADMItemRef i, ADMItemNotifyProc proc) { item_of(i)->notify = proc; }
void item_default_notify(ADMItemRef i, ADMNotifierRef n) {
    impl().log("DefaultNotify " + std::to_string(item_of(i)->id) + " " + n->type);
}
void item_set_track(ADMItemRef i, ADMItemTrackProc proc) { item_of(i)->track = proc; }

// Compares by content, as std::string == const char* does.
bool is_notifier_type(ADMNotifierRef n, const char* type) { return n->type == type; }

void get_index_string(SPPluginRef, int32 id, int32 index, char* buffer, int32 max_length) {
    impl().log("GetIndexString " + std::to_string(id) + " " + std::to_string(index));
    const char* text = "";
    // Only index 1 yields text, the entry's first string; any other index or an unknown id gives
    // the empty string, and a later match overrides an earlier one.
    for (const auto& s : vov::velmora::resources::kStrings)
        if (s.id == id && index == 1) text = s.first;
    // The last byte is forced to zero so the copy always ends inside the buffer, cutting a longer
    // string to max_length - 1 characters; with max_length 0 nothing is written.
    std::strncpy(buffer, text, std::size_t(max_length));
    if (max_length > 0) buffer[max_length - 1] = 0;
}

// The record's advance-state procedure: the host takes the pixels of the
// record's rectangle and planes from its data.
OSErr advance_state() {
    StandInHost& host = *g_host;
    FormatRecord& r = host.record();
    impl().log("AdvanceState");
    // Without data there is nothing to take, and the call succeeds.
    if (!r.data) return 0;
    Document& doc = impl().document();
    const auto* base = static_cast<const char*>(r.data);
    const int columns = r.theRect.right - r.theRect.left;
    // Fast path for three interleaved 4-byte planes: each row is one memcpy of columns times 12
    // bytes, e.g. 1200 bytes for a 100-column rectangle.
    if (r.loPlane == 0 && r.hiPlane == 2 && r.colBytes == 12 && r.planeBytes == 4) {
        for (int y = r.theRect.top; y < r.theRect.bottom; ++y)
            std::memcpy(doc.rgb.data() + (std::size_t(y) * doc.width + r.theRect.left) * 3,
                        base + std::int64_t(y - r.theRect.top) * r.rowBytes,
                        std::size_t(columns) * 12);
        return 0;
    }
    // General path: one float per plane per pixel, found by the record's row, column and plane
    // byte strides; memcpy makes unaligned data fine.
    for (int y = r.theRect.top; y < r.theRect.bottom; ++y)
        for (int x = r.theRect.left; x < r.theRect.right; ++x)
            for (int p = r.loPlane; p <= r.hiPlane; ++p) {
                float v;
                std::memcpy(&v,
                            base + std::int64_t(y - r.theRect.top) * r.rowBytes +
                                std::int64_t(x - r.theRect.left) * r.colBytes +
                                std::int64_t(p - r.loPlane) * r.planeBytes,
                            sizeof v);
                // Plane p lands at offset p of the pixel, so planes 1 to 2 fill green and blue
                // only.
                doc.rgb[(std::size_t(y) * doc.width + x) * 3 + std::size_t(p)] = v;
            }
    return 0;
}

}  // namespace

StandInHost::StandInHost(const std::string& plugin_path) : m_impl(std::make_unique<Impl>(*this)) {
    // From here on the callbacks and heap replacements reach this host.
    g_host = this;
    g_impl = m_impl.get();
    Impl& I = *m_impl;
    // The record's handle procedures, without a version of the table.
    I.handle_procs = HandleProcs{};
    I.handle_procs.newProc = &new_handle;
    I.handle_procs.disposeProc = &dispose_handle;
    I.handle_procs.getSizeProc = &handle_size;
    I.handle_procs.lockProc = &lock_handle;
    I.handle_procs.unlockProc = &unlock_handle;
    I.basic = SPBasicSuite{&acquire_suite, &release_suite, &allocate_block, &free_block};
    I.handle_suite = PSHandleSuite2{&new_handle, &dispose_handle, &set_lock, &handle_size};
    I.port_suite = PSChannelPortsSuite1{&read_scaled_pixels, &write_pixels};
    I.file_list = PSGetFileListSuite4{&browse_url};
    I.ui_hooks = PSUIHooksSuite1{&process_event};
    I.access = SPAccessSuite{&plugin_access};
    // Positional initialisation, so the order must follow the suite struct's fields.
    I.dialog_suite = ADMDialogSuite{&dialog_modal,       &dialog_create,    &dialog_destroy,
                                    &dialog_display_modal, &dialog_end_modal, &dialog_visible,
                                    &dialog_item,        &dialog_user_data, &dialog_set_text,
                                    &dialog_set_notify,  &dialog_default_notify,
                                    &dialog_set_track};
    I.item_suite = ADMItemSuite{&item_dialog,     &item_set_type,  &item_set_min,
                                &item_set_max,    &item_set_small, &item_set_large,
                                &item_set_int,    &item_get_int,   &item_set_text,
                                &item_invalidate, &item_set_notify, &item_default_notify,
                                &item_set_track};
    I.notifier_suite = ADMNotifierSuite1{&is_notifier_type};
    I.adm_basic = ADMBasicSuite8{&get_index_string};

    m_record.handleProcs = &I.handle_procs;
    m_record.sSPBasic = &I.basic;
    // The plug-in reference is this host's address; the callbacks that receive it never
    // dereference it.
    m_record.plugInRef = reinterpret_cast<SPPluginRef>(this);
    m_record.advanceState = &advance_state;
    m_record.canUseICCProfiles = 1;
    // -1 means no open file; save sets a real descriptor for its run.
    m_record.dataFork = -1;

    // RTLD_NOW resolves every import at load, so the slots rewritten below already hold final
    // addresses; RTLD_LOCAL keeps the module's symbols out of the global scope.
    m_library = dlopen(plugin_path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!m_library) throw std::runtime_error(std::string("Cannot load the plug-in: ") + dlerror());
    m_entry = reinterpret_cast<decltype(m_entry)>(dlsym(m_library, "PluginMain"));
    if (!m_entry) {
        // Unloads before throwing, because a destructor does not run for a constructor that
        // throws.
        dlclose(m_library);
        throw std::runtime_error("The plug-in has no PluginMain");
    }
    // Resolves the real allocators before any import points at the replacements.
    c_heap();
    // A module that does not import a name gives 0, which is accepted; only -1 aborts the load.
    for (const auto& [name, replacement] : kHeapImports)
        if (redirect_imports(m_library, name, replacement) < 0) {
            dlclose(m_library);
            throw std::runtime_error(std::string("Cannot take the plug-in's ") + name);
        }
}

StandInHost::~StandInHost() {
    // Repoints the globals, since another host may have run since, so callbacks made during
    // unloading reach this one.
    g_host = this;
    g_impl = m_impl.get();
    // The plug-in's static holders release their suites when it is unloaded.
    dlclose(m_library);
    // Handles the plug-in left behind are freed after the unload, once nothing can use them.
    for (HostHandleObject* h : m_impl->handles) delete h;
    // Nulled so the heap replacements stop consulting a destroyed host.
    g_host = nullptr;
    g_impl = nullptr;
}

int16 StandInHost::call(int16 selector) {
    g_host = this;
    g_impl = m_impl.get();
    int16 result = 0;
    // Every call plays the script from its first step.
    m_impl->step = 0;
    m_log.push_back("PluginMain " + std::to_string(selector));
    // The counter is reset before the selector is published, so requests are tallied only against
    // this call's limit.
    m_impl->memory_requests = 0;
    m_impl->selector = selector;
    // The plug-in keeps its state in the data slot through its address; whatever it leaves there
    // stays across calls until drop_data_slot.
    m_entry(selector, &m_record, &m_data_slot, &result);
    // Back to -1, so requests between calls are never limited.
    m_impl->selector = -1;
    m_log.push_back("Result " + std::to_string(result));
    return result;
}

int16 StandInHost::about() {
    g_host = this;
    g_impl = m_impl.get();
    // An about record passed in place of a format record, and cast to match the entry point's
    // signature.
    AboutRecord about_record{nullptr, &m_impl->basic, m_record.plugInRef};
    int16 result = 0;
    m_impl->step = 0;
    m_log.push_back("PluginMain 0");
    m_impl->memory_requests = 0;
    m_impl->selector = kSelectorAbout;
    m_entry(kSelectorAbout, reinterpret_cast<FormatRecord*>(&about_record), &m_data_slot, &result);
    m_impl->selector = -1;
    m_log.push_back("Result " + std::to_string(result));
    // An about call is a whole operation, so the slot is dropped at once.
    m_impl->drop_data_slot();
    return result;
}

int StandInHost::acquisitions_total() const {
    int n = 0;
    for (const auto& [name, count] : m_acquired) n += count;
    return n;
}

int StandInHost::releases_total() const {
    int n = 0;
    for (const auto& [name, count] : m_released) n += count;
    return n;
}

std::vector<char> StandInHost::handle_bytes(intptr_t handle) const {
    // Returns a copy; throws via object for a handle that is not live.
    return m_impl->object(reinterpret_cast<Handle>(handle))->bytes;
}

int StandInHost::live_handles() const { return int(m_impl->handles.size()); }

void StandInHost::serve(const Document& doc) {
    // Copied into m_served, so the caller's document need not outlive the host.
    m_served = doc;
    serve_in_place(m_served);
}

void StandInHost::serve_in_place(const Document& doc) {
    // Only the pointer is kept, so doc must outlive the calls that read it.
    m_serving = &doc;
    m_record.imageMode = kModeRGB;
    m_record.depth = 32;
    m_record.planes = 3;
    // Point16 takes v then h; the height and width must fit in int16.
    m_record.imageSize = Point16{int16(doc.height), int16(doc.width)};
}

namespace {

// Runs selectors in order while they succeed; the calls made.
template <class Before>
bool run(StandInHost& host, std::initializer_list<int16> selectors, std::vector<Call>& calls,
         Before&& before) {
    for (int16 s : selectors) {
        // A skipped selector is neither called nor recorded.
        if (host.switches.skipped_selectors.count(s)) continue;
        before(s);
        calls.push_back({s, host.call(s)});
        // The first nonzero result stops the sequence, and later selectors are not called.
        if (calls.back().result != 0) return false;
    }
    return true;
}

}  // namespace

std::vector<Call> StandInHost::open(const std::string& path) {
    std::vector<Call> calls;
    // The pixel buffer is kept for a document of the same size.
    m_document.width = m_document.height = 0;
    m_document.profile.clear();
    // Points into the caller's path, which lasts for the run; it is cleared before returning.
    m_record.fileSpec2 = path.c_str();
    m_record.data = nullptr;
    m_record.documentInfo = nullptr;
    m_record.iCCprofileData = nullptr;
    m_record.iCCprofileSize = 0;
    bool first = true;
    const auto before = [&](int16 s) {
        // When the switch asks, the slot is dropped between selectors, but never before the first.
        if (!first && switches.empty_data_slot_between_calls) m_impl->drop_data_slot();
        first = false;
        if (s == kSelectorReadContinue) {
            // The size comes from what the earlier selectors put in imageSize: h is the width and
            // v the height.
            m_document.width = m_record.imageSize.h;
            m_document.height = m_record.imageSize.v;
            m_document.rgb.resize(std::size_t(m_document.width) * m_document.height * 3);
            // true: the ports write into m_document.
            if (switches.channel_ports_for_read) m_impl->describe_channels(true);
        }
    };
    // The outcome is not checked here: the calls made are returned either way, and the cleanup
    // below always runs.
    run(*this, {kSelectorReadPrepare, kSelectorReadStart, kSelectorReadContinue,
                kSelectorReadFinish},
        calls, before);
    // The host takes the profile the plug-in handed over.
    if (m_record.iCCprofileData) {
        // Throws if the plug-in handed over a handle the host never made.
        HostHandleObject* h = m_impl->object(m_record.iCCprofileData);
        // Keeps the smaller of the handle's size and the stated size, e.g. a 3000-byte handle with
        // iCCprofileSize 2800 keeps 2800 bytes.
        m_document.profile.assign(h->bytes.data(),
                                  std::min(h->bytes.size(), std::size_t(m_record.iCCprofileSize)));
        // The handed-over handle now belongs to the host, which disposes of it.
        dispose_handle(m_record.iCCprofileData);
        m_record.iCCprofileData = nullptr;
    }
    m_record.documentInfo = nullptr;
    m_record.fileSpec2 = nullptr;
    m_impl->drop_data_slot();
    return calls;
}

std::vector<Call> StandInHost::save(const std::string& path, const Document& doc,
                                    bool with_options) {
    std::vector<Call> calls;
    // doc must outlive this call; m_serving returns to m_served at the end.
    serve_in_place(doc);
    m_impl->step = 0;
    m_impl->channel_reads = 0;
    // Created or truncated first so the file exists; the read-only switch then reopens it for
    // reading only, so writes through the descriptor fail.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0 && switches.read_only_file) {
        ::close(fd);
        fd = ::open(path.c_str(), O_RDONLY);
    }
    if (fd < 0) throw std::runtime_error("Cannot create " + path);
    m_record.dataFork = fd;
    m_record.fileSpec2 = path.c_str();
    m_record.data = nullptr;
    Handle profile = nullptr;
    if (!doc.profile.empty()) {
        // The profile handle is the host's own, so a size refused to the plug-in is lifted for
        // this one allocation and then put back.
        const bool refused = switches.refused_handle_sizes.count(int32(doc.profile.size())) != 0;
        switches.refused_handle_sizes.erase(int32(doc.profile.size()));
        profile = new_handle(int32(doc.profile.size()));
        if (refused) switches.refused_handle_sizes.insert(int32(doc.profile.size()));
        std::memcpy(m_impl->object(profile)->bytes.data(), doc.profile.data(), doc.profile.size());
    }
    m_record.iCCprofileData = profile;
    // The surplus lets a run state more than the handle holds, e.g. 2800 bytes with a surplus of
    // 16 declares 2816.
    m_record.iCCprofileSize = int32(doc.profile.size()) + switches.profile_size_surplus;
    // false: the ports read the served document.
    m_impl->describe_channels(false);
    bool first = true;
    const auto before = [&](int16) {
        if (!first && switches.empty_data_slot_between_calls) m_impl->drop_data_slot();
        first = false;
    };
    bool ok = true;
    // Options run only when a script is given; estimate runs only if options succeeded, and write
    // only if estimate did.
    if (with_options)
        ok = run(*this, {kSelectorOptionsPrepare, kSelectorOptionsStart, kSelectorOptionsFinish},
                 calls, before);
    if (ok)
        ok = run(*this, {kSelectorEstimatePrepare, kSelectorEstimateStart,
                         kSelectorEstimateFinish},
                 calls, before);
    if (ok)
        run(*this, {kSelectorWritePrepare, kSelectorWriteStart, kSelectorWriteContinue,
                    kSelectorWriteFinish},
            calls, before);
    ::close(fd);
    m_record.dataFork = -1;
    m_record.fileSpec2 = nullptr;
    m_record.documentInfo = nullptr;
    // The host made the profile handle and disposes of it, whatever the plug-in did.
    if (profile) dispose_handle(profile);
    m_record.iCCprofileData = nullptr;
    m_impl->drop_data_slot();
    // Back to the host's own copy, so m_serving does not dangle once doc is gone.
    m_serving = &m_served;
    return calls;
}

}  // namespace vav_host
