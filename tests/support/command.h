#pragma once
// Test support: running the reference command-line tools (tiffcp, exiftool,
// ImageMagick) and collecting what they print.

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace vov_test {

struct command_result {
    int status;       // the exit status, -1 when the command did not run or end normally
    std::string out;  // standard output
};

// Runs a shell command and collects its standard output.
inline command_result run_command(const std::string& command) {
    command_result r{-1, {}};
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return r;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) r.out.append(buffer, n);
    const int st = pclose(pipe);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

// Whether the tool is on the PATH.
inline bool have_tool(const std::string& tool) {
    return run_command("command -v " + tool + " >/dev/null 2>&1").status == 0;
}

// An ImageMagick tool by name: the installed one in /usr/bin where there is
// one (a stand-in may sit earlier on the PATH), otherwise the one on the PATH.
inline std::string imagemagick_tool(const std::string& name) {
    const std::string installed = "/usr/bin/" + name;
    return std::filesystem::exists(installed) ? installed : name;
}

// ImageMagick's convert.
inline std::string convert_tool() { return imagemagick_tool("convert"); }

// A path quoted for the shell.
inline std::string quoted(const std::string& path) { return "'" + path + "'"; }

}  // namespace vov_test
