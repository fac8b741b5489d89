// Put in front of every source of the web build. Debian's Emscripten (3.1.6) ships a C++ library without C++20's
// std::bit_cast, which the correctly rounded maths uses to step between neighbouring doubles: where the library
// lacks it, the compiler's builtin, which the library's own would call, stands in with the same meaning.
#pragma once

#include <bit>
#include <version>

#ifndef __cpp_lib_bit_cast
namespace std {
template <class To, class From>
constexpr To bit_cast(const From& from) noexcept
{
    return __builtin_bit_cast(To, from);
}
} // namespace std
#endif
