// Which sanitizer the tests run under, for the few tests that one of them cannot follow.
#pragma once

namespace ruvo::testing {

#if defined(__SANITIZE_THREAD__)
inline constexpr bool kThreadSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
inline constexpr bool kThreadSanitizer = true;
#else
inline constexpr bool kThreadSanitizer = false;
#endif
#else
inline constexpr bool kThreadSanitizer = false;
#endif

// ThreadSanitizer does not follow a process forked while other threads run (it reports threads of
// the parent as if they were the child's own).
inline constexpr const char* kForkUnderThreadSanitizer =
    "SDL runs in a forked child, which ThreadSanitizer cannot follow";

}  // namespace ruvo::testing
