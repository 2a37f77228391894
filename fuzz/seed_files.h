#pragma once
// What the seed writer's parts share: writing one seed file, and the seeds
// of the targets over the editor's texts (editor_seeds.cpp), which are plain
// text and need nothing of the editor to be made.

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

namespace vov_fuzz {

inline void write_seed(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out.flush()) throw std::runtime_error("cannot write " + path.string());
}

// Recipe files as the recipe menu writes them, for recipe_text_fuzz.
void recipe_text_seeds(const std::filesystem::path& folder);
// The same after a target size (two 16-bit numbers), for recipe_steps_fuzz.
void recipe_steps_seeds(const std::filesystem::path& folder);
// The same after a picture's width and height bytes, for recipe_image_fuzz;
// among them the recipes whose values no dialog gives.
void recipe_image_seeds(const std::filesystem::path& folder);
// Operation texts of the operations history after the decimals' byte.
void history_text_seeds(const std::filesystem::path& folder);
// Presets files whose presets carry their right checksums.
void presets_file_seeds(const std::filesystem::path& folder);
// The web server's answers to the update check after the piece size byte.
void update_version_seeds(const std::filesystem::path& folder);

}  // namespace vov_fuzz
