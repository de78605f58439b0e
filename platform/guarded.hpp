// Calls coming in from the host or the window system must never see an exception:
// these turn one into a line on standard error and a fallback answer.
#pragma once

#include <cstdio>
#include <exception>

namespace Brimlark {

// Only inside a catch block: names the exception being handled.
inline void reportCurrentException(const char* what) noexcept
{
    try {
        throw;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Brimlark: %s failed: %s\n", what, e.what());
    } catch (...) {
        std::fprintf(stderr, "Brimlark: %s failed\n", what);
    }
}

template <class R, class F>
R guarded(const char* what, R fallback, F&& body) noexcept
{
    try {
        return body();
    } catch (...) {
        reportCurrentException(what);
    }
    return fallback;
}

} // namespace Brimlark
