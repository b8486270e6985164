/*
 * Prints the broken invariant and its place, flushing before abort, which need not write out
 * buffered streams.
 */
#include "platform/core/assert.h"

#include <cstdio>
#include <cstdlib>

namespace vel::detail {

void AssertFailed(const char* condition, const char* message, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: invariant broken: %s (%s)\n", file, line, message, condition);
  std::fflush(stderr);
  std::abort();
}

}  // namespace vel::detail
