#include "platform/MemoryPolicy.h"

#include <malloc.h>

namespace trq::platform {

void ReturnLargeBlocksToSystem() {
    // A fixed threshold also turns off the library's raising of it.
    constexpr int kLargeBlockBytes = 256 * 1024;
    (void)::mallopt(M_MMAP_THRESHOLD, kLargeBlockBytes);
}

}  // namespace trq::platform
