#pragma once
// A stand-in for the host application of the plug-in: it loads the plug-in
// with dlopen and calls PluginMain through the selector sequences of the
// host's file-format protocol. It serves the record, the basic suite, the
// handle, channel-port, file-list and dialog suites, takes and serves pixels
// through the record's buffer or its channel ports, plays the plug-in's
// dialogs from a script, logs every call the plug-in makes, counts every
// suite acquisition and release, and has switches that make its services
// fail. It also takes the place of the plug-in's own heap (the plug-in's
// imports of the C library's allocation functions), so that memory can run
// short inside the plug-in as well as in the host.
//
//   StandInHost host("build/external/vavPlugin/VAV.so");
//   host.open("scene.vav");                 // selectors 1, 2, 3, 4
//   host.document();                         // the pixels the plug-in gave
//   host.script = {"slider 4", "ok"};
//   host.save("copy.vav", host.document());  // 5 to 16

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "host_interface.h"

namespace vav_host {

// A document of the host: interleaved float RGB, rows from the top.
struct Document {
    int width = 0;
    int height = 0;
    std::vector<float> rgb;
    std::string profile;  // ICC bytes; empty for none
};

// Requests for memory in calls of one selector: the plug-in's heap, host
// blocks and host handles alike serve the first `served` requests of each
// such call, and refuse every later one.
struct MemoryLimit {
    int16 selector = -1;  // -1: no limit
    int served = 0;
};

// Ways to make the host's services fail.
struct Switches {
    std::set<int32> refused_handle_sizes;     // New of these sizes gives null
    bool refuse_locks = false;                // locking gives a null address
    bool empty_data_slot_between_calls = false;
    std::set<std::string> refused_suites;     // acquisition fails
    bool refuse_channel_reads = false;
    int channel_reads_served = -1;            // reads of a save before the rest fail; -1: all
    bool refuse_channel_writes = false;
    bool refuse_blocks = false;               // AllocateBlock fails
    bool refuse_plugin_heap = false;          // the plug-in's own heap gives nothing
    MemoryLimit memory_limit;
    std::set<int16> skipped_selectors;        // open and save leave these out
    int composite_channels = 3;               // channels the document offers
    bool channel_ports_for_read = false;      // read through write ports
    bool read_only_file = false;              // the file to save cannot be written
    int32 profile_size_surplus = 0;           // the record overstates the profile's size
};

// One call of PluginMain.
struct Call {
    int16 selector;
    int16 result;
};

class StandInHost {
public:
    explicit StandInHost(const std::string& plugin_path);
    StandInHost(const StandInHost&) = delete;
    StandInHost& operator=(const StandInHost&) = delete;
    // Unloads the plug-in.
    ~StandInHost();

    // One call with the host's record and data slot; the result code.
    int16 call(int16 selector);
    // The about call.
    int16 about();

    // Read: selectors 1 to 4 on the file, stopping at the first failure.
    // The document the plug-in described and gave is document().
    std::vector<Call> open(const std::string& path);
    // Write of the document into the file (created or truncated): options
    // (5 to 8) when with_options, estimate (9 to 12) and write (13 to 16),
    // stopping at the first failure of the write.
    std::vector<Call> save(const std::string& path, const Document& doc, bool with_options);

    FormatRecord& record() { return m_record; }
    intptr_t& data_slot() { return m_data_slot; }
    const Document& document() const { return m_document; }
    // Sets the document served to a save (size, mode RGB, depth 32, profile).
    void serve(const Document& doc);

private:
    // The same without a copy: doc stays alive and unchanged while served.
    void serve_in_place(const Document& doc);

public:

    // Every call of the plug-in into the host, one line each.
    const std::vector<std::string>& log() const { return m_log; }
    void clear_log() { m_log.clear(); }
    // Acquisitions and releases by suite name.
    const std::map<std::string, int>& acquisitions() const { return m_acquired; }
    const std::map<std::string, int>& releases() const { return m_released; }
    int acquisitions_total() const;
    int releases_total() const;
    // Host handles and blocks not yet disposed of.
    int live_handles() const;
    int live_blocks() const { return m_live_blocks; }
    // The largest block or handle the host has lent (bytes).
    std::size_t largest_loan() const { return m_largest_loan; }
    // The bytes of a live host handle (such as the one in the data slot).
    std::vector<char> handle_bytes(intptr_t handle) const;

    Switches switches;
    // Steps played by the dialogs: "slider <n>", "ok", "cancel",
    // "click url", "click text", "click version", "click dialog",
    // "close box".
    std::vector<std::string> script;

    struct Impl;

private:
    void* m_library = nullptr;
    void (*m_entry)(int16, FormatRecord*, intptr_t*, int16*) = nullptr;
    FormatRecord m_record{};
    intptr_t m_data_slot = 0;
    Document m_document;
    Document m_served;
    const Document* m_serving = &m_served;  // the document a save reads
    std::vector<std::string> m_log;
    std::map<std::string, int> m_acquired;
    std::map<std::string, int> m_released;
    int m_live_blocks = 0;
    std::size_t m_largest_loan = 0;
    std::unique_ptr<Impl> m_impl;
    friend struct Impl;
};

}  // namespace vav_host
