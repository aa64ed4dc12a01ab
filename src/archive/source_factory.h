// Opening an element source by path: a packed archive when the file starts
// with "vuv2", a startup file otherwise.
#pragma once

#include <memory>
#include <string>

#include "archive/element_source.h"
#include "platform/services.h"

namespace doz::archive {

// A relative path is resolved against the directory of the host executable;
// an absolute one ("\...", "X:...", or the platform's own absolute form) is
// used unchanged.
std::string ResolveSourcePath(platform::System& system, const std::string& path);

// Opens the source at `path`; raises through ThrowError.
std::unique_ptr<ElementSource> OpenElementSource(platform::Services platform,
                                                 const std::string& path);

}  // namespace doz::archive
