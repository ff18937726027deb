// Marks a function whose calls through a function pointer of another type are deliberate, which
// clang's UndefinedBehaviorSanitizer would otherwise report ("function" check).

#ifndef ZELK_ABI_NO_SANITIZE_FUNCTION_H
#define ZELK_ABI_NO_SANITIZE_FUNCTION_H

#if defined(__clang__)
#define ZELK_NO_SANITIZE_FUNCTION __attribute__((no_sanitize("function")))
#else
#define ZELK_NO_SANITIZE_FUNCTION
#endif

#endif  // ZELK_ABI_NO_SANITIZE_FUNCTION_H
