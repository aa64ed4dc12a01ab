// Writing one element of a source to a file.
#pragma once

#include <cstdint>

#include "archive/element_source.h"
#include "platform/files.h"

namespace doz::archive {

// Gets the element, creates `fileName` (replacing it), writes the element in
// one write, closes the file and gives the element back. Raises through
// ThrowError; on an error the created file is closed (it stays on disk) and
// the element is given back.
void ExtractElement(platform::Files& files, ElementSource& source, std::uint8_t type,
                    const char* name, const char* fileName);

}  // namespace doz::archive
