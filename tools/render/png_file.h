// PNG files as the renderer writes them: encoded, and put in place whole.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "png_codec.h"
#include "surface.h"

// Writes the surface as a PNG to path, so that the path holds either its old bytes or the whole
// new file, whatever happens (see ReplaceFile). Returns "cannot write PATH: why" when it cannot.
std::optional<std::string> WritePng(const std::filesystem::path& path, const Surface& surface);
