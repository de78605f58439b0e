/*
 * Implements the bar graph's one-key shaping tools and the four-snapshot undo ring. barKeyFor maps
 * a key and its modifier to a BarKey. applyBarTool then runs that tool in place over the bars from
 * the pointed index k to the end. The file-local helpers do the work that is measured around the
 * zero line z. Each random tool builds a fresh engine from the caller's seed on every call, so
 * within one build the same seed and values give the same result.
 */
#include "gui/barboxtools.hpp"

#include "platform/vstgui/events.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>

namespace VSTGUI {

namespace {

// The closest and farthest distance from the zero line on each side of it; a side
// without bars keeps both at 0.
struct Survey {
    // Distances, not values: each is measured from z, so a bar far below the line has a large
    // maxBelow.
    double maxBelow = 0, minBelow = 0, maxAbove = 0, minAbove = 0;
    // Set by any bar exactly equal to z; such a bar counts on neither side.
    bool anyOnLine = false;
};

Survey survey(const std::vector<double>& v, size_t k, double z)
{
    Survey s;
    bool below = false, above = false;
    for (size_t i = k; i < v.size(); ++i) {
        if (v[i] < z) {
            const double d = z - v[i];
            // The first bar on a side sets both its min and max, so the 0 start value never wins a
            // min.
            s.maxBelow = below ? std::max(s.maxBelow, d) : d;
            s.minBelow = below ? std::min(s.minBelow, d) : d;
            below = true;
        } else if (v[i] > z) {
            const double d = v[i] - z;
            s.maxAbove = above ? std::max(s.maxAbove, d) : d;
            s.minAbove = above ? std::min(s.minAbove, d) : d;
            above = true;
        } else {
            s.anyOnLine = true;
        }
    }
    return s;
}

void invertInRange(std::vector<double>& v, size_t k, double z)
{
    Survey s = survey(v, k, z);
    // With a bar on the line, each side mirrors between the line and its farthest bar instead of
    // between its closest and farthest bars.
    if (s.anyOnLine)
        s.minBelow = s.minAbove = 0;
    for (size_t i = k; i < v.size(); ++i) {
        if (v[i] < z)
            v[i] = clamp01((z - s.maxBelow) + (z - s.minBelow) - v[i]);
        else
            v[i] = clamp01((z + s.minAbove) + (z + s.maxAbove) - v[i]);
    }
}

void normalize(std::vector<double>& v, size_t k, double z, bool preserveMin)
{
    const Survey s = survey(v, k, z);
    const double spanBelow = s.maxBelow - s.minBelow;
    const double spanAbove = s.maxAbove - s.minAbove;
    for (size_t i = k; i < v.size(); ++i) {
        if (v[i] < z) {
            const double d = z - v[i];
            // A side whose bars all sit at one distance, including a side with a single bar, is
            // pushed to the outer end: 0 below, 1 above.
            if (spanBelow == 0)
                v[i] = 0;
            else if (preserveMin)
                v[i] = clamp01((z - s.minBelow) * (1 - (d - s.minBelow) / spanBelow));
            else
                v[i] = clamp01(z - z * (d - s.minBelow) / spanBelow);
        } else if (v[i] > z) {
            const double d = v[i] - z;
            if (spanAbove == 0)
                v[i] = 1;
            else if (preserveMin)
                v[i] = clamp01((z + s.minAbove) + (1 - z - s.minAbove) * (d - s.minAbove) / spanAbove);
            else
                v[i] = clamp01(z + (1 - z) * (d - s.minAbove) / spanAbove);
        }
    }
}

void lowpass(std::vector<double>& v, size_t k, double z)
{
    const size_t n = v.size();
    for (size_t i = k; i < n; ++i) {
        // A missing neighbour counts as the zero line, yet the sum is still divided by 3. The left
        // neighbour is read after this pass has already rewritten it. Example with z = 0 and bars
        // 0.3, 0.6, 0.9: the result is 0.3, 0.6, 0.5.
        const double l = i == 0 ? 0 : v[i - 1] - z;
        const double c = v[i] - z;
        const double r = i + 1 == n ? 0 : v[i + 1] - z;
        v[i] = clamp01((l + c + r) / 3 + z);
    }
}

void highpass(std::vector<double>& v, size_t k, double z)
{
    const size_t n = v.size();
    for (size_t i = k; i < n; ++i) {
        const double c = v[i] - z;
        // At an end the missing neighbour is the bar itself, so the first bar becomes (c - r) / 2
        // around z.
        const double l = i == 0 ? c : v[i - 1] - z;
        const double r = i + 1 == n ? c : v[i + 1] - z;
        v[i] = clamp01(c - (l + r) / 2 + z);
    }
}

void eachFrom(std::vector<double>& v, size_t k, size_t stride, const std::function<double(size_t, double)>& f)
{
    for (size_t i = k; i < v.size(); i += stride)
        v[i] = clamp01(f(i, v[i]));
}

} // namespace

std::optional<BarKey> barKeyFor(int32_t character, uint8_t modifier)
{
    // Lower-cases ASCII capitals only, so Caps Lock or a Shift folded into the character still
    // finds the same tool.
    if (character >= 'A' && character <= 'Z')
        character += 'a' - 'A';
    // Shift alone picks the second tool; with Ctrl, Alt or Super held the key is the plain one.
    const bool shifted = modifier == MODIFIER_SHIFT;
    auto pick = [&](BarTool plain, BarTool withShift) { return BarKey{shifted ? withShift : plain}; };
    switch (character) {
    case 'a':
        return BarKey{BarTool::alternateSign};
    case 'd':
        return pick(BarTool::resetToDefault, BarTool::toggleMinMidMax);
    case 'e':
        return pick(BarTool::emphasizeLow, BarTool::emphasizeHigh);
    case 'f':
        return pick(BarTool::lowpass, BarTool::highpass);
    case 'i':
        return pick(BarTool::invertInRange, BarTool::invertFull);
    case 'n':
        return pick(BarTool::normalizePreserveMin, BarTool::normalizeFull);
    case 'p':
        return BarKey{BarTool::permute};
    case 'r':
        return pick(BarTool::randomize, BarTool::sparseRandomize);
    case 's':
        return pick(BarTool::sortDescending, BarTool::sortAscending);
    case 't':
        return pick(BarTool::randomWalk, BarTool::randomWalkToZero);
    case 'z':
        return pick(BarTool::undo, BarTool::redo);
    case ',':
        return BarKey{BarTool::rotateBack};
    case '.':
        return BarKey{BarTool::rotateForward};
    default:
        if (character >= '1' && character <= '9')
            return BarKey{BarTool::decrease, character - '0'};
        return std::nullopt;
    }
}

bool isRandomTool(BarTool tool)
{
    switch (tool) {
    case BarTool::permute:
    case BarTool::randomize:
    case BarTool::sparseRandomize:
    case BarTool::randomWalk:
    case BarTool::randomWalkToZero:
        return true;
    default:
        return false;
    }
}

void applyBarTool(BarKey key, std::vector<double>& v, const std::vector<double>& defaultValue, size_t k, double z,
                  uint32_t seed)
{
    const size_t n = v.size();
    // This is the only tool that ignores k. It covers every bar that has a default, and bars past
    // defaultValue's length keep their value.
    if (key.tool == BarTool::resetToDefault) {
        for (size_t i = 0; i < n && i < defaultValue.size(); ++i)
            v[i] = clamp01(defaultValue[i]);
        return;
    }
    if (k >= n)
        return; // every other tool starts at the pointed bar
    using Uniform = std::uniform_real_distribution<double>;
    switch (key.tool) {
    case BarTool::alternateSign:
        eachFrom(v, k, 2, [&](size_t, double x) { return 2 * z - x; });
        break;
    case BarTool::toggleMinMidMax: {
        // Exact comparisons: 0 goes to 0.5, 0.5 goes to 1, and anything else, such as 0.3, goes to
        // 0. The chosen value then fills k to the end.
        const double t = v[k] == 0 ? 0.5 : v[k] == 0.5 ? 1.0 : 0.0;
        std::fill(v.begin() + k, v.end(), t);
        break;
    }
    case BarTool::emphasizeLow:
        // Divides each offset from z by (i+1)^(1/16), using the absolute index. Bar 0 is
        // unchanged, and bar 15 is divided by 2^0.25 ≈ 1.19.
        eachFrom(v, k, 1, [&](size_t i, double x) { return (x - z) / std::pow(double(i + 1), 0.0625) + z; });
        break;
    case BarTool::emphasizeHigh:
        // Scales each offset by 0.9 at the start of the array and by 1.0 at the last bar.
        eachFrom(v, k, 1, [&](size_t i, double x) { return (0.9 + 0.1 * double(i + 1) / double(n)) * (x - z) + z; });
        break;
    case BarTool::lowpass:
        lowpass(v, k, z);
        break;
    case BarTool::highpass:
        highpass(v, k, z);
        break;
    case BarTool::invertInRange:
        invertInRange(v, k, z);
        break;
    case BarTool::invertFull:
        // Flips each side end for end: above, z maps to 1 and 1 maps to z. Below, 0 maps to z.
        // Example with z = 0.5: 0.7 becomes 0.8 and 0.2 becomes 0.3.
        eachFrom(v, k, 1, [&](size_t, double x) { return x >= z ? 1 - x + z : z - x; });
        break;
    case BarTool::normalizePreserveMin:
        normalize(v, k, z, true);
        break;
    case BarTool::normalizeFull:
        normalize(v, k, z, false);
        break;
    case BarTool::permute: {
        std::mt19937 engine(seed);
        std::shuffle(v.begin() + k, v.end(), engine);
        break;
    }
    case BarTool::randomize: {
        std::mt19937_64 engine(seed);
        Uniform draw(0.0, 1.0);
        eachFrom(v, k, 1, [&](size_t, double) { return draw(engine); });
        break;
    }
    case BarTool::sparseRandomize: {
        std::mt19937_64 engine(seed);
        Uniform draw(0.0, 1.0);
        // Each bar makes one draw, and about one bar in ten, whose draw falls under 0.1f, takes a
        // second draw as its new value.
        const double threshold = 0.1f;
        eachFrom(v, k, 1, [&](size_t, double x) { return draw(engine) < threshold ? draw(engine) : x; });
        break;
    }
    case BarTool::sortDescending:
        std::sort(v.begin() + k, v.end(), std::greater<double>());
        break;
    case BarTool::sortAscending:
        std::sort(v.begin() + k, v.end());
        break;
    case BarTool::randomWalk: {
        std::mt19937_64 engine(seed);
        // Each bar takes a uniform step of at most 0.01 either way before clamping.
        eachFrom(v, k, 1, [&](size_t, double x) { return Uniform(x - 0.01, x + 0.01)(engine); });
        break;
    }
    case BarTool::randomWalkToZero: {
        std::mt19937_64 engine(seed);
        Uniform draw(z - 0.5, z + 0.5);
        // Moves each bar 2% of the way toward a uniform target in z ± 0.5, so on average the bars
        // drift toward z.
        eachFrom(v, k, 1, [&](size_t, double x) { return x + 0.02 * (draw(engine) - x); });
        break;
    }
    case BarTool::rotateBack:
        // From the last bar, the whole array turns left by one. Otherwise bar k moves to the end:
        // with k = 1, [a,b,c,d] becomes [a,c,d,b].
        if (k + 1 == n)
            std::rotate(v.begin(), v.begin() + 1, v.end());
        else
            std::rotate(v.begin() + k, v.begin() + k + 1, v.end());
        break;
    case BarTool::rotateForward:
        // From the first bar, the last bar wraps to the front. Otherwise bar k moves to the front:
        // with k = 2, [a,b,c,d] becomes [c,a,b,d].
        if (k == 0)
            std::rotate(v.begin(), v.end() - 1, v.end());
        else
            std::rotate(v.begin(), v.begin() + k, v.begin() + k + 1);
        break;
    case BarTool::decrease:
        // Pulls every step-th bar 10% toward z. The max guards a step below 1, which would
        // otherwise loop forever or stride by zero.
        eachFrom(v, k, size_t(std::max(key.step, 1)), [&](size_t, double x) { return (x - z) * 0.9 + z; });
        break;
    case BarTool::resetToDefault:
    case BarTool::undo:
    case BarTool::redo:
        break;
    }
}

// Holds size copies of start, one per slot.
UndoRing::UndoRing(const std::vector<double>& start) : ring(size, start) {}

void UndoRing::push(const std::vector<double>& value)
{
    // The oldest snapshot rotates to the back and is overwritten. After an undo, this discards the
    // state that undo stepped away from. Example: [D,A,B,C] pushed with E gives [A,B,C,E].
    std::rotate(ring.begin(), ring.begin() + 1, ring.end());
    ring.back() = value;
}

const std::vector<double>& UndoRing::undo()
{
    // Example: [A,B,C,D] becomes [D,A,B,C] and answers C. Four undos in a row wrap back to D.
    std::rotate(ring.begin(), ring.end() - 1, ring.end());
    return ring.back();
}

const std::vector<double>& UndoRing::redo()
{
    // Exactly reverses one undo: [D,A,B,C] returns to [A,B,C,D] and answers D.
    std::rotate(ring.begin(), ring.begin() + 1, ring.end());
    return ring.back();
}

} // namespace VSTGUI
