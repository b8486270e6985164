#pragma once

// VEL_ASSERT(condition, message): an invariant of the runtime's own bookkeeping or of how game code
// must call it (a lifecycle order, a begin/end pair, a body in step with its shapes). Checked in
// debug builds, the sanitizer build among them, where a broken one stops the program at once with
// the message and the place, so the fault shows where it happens. Release builds (NDEBUG) compile
// it out and carry on as before: the warning is logged or the call skipped.

namespace vel::detail {

[[noreturn]] void AssertFailed(const char* condition, const char* message, const char* file, int line);

}  // namespace vel::detail

#ifdef NDEBUG
// Not evaluated, but still compiled, so a name used only here does not go stale or unused.
#define VEL_ASSERT(condition, message) static_cast<void>(sizeof(!(condition)))
#else
#define VEL_ASSERT(condition, message) \
  ((condition) ? static_cast<void>(0) : ::vel::detail::AssertFailed(#condition, message, __FILE__, __LINE__))
#endif
