// Blocks still handed out when their source is destroyed stay valid until the
// process ends: the source lets go of them on purpose. This tells the leak
// checker of sanitized builds that the memory is kept deliberately.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define DOZ_HAS_LSAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DOZ_HAS_LSAN 1
#endif
#endif

#if defined(DOZ_HAS_LSAN)
#include <sanitizer/lsan_interface.h>
#endif

namespace doz::archive {

inline void KeepForProcessLifetime([[maybe_unused]] const void* block) {
#if defined(DOZ_HAS_LSAN)
    __lsan_ignore_object(block);
#endif
}

}  // namespace doz::archive
