#pragma once

// The launcher that the image tests check, as main() (image_test.cpp) found it.

#include <filesystem>

namespace image {

extern std::filesystem::path launcher_path;

}  // namespace image
