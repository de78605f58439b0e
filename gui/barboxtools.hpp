// The bar graph's one-key shaping tools, as operations on an array of normalized values,
// and the ring of undo snapshots they record into.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace VSTGUI {

// A bar's value within 0..1; NaN, which a host may send, counts as 0.
inline double clamp01(double x)
{
    if (!(x >= 0.0))
        return 0.0;
    return x > 1.0 ? 1.0 : x;
}

enum class BarTool : uint8_t {
    alternateSign,
    resetToDefault,
    toggleMinMidMax,
    emphasizeLow,
    emphasizeHigh,
    lowpass,
    highpass,
    invertInRange,
    invertFull,
    normalizePreserveMin,
    normalizeFull,
    permute,
    randomize,
    sparseRandomize,
    sortDescending,
    sortAscending,
    randomWalk,
    randomWalkToZero,
    undo,
    redo,
    rotateBack,
    rotateForward,
    decrease,
};

struct BarKey {
    BarTool tool;
    int step = 1; // the digit of `decrease`: every step-th bar
    constexpr bool operator==(const BarKey&) const = default;
};

// The tool a key names. Letters match in either case (Shift turns 'd' into 'D' on X11,
// and so does Caps Lock); a key is shifted only when modifier is exactly Shift.
std::optional<BarKey> barKeyFor(int32_t character, uint8_t modifier);

// Whether the tool draws random numbers.
bool isRandomTool(BarTool tool);

// Runs a tool other than undo and redo on value. k is the pointed bar; one past the end
// or more points at no bar, and the tools that start there leave value alone. z is the
// zero line. seed starts the random tools' engines. Every result lies in 0..1.
void applyBarTool(BarKey key, std::vector<double>& value, const std::vector<double>& defaultValue, size_t k,
                  double z, uint32_t seed);

// Four full snapshots; the last one stands for the current state once an edit was made.
class UndoRing {
public:
    static constexpr size_t size = 4;

    // Every snapshot a copy of start, so undo never reaches past what the box began with.
    explicit UndoRing(const std::vector<double>& start);

    // Records value: the oldest snapshot is dropped and value becomes the last one.
    void push(const std::vector<double>& value);
    // The last snapshot moves to the front; answers the new last one.
    const std::vector<double>& undo();
    // The first snapshot moves to the back; answers it.
    const std::vector<double>& redo();

    const std::vector<std::vector<double>>& snapshots() const { return ring; }

private:
    std::vector<std::vector<double>> ring;
};

} // namespace VSTGUI
