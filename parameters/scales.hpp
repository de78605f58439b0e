// Conversions between a parameter's normalized value (0..1) and its plain value, and
// the shared scale constants every table, widget and the engine refer to by address.
#pragma once

#include <cmath>
#include <cstdint>

namespace Corvane {

// The limits below are written as !(x >= low) so that a NaN lands on the lower end:
// these numbers end up as gains and feedback coefficients on the audio thread.

template <class T>
struct LinearScale {
    T range;
    T min;
    T max;

    constexpr LinearScale(T min, T max) : range(max - min), min(min), max(max) {}

    constexpr T map(T normalized) const
    {
        const T x = normalized * range + min;
        if (!(x >= min))
            return min;
        return x > max ? max : x;
    }

    constexpr T inverseMap(T plain) const
    {
        const T u = (plain - min) / range;
        if (!(u >= T(0)))
            return T(0);
        return u > T(1) ? T(1) : u;
    }
};

// A power curve through (inValue, outValue): map(inValue) == outValue.
template <class T>
struct LogScale {
    T range;
    T exponent;
    T invExponent;
    T min;
    T max;

    LogScale(T min, T max, T inValue, T outValue)
        : range(max - min),
          exponent(std::log((outValue - min) / (max - min)) / std::log(inValue)),
          invExponent(T(1) / exponent),
          min(min),
          max(max)
    {
    }

    T map(T normalized) const
    {
        if (!(normalized >= T(0)))
            return min;
        if (normalized > T(1))
            return max;
        return std::pow(normalized, exponent) * range + min;
    }

    T inverseMap(T plain) const
    {
        if (!(plain >= min))
            return T(0);
        if (plain > max)
            return T(1);
        return std::pow((plain - min) / range, invExponent);
    }
};

// Integers 0..max; each owns an equal share 1 / (max + 1) of the normalized range.
template <class T>
struct IntScale {
    uint32_t max;

    constexpr explicit IntScale(uint32_t max) : max(max) {}

    constexpr uint32_t map(T normalized) const
    {
        T x = normalized * (T(max) + T(1));
        // Converting a negative or NaN number to unsigned is undefined.
        if (!(x >= T(0)))
            return 0;
        if (x > T(max))
            x = T(max);
        return static_cast<uint32_t>(x);
    }

    constexpr T inverseMap(uint32_t value) const
    {
        return value >= max ? T(1) : T(value) / T(max);
    }
};

} // namespace Corvane

// Inline variables in one header are initialised in this order before anything in a
// translation unit that includes it, so no table can see them unbuilt. The linear and
// integer ones are constant-initialised.
namespace Scales {

inline constexpr Corvane::IntScale<double> boolScale{1};
inline constexpr Corvane::LinearScale<double> unitScale{0.0, 1.0};
inline const Corvane::LogScale<double> time{0.0, 1.0, 0.5, 0.05};
inline constexpr Corvane::LinearScale<double> feed{-1.0, 1.0};
inline const Corvane::LogScale<double> timeMultiply{0.0, 1.0, 0.5, 0.1};
inline const Corvane::LogScale<double> timeOffsetRange{0.0, 1.0, 0.5, 0.2};
inline constexpr Corvane::IntScale<double> seed{16777215};
inline constexpr Corvane::LinearScale<double> stereoCross{-1.0, 1.0};
inline const Corvane::LogScale<double> gain{0.0, 4.0, 0.5, 1.0};
inline const Corvane::LogScale<double> smoothness{0.0, 8.0, 0.5, 1.0};

} // namespace Scales
