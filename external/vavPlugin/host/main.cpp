// vav_host: runs the plug-in as a host application would.
//
//   vav_host PLUGIN open FILE            read FILE, print the document
//   vav_host PLUGIN save IN OUT [STEP..] read IN, save it as OUT; the steps
//                                        play the options dialog
//                                        ("slider 4" "ok"); none: no dialog
//   vav_host PLUGIN about [STEP..]       show the about box
//
// --log before the command prints every call the plug-in made to the host.

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "stand_in_host.h"

namespace {

int report(const vav_host::StandInHost& host, const std::vector<vav_host::Call>& calls,
           bool log) {
    if (log)
        for (const auto& line : host.log()) std::printf("  %s\n", line.c_str());
    int failed = 0;
    for (const auto& c : calls) {
        std::printf("selector %d: %d\n", c.selector, c.result);
        if (c.result != 0) failed = 1;
    }
    std::printf("suites acquired %d, released %d; host handles left %d\n",
                host.acquisitions_total(), host.releases_total(), host.live_handles());
    return failed;
}

int usage() {
    std::fprintf(stderr,
                 "usage: vav_host PLUGIN [--log] open FILE\n"
                 "       vav_host PLUGIN [--log] save IN OUT [STEP...]\n"
                 "       vav_host PLUGIN [--log] about [STEP...]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return usage();
    int arg = 2;
    const bool log = std::strcmp(argv[arg], "--log") == 0;
    if (log) ++arg;
    if (arg >= argc) return usage();
    const std::string command = argv[arg++];
    try {
        vav_host::StandInHost host(argv[1]);
        if (command == "open" && arg + 1 == argc) {
            const auto calls = host.open(argv[arg]);
            const auto& doc = host.document();
            std::printf("%s: %d x %d, profile %zu bytes\n", argv[arg], doc.width, doc.height,
                        doc.profile.size());
            return report(host, calls, log);
        }
        if (command == "save" && arg + 2 <= argc) {
            auto calls = host.open(argv[arg]);
            if (report(host, calls, false) != 0) return 1;
            const vav_host::Document doc = host.document();
            host.clear_log();
            host.script.assign(argv + arg + 2, argv + argc);
            calls = host.save(argv[arg + 1], doc, !host.script.empty());
            return report(host, calls, log);
        }
        if (command == "about") {
            host.script.assign(argv + arg, argv + argc);
            const int16 result = host.about();
            return report(host, {{vav_host::kSelectorAbout, result}}, log);
        }
        return usage();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vav_host: %s\n", e.what());
        return 1;
    }
}
