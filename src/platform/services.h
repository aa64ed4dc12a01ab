// The services of a backend, bundled for the places that hand them on.
//
// A part of the logic takes only the services it uses; the entry points take
// the bundle and pass each part its share. Display, windows and sound join
// here as services of their own.
#pragma once

#include "platform/files.h"
#include "platform/system.h"

namespace doz::platform {

struct Services {
    Files& files;
    System& system;
};

// The process-wide backend of this build.
Services DefaultServices();

}  // namespace doz::platform
