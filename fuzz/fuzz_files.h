// Files that the fuzz targets hand to the library: one temporary directory
// per process, removed when the process ends normally.
#pragma once

#include <cstddef>
#include <span>
#include <string>

namespace doz::fuzz {

// Writes `bytes` to the file `name` of the process's temporary directory
// (replacing it) and returns its path.
std::string WriteFuzzFile(const std::string& name, std::span<const std::byte> bytes);

}  // namespace doz::fuzz
