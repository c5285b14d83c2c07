#pragma once

namespace trq::platform {

// Blocks of a picture's size (megabytes) each get their own mapping from the system and go
// back to it when freed. The C library's default raises that limit once such a block is
// freed, after which pictures decoded on short-lived threads stay in those threads' pools:
// a page switch or two would keep several megabytes that nothing uses. Call it before the
// first picture; calling it again changes nothing.
void ReturnLargeBlocksToSystem();

}  // namespace trq::platform
