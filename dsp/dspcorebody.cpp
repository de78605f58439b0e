// The engine's one definition. Not compiled on its own: each build's translation unit
// includes the table's headers, sets its instruction set with a target pragma, names
// its class and tag in DSPCORE and DSPCORE_BUILD and then includes this file.
//
// Keep std:: templates and other shared inline code out of here: whatever is
// instantiated in this file is compiled with the build's instruction set, and the
// linker keeps a single copy of such code for the whole module. The engine's own
// templates are safe: they are instantiated on the build's own tag.
//
// Every value is computed by the same float operations, in the same order and with the
// same fused steps, as in the straightforward engine (one smoother, line and section
// after the other, depth first); only where the values sit and how many go through one
// instruction differ. Three facts allow it: a lattice's section inputs and its output
// depend only on its forward pass and last sample's y, so each level of both trees can
// be stepped breadth first; the time smoothers depend only on their targets, so a
// chunk's delays are known before the chunk; and a line read at least a chunk back can
// be read before the chunk's writes.
// GCC 12 takes the placeholder operands inside its own intrinsics for uninitialised.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include "dsp/dspcore.hpp"
#include "dsp/vectors.hpp"

#include <cmath>

#ifndef DSPCORE
#error "DSPCORE and DSPCORE_BUILD name the build's class and tag"
#endif

namespace {

using Build = DSPCORE_BUILD;
using State = EngineState<Build>;
constexpr int lines = EngineLayout::lines;
constexpr int chunk = EngineLayout::chunk;

// Parameter ids, as offsets of the blocks the walk reads.
constexpr int idTime = 0;
constexpr int idInnerFeed = 256;
constexpr int idD1Feed = 512;
constexpr int idD2Feed = 768;
constexpr int idD3Feed = 832;
constexpr int idD4Feed = 848;
constexpr int idMultiply = 852;    // + group
constexpr int idOffsetRange = 858; // + group
constexpr int idModulation = 864;  // + group
constexpr int idSeed = 870;
constexpr int idStereoCross = 871;
constexpr int idStereoSpread = 872;
constexpr int idDry = 873;
constexpr int idWet = 874;
constexpr int idSmoothness = 875;
constexpr int groupCount = 6;

// A line's inputs follow one guard slot that repeats its last input, so that a read of
// an input and the one before it is a single 8-byte load even at the ring's start.
// Lines start a whole number of cache lines apart.
constexpr int lineOffset = 1;

constexpr size_t ringStrideFor(int64_t inputs)
{
    return (size_t(inputs) + lineOffset + 15) & ~size_t(15);
}

// Each group's members: how many, the id of the first, and member k's lattice lane
// (halved, the left tree's): the member's base-4 digits, outermost first, reversed.
constexpr int groupMembers[groupCount] = {256, 256, 256, 64, 16, 4};
constexpr int groupFirst[groupCount] = {idTime, idInnerFeed, idD1Feed, idD2Feed, idD3Feed, idD4Feed};

struct LaneTables {
    uint8_t lane[groupCount][256];
};

constexpr LaneTables makeLaneTables()
{
    LaneTables t{};
    constexpr int digits[groupCount] = {4, 4, 4, 3, 2, 1};
    for (int g = 0; g < groupCount; ++g)
        for (int k = 0; k < groupMembers[g]; ++k) {
            int reversed = 0;
            for (int d = 0, rest = k; d < digits[g]; ++d, rest >>= 2)
                reversed = reversed * 4 + (rest & 3);
            t.lane[g][k] = uint8_t(reversed);
        }
    return t;
}

constexpr LaneTables laneTables = makeLaneTables();

constexpr bool lanesAreTheirOwnInverse()
{
    for (int g = 0; g < groupCount; ++g)
        for (int k = 0; k < groupMembers[g]; ++k)
            if (laneTables.lane[g][laneTables.lane[g][k]] != k)
                return false;
    return true;
}
static_assert(lanesAreTheirOwnInverse());
constexpr const uint8_t* groupLanes[groupCount] = {laneTables.lane[0], laneTables.lane[1], laneTables.lane[2],
                                                   laneTables.lane[3], laneTables.lane[4], laneTables.lane[5]};

BRIMLARK_DSP_INLINE bool sameBits(float a, float b)
{
    return __builtin_bit_cast(uint32_t, a) == __builtin_bit_cast(uint32_t, b);
}

// The float factor widened, times the double plain value, rounded once.
BRIMLARK_DSP_INLINE float scaled(float factor, double plain)
{
    return float(double(factor) * plain);
}

// Each member's left and right factor times its plain value, in lane order. The lane
// table is its own inverse (a reversal of digits), so lane pair q holds member lane[q].
BRIMLARK_DSP_INLINE void scaleMembers(float* out, const float* factor, const double* plain, const uint8_t* lane,
                                      int count)
{
    for (int q = 0; q < count; ++q) {
        out[2 * q] = scaled(factor[2 * q], plain[lane[q]]);
        out[2 * q + 1] = scaled(factor[2 * q + 1], plain[lane[q]]);
    }
}

// The same products from values already in lane order, each member's value twice, as
// the factors lie: a plain loop that the compiler turns into vectors of the same
// widening, product and rounding as scaled().
BRIMLARK_DSP_INLINE void scaleMembersByLane(float* out, const float* factor, const double* byLane, int count)
{
    for (int i = 0; i < 2 * count; ++i)
        out[i] = scaled(factor[i], byLane[i]);
}

BRIMLARK_DSP_INLINE float smooth(float& value, float target, float coefficient)
{
    value = mulAdd<Build>(target - value, coefficient, value);
    return value;
}

// One level of N lattices, W lanes at a time: the forward pass, the four section
// inputs (the children's inputs, section-major) and each lattice's output (the parent
// level's y), all from last sample's y.
// Or, for a level of one vector, from the inputs given in a register.
template <int N, int W>
BRIMLARK_DSP_INLINE void stepLevel(typename State::Smoothers& k, const float* y, const float* in, float* childIn,
                                   float* out, float coefficient, const typename Lanes<Build, W>::F* given = nullptr)
{
    using L = Lanes<Build, W>;
    using F = typename L::F;
    const F c = L::set(coefficient);
    for (int j = 0; j < N; j += W) {
        F kv[4], x[4], yv[4];
        F prev = given != nullptr ? *given : L::load(in + j);
        for (int i = 0; i < 4; ++i) {
            F value = L::load(k.value + i * N + j);
            value = L::mulAdd(L::load(k.target + i * N + j) - value, c, value);
            L::store(k.value + i * N + j, value);
            kv[i] = value;
            yv[i] = L::load(y + i * N + j);
            x[i] = L::mulAdd(-kv[i], yv[i], prev);
            prev = x[i];
        }
        L::store(childIn + 3 * N + j, x[3]);
        for (int i = 3; i >= 1; --i)
            L::store(childIn + (i - 1) * N + j, L::mulAdd(kv[i], x[i], yv[i]));
        L::store(out + j, L::mulAdd(kv[0], x[0], yv[0]));
    }
}

} // namespace

DSPCORE::DSPCORE()
{
    // Every member at zero, as a freshly built engine's.
    __builtin_memset(static_cast<void*>(&state), 0, sizeof state);
}

DSPCORE::~DSPCORE()
{
    releaseRing();
}

size_t DSPCORE::delayBytes(double rate)
{
    const float r = float(rate);
    const float count = __builtin_truncf(float(maxDelaySeconds()) * (r + r)) + 1.0f;
    if (!(count < 2147483648.0f))
        return 0;
    const int32_t size = count < 4.0f ? 4 : int32_t(count);
    return ringStrideFor(size / 2 + 1) * lines * sizeof(float);
}

void DSPCORE::releaseRing()
{
    releaseDelayMemory(ring, delayBytesInUse());
    ring = nullptr;
    slots = kept = ringStride = 0;
    writePos = written = 0;
}

void DSPCORE::deriveGroupSeeds()
{
    uint64_t* const seeds[groupCount]
        = {&seedTime, &seedInnerFeed, &seedD1Feed, &seedD2Feed, &seedD3Feed, &seedD4Feed};
    // The seeds depend on the seed parameter alone.
    const uint32_t key = readInt(idSeed);
    if (state.seedValid && state.seedKey == key) {
        for (int g = 0; g < groupCount; ++g)
            *seeds[g] = state.groupSeeds[g];
        return;
    }
    MinimalStandardGenerator<Build> master;
    master.seed(key);
    // A uniform integer in 0..2^32 - 1 from a generator of 2147483646 values: the high
    // part (0, 1 or 2) from one draw, the low part from the next.
    for (uint64_t* groupSeed : seeds) {
        for (;;) {
            uint64_t h = master.next() - 1;
            while (h > 2147483642u)
                h = master.next() - 1;
            const uint64_t t = h / 715827881u * 2147483646u;
            const uint64_t r = t + (master.next() - 1);
            if (r > 4294967295u || r < t)
                continue;
            *groupSeed = r;
            break;
        }
    }
    for (int g = 0; g < groupCount; ++g)
        state.groupSeeds[g] = *seeds[g];
    state.seedKey = key;
    state.seedValid = 1;
}

void DSPCORE::reseedGroup(int group)
{
    switch (group) {
    case 0: rngTime.seed(seedTime); break;
    case 1: rngInnerFeed.seed(seedInnerFeed); break;
    case 2: rngD1Feed.seed(seedD1Feed); break;
    case 3: rngD2Feed.seed(seedD2Feed); break;
    case 4: rngD3Feed.seed(seedD3Feed); break;
    case 5: rngD4Feed.seed(seedD4Feed); break;
    default: break;
    }
}

void DSPCORE::assignMembers(bool targets)
{
    State& s = state;
    readFloats(idTime, 852, s.plain);
    MinimalStandardGenerator<Build>* const generators[groupCount]
        = {&rngTime, &rngInnerFeed, &rngD1Feed, &rngD2Feed, &rngD3Feed, &rngD4Feed};
    typename State::Smoothers* const smoothers[groupCount] = {&s.time, &s.innerFeed, &s.k1, &s.k2, &s.k3, &s.k4};
    for (int g = 0; g < groupCount; ++g) {
        const float mult = float(readFloat(idMultiply + g));
        const float range = float(readFloat(idOffsetRange + g));
        const int count = groupMembers[g];
        const uint8_t* const lane = groupLanes[g];
        MinimalStandardGenerator<Build>& generator = *generators[g];
        typename State::Draws& d = s.draws[g];
        float* const factor = s.factors[g];
        const bool redraw
            = !(d.valid && d.start == generator.state && sameBits(d.mult, mult) && sameBits(d.range, range));
        if (!redraw) {
            generator.state = d.end;
        } else {
            // Draw k of a group goes to member k, left and right tree.
            // Draw k comes from the seed state times the multiplier to the power k + 1:
            // the sequence cut into eight parts (four for the smallest groups) drawn
            // side by side, each from its own jumped-ahead start.
            d.start = generator.state;
            const float twoRange = range + range;
            const int chains = count >= 32 ? 8 : 4;
            const int part = count / chains;
            const uint64_t step = MinimalStandardGenerator<Build>::jump(part);
            MinimalStandardGenerator<Build> chain[8];
            chain[0].state = generator.state;
            for (int c = 1; c < chains; ++c)
                chain[c].state = MinimalStandardGenerator<Build>::mulMod(chain[c - 1].state, step);
            // Four chains' states in 64-bit lanes, stepped together, as the
            // generator steps them.
            const __m128 largest = _mm_set1_ps(0x1.fffffep-1f);
            const __m128 one = _mm_set1_ps(1.0f);
            const __m128 multV = _mm_set1_ps(mult);
            const __m128 twoRangeV = _mm_set1_ps(twoRange);
            const __m128 minusRange = _mm_set1_ps(-range);
            const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
            // The factors of four draws, one of each of chains firstChain.. + 3.
            auto emit = [&](__m128i drawn, int firstChain, int k) {
                // A uniform number below 1: the largest float below 1 where the
                // quotient rounds up to 1.
                __m128 c = _mm_mul_ps(_mm_cvtepi32_ps(_mm_sub_epi32(drawn, _mm_set1_epi32(1))), _mm_set1_ps(0x1p-31f));
                c = _mm_blendv_ps(c, largest, _mm_cmpge_ps(c, one));
                __m128 u;
                if constexpr (Build::fused)
                    u = _mm_fmadd_ps(c, twoRangeV, minusRange);
                else
                    u = _mm_add_ps(_mm_mul_ps(c, twoRangeV), minusRange);
                // 1 + u for negative u is 1 - |u| to the bit; the side it scales is the
                // sign of u.
                const __m128 product = _mm_mul_ps(_mm_sub_ps(one, _mm_and_ps(u, magnitude)), multV);
                const __m128 negative = _mm_cmplt_ps(u, _mm_setzero_ps());
                alignas(16) float left[4], right[4];
                _mm_store_ps(left, _mm_blendv_ps(multV, product, negative));
                _mm_store_ps(right, _mm_blendv_ps(product, multV, negative));
                for (int c4 = 0; c4 < 4; ++c4) {
                    const int l = 2 * lane[(firstChain + c4) * part + k];
                    factor[l] = left[c4];
                    factor[l + 1] = right[c4];
                }
            };
            if constexpr (Build::fused) {
                // Two vectors of four chains, so that their steps overlap.
                const __m256i modulus = _mm256_set1_epi64x(2147483647);
                const __m256i multiplier = _mm256_set1_epi64x(48271);
                const __m256i low = _mm256_setr_epi32(0, 2, 4, 6, 0, 2, 4, 6);
                auto next = [&](__m256i& x) {
                    x = _mm256_mul_epu32(x, multiplier);
                    x = _mm256_add_epi64(_mm256_and_si256(x, modulus), _mm256_srli_epi64(x, 31));
                    x = _mm256_add_epi64(_mm256_and_si256(x, modulus), _mm256_srli_epi64(x, 31));
                    x = _mm256_sub_epi64(x, _mm256_and_si256(modulus, _mm256_cmpgt_epi64(x, _mm256_set1_epi64x(2147483646))));
                    return _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(x, low));
                };
                auto start = [&](int c) {
                    return _mm256_setr_epi64x(int64_t(chain[c].state), int64_t(chain[c + 1].state),
                                              int64_t(chain[c + 2].state), int64_t(chain[c + 3].state));
                };
                __m256i first = start(0);
                __m256i second = chains == 8 ? start(4) : first;
                for (int k = 0; k < part; ++k) {
                    emit(next(first), 0, k);
                    if (chains == 8)
                        emit(next(second), 4, k);
                }
                alignas(32) uint64_t last[4];
                _mm256_store_si256(reinterpret_cast<__m256i*>(last), chains == 8 ? second : first);
                chain[chains - 1].state = last[3];
            } else {
                // Without 256-bit integers: pairs of chains in 128-bit vectors.
                const __m128i modulus = _mm_set1_epi64x(2147483647);
                const __m128i multiplier = _mm_set1_epi64x(48271);
                auto next = [&](__m128i x) {
                    x = _mm_mul_epu32(x, multiplier);
                    x = _mm_add_epi64(_mm_and_si128(x, modulus), _mm_srli_epi64(x, 31));
                    x = _mm_add_epi64(_mm_and_si128(x, modulus), _mm_srli_epi64(x, 31));
                    return _mm_sub_epi64(x, _mm_and_si128(modulus, _mm_cmpgt_epi64(x, _mm_set1_epi64x(2147483646))));
                };
                __m128i pairs[4];
                for (int c = 0; c < chains / 2; ++c)
                    pairs[c] = _mm_set_epi64x(int64_t(chain[2 * c + 1].state), int64_t(chain[2 * c].state));
                for (int k = 0; k < part; ++k)
                    for (int h = 0; h < chains / 4; ++h) {
                        pairs[2 * h] = next(pairs[2 * h]);
                        pairs[2 * h + 1] = next(pairs[2 * h + 1]);
                        const __m128i drawn = _mm_castps_si128(_mm_shuffle_ps(
                            _mm_castsi128_ps(pairs[2 * h]), _mm_castsi128_ps(pairs[2 * h + 1]), _MM_SHUFFLE(2, 0, 2, 0)));
                        emit(drawn, 4 * h, k);
                    }
                chain[chains - 1].state = uint64_t(_mm_extract_epi64(pairs[chains / 2 - 1], 1));
            }
            generator.state = chain[chains - 1].state;
            d.end = generator.state;
            d.mult = mult;
            d.range = range;
            d.valid = 1;
            // Targets stand for the factors they were made from. A reset's walk sets
            // the values, not the targets, so those must be made again next time.
            if (!targets)
                s.targetsValid[g] = 0;
        }
        float* const out = targets ? smoothers[g]->target : smoothers[g]->value;
        const double* const plain = s.plain + groupFirst[g];
        if (!targets) {
            scaleMembers(out, factor, plain, lane, count);
            continue;
        }
        // The same factors times the same values: the targets stand. Modulated
        // groups draw new factors every block, mostly for the same values.
        double* const made = s.targetPlain + groupFirst[g];
        double* const byLane = s.targetPlainByLane + 2 * groupFirst[g];
        const size_t bytes = size_t(count) * sizeof(double);
        const bool same = s.targetsValid[g] && __builtin_memcmp(made, plain, bytes) == 0;
        if (same && !redraw)
            continue;
        if (!same) {
            __builtin_memcpy(made, plain, bytes);
            for (int q = 0; q < count; ++q)
                byLane[2 * q] = byLane[2 * q + 1] = plain[lane[q]];
            s.targetsValid[g] = 1;
        }
        scaleMembersByLane(out, factor, byLane, count);
    }

    const float cross = float(readFloat(idStereoCross));
    const float spread = float(readFloat(idStereoSpread));
    const float dry = float(readFloat(idDry));
    const float wet = float(readFloat(idWet));
    (targets ? crossTarget : crossValue) = cross;
    (targets ? spreadTarget : spreadValue) = spread;
    (targets ? dryTarget : dryValue) = dry;
    (targets ? wetTarget : wetValue) = wet;
}

void DSPCORE::setup(double rate)
{
    sampleRate = float(rate);
    smoothing.setSampleRate(float(rate));
    smoothing.setTime(0.2f);
    const float maxSeconds = float(maxDelaySeconds());

    const float count = __builtin_truncf(maxSeconds * (sampleRate + sampleRate)) + 1.0f;
    bool complete = count < 2147483648.0f;
    if (complete) {
        const int32_t size = count < 4.0f ? 4 : int32_t(count);
        const int32_t inputs = size / 2 + 1;
        const int64_t stride = int64_t(ringStrideFor(inputs));
        // The line reads index the whole ring with 32-bit offsets. A ring already held
        // fits, and weighing it again would cost every re-activation a walk through the
        // cgroups; another is weighed against what the process can still take, the
        // ring held counting as free as it goes first (the old and the new rings
        // together may not fit). It comes cleared, touched once there rather than page
        // by page on the audio thread.
        const bool held = ring != nullptr && stride == ringStride;
        complete = stride * lines <= 2147483647;
        if (complete && !held) {
            ring = static_cast<float*>(renewDelayMemory(ring, delayBytesInUse(), size_t(stride) * lines * sizeof(float)));
            ringStride = ring != nullptr ? int32_t(stride) : 0;
            complete = ring != nullptr;
        }
        if (complete) {
            slots = size;
            kept = inputs;
        }
    }
    if (!complete)
        releaseRing();
    writePos = 0;
    ready = complete;
    // reset keeps the last output, which would carry a fault into the new setup.
    lastOut[0] = 0.0f;
    lastOut[1] = 0.0f;
    reset();
}

void DSPCORE::restart()
{
    smoothing.setTime(0.2f);
    lastOut[0] = 0.0f;
    lastOut[1] = 0.0f;
    reset();
}

void DSPCORE::clearSignal()
{
    __builtin_memset(state.y4, 0, sizeof state.y4);
    __builtin_memset(state.y3, 0, sizeof state.y3);
    __builtin_memset(state.y2, 0, sizeof state.y2);
    __builtin_memset(state.y1, 0, sizeof state.y1);
    __builtin_memset(state.lineOut[0], 0, sizeof state.lineOut[0]);
    // Every line empty: what was written before reads as zero from now on.
    written = 0;
}

void DSPCORE::reset()
{
    deriveGroupSeeds();
    for (int g = 0; g < groupCount; ++g)
        reseedGroup(g);
    clearSignal();
    assignMembers(false);
}

void DSPCORE::startup()
{
    deriveGroupSeeds();
    for (int g = 0; g < groupCount; ++g)
        reseedGroup(g);
}

void DSPCORE::setParameters(float /*tempo*/)
{
    // A cosine and a square root per block, unless the time or the rate changed.
    const float seconds = float(readFloat(idSmoothness));
    State& s = state;
    if (s.coefficientValid && sameBits(s.coefficientSeconds, seconds)
        && sameBits(s.coefficientRate, smoothing.sampleRate)) {
        smoothing.coefficient = s.coefficient;
    } else {
        smoothing.setTime(seconds);
        s.coefficientSeconds = seconds;
        s.coefficientRate = smoothing.sampleRate;
        s.coefficient = smoothing.coefficient;
        s.coefficientValid = 1;
    }
    deriveGroupSeeds();
    for (int g = 0; g < groupCount; ++g)
        if (readInt(idModulation + g) == 0)
            reseedGroup(g);
    assignMembers(true);
}

namespace {

// What the read-ahead needs of the ring.
struct RingView {
    float* data; // line 0's input 0
    int32_t stride, slots, kept, writePos, written;
};

// The read-ahead of lanes g.. g + 15 (AVX-512) or g.. g + 7: each sample's time
// smoother, delay and read of the line, the reference line's two slots at the delay
// linearly interpolated. Those slots hold, per input, the midpoint with the previous
// input and the input itself; both are formed here from the kept inputs with the same
// operations. A lane is early when every delay of the chunk lies in
// [2 * length, slots - 1): then every read lies before the chunk and inside the ring,
// without clamps; the other lanes' reads are masked off and redone per sample. An
// input and the one before it come in one 8-byte load. Full: the ring has been written
// through since the last clear, so no read reaches an unwritten input.
template <bool Full>
BRIMLARK_DSP_INLINE unsigned readAheadLanes(State& s, const RingView& v, int g, int length, float coefficient,
                                            float twoRate)
{
    const long long* const pairs = reinterpret_cast<const long long*>(v.data - 1);
    if constexpr (Build::avx512) {
        const __m512 c = _mm512_set1_ps(coefficient);
        const __m512 rate2 = _mm512_set1_ps(twoRate);
        const __m512 lower = _mm512_set1_ps(float(2 * length));
        const __m512 upper = _mm512_set1_ps(float(v.slots - 1));
        const __m512 half = _mm512_set1_ps(0.5f);
        const __m512i one = _mm512_set1_epi32(1);
        const __m512i keptV = _mm512_set1_epi32(v.kept);
        const __m512i evens = _mm512_setr_epi32(0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30);
        const __m512i odds = _mm512_add_epi32(evens, one);
        // Pair k of lane l starts at the guard-shifted line's input k - 1.
        const __m512i base = _mm512_mullo_epi32(
            _mm512_add_epi32(_mm512_set1_epi32(g), _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15)),
            _mm512_set1_epi32(v.stride));
        __m512 tv = _mm512_loadu_ps(s.time.value + g);
        const __m512 tt = _mm512_loadu_ps(s.time.target + g);
        __mmask16 early = 0xffff;
        __m512i now = _mm512_set1_epi32(v.writePos);
        __m512i since = _mm512_set1_epi32(v.written + 1);
        for (int m = 0; m < length; ++m) {
            tv = Lanes<Build, 16>::mulAdd(tt - tv, c, tv);
            const __m512 hs = tv * rate2;
            _mm512_storeu_ps(s.halfSamples[m] + g, hs);
            early = _mm512_mask_cmp_ps_mask(early, hs, lower, _CMP_GE_OQ);
            early = _mm512_mask_cmp_ps_mask(early, hs, upper, _CMP_LT_OQ);
            const __m512i ti = _mm512_cvttps_epi32(hs);
            const __m512 fraction = hs - _mm512_cvtepi32_ps(ti);
            const __m512i j = _mm512_srli_epi32(ti, 1);
            const __mmask16 odd = _mm512_test_epi32_mask(ti, one);
            __m512i p = _mm512_sub_epi32(now, j);
            p = _mm512_mask_add_epi32(p, _mm512_cmplt_epi32_mask(p, _mm512_setzero_si512()), p, keptV);
            const __m512i at = _mm512_add_epi32(base, p);
            const __m512 lo = _mm512_castsi512_ps(_mm512_mask_i32gather_epi64(
                _mm512_setzero_si512(), __mmask8(early), _mm512_castsi512_si256(at), pairs, 4));
            const __m512 hi = _mm512_castsi512_ps(_mm512_mask_i32gather_epi64(
                _mm512_setzero_si512(), __mmask8(early >> 8), _mm512_extracti64x4_epi64(at, 1), pairs, 4));
            __m512 a = _mm512_permutex2var_ps(lo, odds, hi);
            __m512 b = _mm512_permutex2var_ps(lo, evens, hi);
            if constexpr (!Full) {
                a = _mm512_maskz_mov_ps(_mm512_cmpgt_epi32_mask(since, j), a);
                b = _mm512_maskz_mov_ps(_mm512_cmpgt_epi32_mask(since, _mm512_add_epi32(j, one)), b);
                since = _mm512_add_epi32(since, one);
            }
            const __m512 mid = (a + b) * half;
            const __m512 r1 = _mm512_mask_blend_ps(odd, a, mid);
            const __m512 r0 = _mm512_mask_blend_ps(odd, mid, b);
            _mm512_storeu_ps(s.lineOut[m + 1] + g, Lanes<Build, 16>::mulAdd(-fraction, r1 - r0, r1));
            now = _mm512_add_epi32(now, one);
        }
        _mm512_storeu_ps(s.time.value + g, tv);
        // The next chunk's read windows, fetched ahead: 33 inputs span three cache
        // lines at most.
        alignas(64) int32_t next[16];
        __m512i p = _mm512_sub_epi32(now, _mm512_srli_epi32(_mm512_cvttps_epi32(tv * rate2), 1));
        p = _mm512_mask_add_epi32(p, _mm512_cmplt_epi32_mask(p, _mm512_setzero_si512()), p, keptV);
        p = _mm512_mask_sub_epi32(p, _mm512_cmpge_epi32_mask(p, keptV), p, keptV);
        _mm512_store_si512(next, _mm512_add_epi32(base, p));
        for (int i = 0; i < 16; ++i) {
            __builtin_prefetch(v.data + next[i] - 1);
            __builtin_prefetch(v.data + next[i] + 15);
            __builtin_prefetch(v.data + next[i] + 31);
        }
        return early;
    } else if constexpr (Build::fused) {
        const __m256 c = _mm256_set1_ps(coefficient);
        const __m256 rate2 = _mm256_set1_ps(twoRate);
        const __m256 lower = _mm256_set1_ps(float(2 * length));
        const __m256 upper = _mm256_set1_ps(float(v.slots - 1));
        const __m256 half = _mm256_set1_ps(0.5f);
        const __m256i one = _mm256_set1_epi32(1);
        const __m256i zeroI = _mm256_setzero_si256();
        const __m256i keptV = _mm256_set1_epi32(v.kept);
        const __m256i base = _mm256_mullo_epi32(
            _mm256_add_epi32(_mm256_set1_epi32(g), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7)),
            _mm256_set1_epi32(v.stride));
        __m256 tv = _mm256_loadu_ps(s.time.value + g);
        const __m256 tt = _mm256_loadu_ps(s.time.target + g);
        __m256 early = _mm256_castsi256_ps(_mm256_set1_epi32(-1));
        __m256i now = _mm256_set1_epi32(v.writePos);
        __m256i since = _mm256_set1_epi32(v.written + 1);
        for (int m = 0; m < length; ++m) {
            tv = Lanes<Build, 8>::mulAdd(tt - tv, c, tv);
            const __m256 hs = tv * rate2;
            _mm256_storeu_ps(s.halfSamples[m] + g, hs);
            early = _mm256_and_ps(early, _mm256_and_ps(_mm256_cmp_ps(hs, lower, _CMP_GE_OQ),
                                                       _mm256_cmp_ps(hs, upper, _CMP_LT_OQ)));
            const __m256i ti = _mm256_cvttps_epi32(hs);
            const __m256 fraction = hs - _mm256_cvtepi32_ps(ti);
            const __m256i j = _mm256_srli_epi32(ti, 1);
            const __m256 odd = _mm256_castsi256_ps(_mm256_slli_epi32(ti, 31));
            __m256i p = _mm256_sub_epi32(now, j);
            p = _mm256_add_epi32(p, _mm256_and_si256(_mm256_cmpgt_epi32(zeroI, p), keptV));
            const __m256i at = _mm256_add_epi32(base, p);
            const __m256i wide = _mm256_castps_si256(early);
            const __m256 lo = _mm256_castsi256_ps(
                _mm256_mask_i32gather_epi64(zeroI, pairs, _mm256_castsi256_si128(at),
                                            _mm256_cvtepi32_epi64(_mm256_castsi256_si128(wide)), 4));
            const __m256 hi = _mm256_castsi256_ps(
                _mm256_mask_i32gather_epi64(zeroI, pairs, _mm256_extracti128_si256(at, 1),
                                            _mm256_cvtepi32_epi64(_mm256_extracti128_si256(wide, 1)), 4));
            __m256 a = _mm256_castpd_ps(
                _mm256_permute4x64_pd(_mm256_castps_pd(_mm256_shuffle_ps(lo, hi, 0xdd)), 0xd8));
            __m256 b = _mm256_castpd_ps(
                _mm256_permute4x64_pd(_mm256_castps_pd(_mm256_shuffle_ps(lo, hi, 0x88)), 0xd8));
            if constexpr (!Full) {
                a = _mm256_and_ps(a, _mm256_castsi256_ps(_mm256_cmpgt_epi32(since, j)));
                b = _mm256_and_ps(b, _mm256_castsi256_ps(_mm256_cmpgt_epi32(since, _mm256_add_epi32(j, one))));
                since = _mm256_add_epi32(since, one);
            }
            const __m256 mid = (a + b) * half;
            const __m256 r1 = _mm256_blendv_ps(a, mid, odd);
            const __m256 r0 = _mm256_blendv_ps(mid, b, odd);
            _mm256_storeu_ps(s.lineOut[m + 1] + g, Lanes<Build, 8>::mulAdd(-fraction, r1 - r0, r1));
            now = _mm256_add_epi32(now, one);
        }
        _mm256_storeu_ps(s.time.value + g, tv);
        alignas(32) int32_t next[8];
        __m256i p = _mm256_sub_epi32(now, _mm256_srli_epi32(_mm256_cvttps_epi32(tv * rate2), 1));
        p = _mm256_add_epi32(p, _mm256_and_si256(_mm256_cmpgt_epi32(zeroI, p), keptV));
        p = _mm256_sub_epi32(p, _mm256_andnot_si256(_mm256_cmpgt_epi32(keptV, p), keptV));
        _mm256_store_si256(reinterpret_cast<__m256i*>(next), _mm256_add_epi32(base, p));
        for (int i = 0; i < 8; ++i) {
            __builtin_prefetch(v.data + next[i] - 1);
            __builtin_prefetch(v.data + next[i] + 15);
            __builtin_prefetch(v.data + next[i] + 31);
        }
        return unsigned(_mm256_movemask_ps(early));
    } else {
        // AVX without 256-bit integers or gathers: positions as floats, exact below
        // 2^24, and each lane's two inputs in one 8-byte load.
        const __m256 c = _mm256_set1_ps(coefficient);
        const __m256 rate2 = _mm256_set1_ps(twoRate);
        const __m256 lower = _mm256_set1_ps(float(2 * length));
        const __m256 upper = _mm256_set1_ps(float(v.slots - 1));
        const __m256 half = _mm256_set1_ps(0.5f);
        const __m256 oneF = _mm256_set1_ps(1.0f);
        const __m256 zero = _mm256_setzero_ps();
        const __m256 keptF = _mm256_set1_ps(float(v.kept));
        __m256 tv = _mm256_loadu_ps(s.time.value + g);
        const __m256 tt = _mm256_loadu_ps(s.time.target + g);
        __m256 early = _mm256_castsi256_ps(_mm256_set1_epi32(-1));
        __m256 now = _mm256_set1_ps(float(v.writePos));
        __m256 since = _mm256_set1_ps(float(v.written + 1));
        const char* const lineStart = reinterpret_cast<const char*>(v.data - 1) + size_t(g) * size_t(v.stride) * 4;
        const size_t lineBytes = size_t(v.stride) * 4;
        for (int m = 0; m < length; ++m) {
            tv = Lanes<Build, 8>::mulAdd(tt - tv, c, tv);
            const __m256 hs = tv * rate2;
            _mm256_storeu_ps(s.halfSamples[m] + g, hs);
            early = _mm256_and_ps(early, _mm256_and_ps(_mm256_cmp_ps(hs, lower, _CMP_GE_OQ),
                                                       _mm256_cmp_ps(hs, upper, _CMP_LT_OQ)));
            const __m256 ti = _mm256_cvtepi32_ps(_mm256_cvttps_epi32(hs));
            const __m256 fraction = hs - ti;
            const __m256 j = _mm256_round_ps(ti * half, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
            const __m256 odd = _mm256_cmp_ps(ti - (j + j), zero, _CMP_NEQ_OQ);
            __m256 p = now - j;
            p = p + _mm256_and_ps(_mm256_cmp_ps(p, zero, _CMP_LT_OQ), keptF);
            // Lanes that are not early read position 0, harmlessly.
            alignas(32) int32_t at[8];
            _mm256_store_si256(reinterpret_cast<__m256i*>(at), _mm256_cvttps_epi32(_mm256_and_ps(p, early)));
            auto pair = [&](int i) {
                long long x;
                __builtin_memcpy(&x, lineStart + size_t(i) * lineBytes + size_t(at[i]) * 4, sizeof x);
                return x;
            };
            // Pairs 0, 1, 4, 5 and 2, 3, 6, 7, so that one in-lane shuffle sorts them.
            const __m256 lo = _mm256_castsi256_ps(_mm256_set_epi64x(pair(5), pair(4), pair(1), pair(0)));
            const __m256 hi = _mm256_castsi256_ps(_mm256_set_epi64x(pair(7), pair(6), pair(3), pair(2)));
            __m256 a = _mm256_shuffle_ps(lo, hi, 0xdd);
            __m256 b = _mm256_shuffle_ps(lo, hi, 0x88);
            if constexpr (!Full) {
                a = _mm256_and_ps(a, _mm256_cmp_ps(j, since, _CMP_LT_OQ));
                b = _mm256_and_ps(b, _mm256_cmp_ps(j + oneF, since, _CMP_LT_OQ));
                since = since + oneF;
            }
            const __m256 mid = (a + b) * half;
            const __m256 r1 = _mm256_blendv_ps(a, mid, odd);
            const __m256 r0 = _mm256_blendv_ps(mid, b, odd);
            _mm256_storeu_ps(s.lineOut[m + 1] + g, Lanes<Build, 8>::mulAdd(-fraction, r1 - r0, r1));
            now = now + oneF;
        }
        _mm256_storeu_ps(s.time.value + g, tv);
        alignas(32) float last[8];
        _mm256_store_ps(last, tv * rate2);
        for (int i = 0; i < 8; ++i) {
            if (!(last[i] >= 0.0f && last[i] < float(v.slots)))
                continue;
            int32_t p = v.writePos + length - (int32_t(last[i]) >> 1);
            if (p < 0)
                p += v.kept;
            if (p >= v.kept)
                p -= v.kept;
            const float* const at = v.data + size_t(g + i) * size_t(v.stride) + size_t(p);
            __builtin_prefetch(at - 1);
            __builtin_prefetch(at + 15);
            __builtin_prefetch(at + 31);
        }
        return unsigned(_mm256_movemask_ps(early));
    }
}

} // namespace

// The time smoothers for the chunk, each line's delays, and the reads of every line
// whose reads all lie before the chunk; the others are listed for the per-sample path.
void DSPCORE::readAhead(int length)
{
    State& s = state;
    const float coefficient = smoothing.coefficient;
    const float twoRate = 2.0f * sampleRate;
    s.lateCount = 0;
    constexpr int width = Build::avx512 ? 16 : 8;
    constexpr unsigned all = (1u << width) - 1;
    const RingView view{ring + lineOffset, ringStride, slots, kept, writePos, written};
    const bool full = written == kept;
    for (int g = 0; g < lines; g += width) {
        const unsigned early = full ? readAheadLanes<true>(s, view, g, length, coefficient, twoRate)
                                    : readAheadLanes<false>(s, view, g, length, coefficient, twoRate);
        for (unsigned late = ~early & all; late != 0; late &= late - 1)
            s.lateLines[s.lateCount++] = g + __builtin_ctz(late);
    }
    for (int i = s.lateCount; i % width != 0; ++i)
        s.lateLines[i] = s.lateLines[i - 1];
}

// Eight rows of eight floats into eight columns.
BRIMLARK_DSP_INLINE void transpose8(__m256 r[8])
{
    __m256 t[8], u[8];
    for (int i = 0; i < 8; i += 2) {
        t[i] = _mm256_unpacklo_ps(r[i], r[i + 1]);
        t[i + 1] = _mm256_unpackhi_ps(r[i], r[i + 1]);
    }
    for (int i = 0; i < 8; i += 4) {
        u[i] = _mm256_shuffle_ps(t[i], t[i + 2], 0x44);
        u[i + 1] = _mm256_shuffle_ps(t[i], t[i + 2], 0xee);
        u[i + 2] = _mm256_shuffle_ps(t[i + 1], t[i + 3], 0x44);
        u[i + 3] = _mm256_shuffle_ps(t[i + 1], t[i + 3], 0xee);
    }
    for (int i = 0; i < 4; ++i) {
        r[i] = _mm256_permute2f128_ps(u[i], u[i + 4], 0x20);
        r[i + 4] = _mm256_permute2f128_ps(u[i], u[i + 4], 0x31);
    }
}

// Every line's inputs of the chunk into its ring, eight lines at a time: eight samples
// of eight lines turned from lines side by side into samples side by side, one store a
// line. And the next chunk's write windows fetched ahead: far more streams than the
// hardware follows.
void DSPCORE::writeChunk(int length)
{
    State& s = state;
    // A chunk ends at the ring's end at the latest.
    const int32_t first = writePos;
    const bool wraps = first + length == kept;
    const int32_t next = wraps ? 0 : first + length;
    const size_t stride = size_t(ringStride);
    const int whole = length & ~7;
    for (int g = 0; g < lines; g += 8) {
        float* const group = ring + size_t(g) * stride + lineOffset;
        for (int m = 0; m < whole; m += 8) {
            __m256 r[8];
            for (int i = 0; i < 8; ++i)
                r[i] = _mm256_loadu_ps(s.lineIn[m + i] + g);
            transpose8(r);
            for (int i = 0; i < 8; ++i)
                _mm256_storeu_ps(group + size_t(i) * stride + size_t(first + m), r[i]);
        }
        for (int i = 0; i < 8; ++i) {
            float* const line = group + size_t(i) * stride;
            for (int m = whole; m < length; ++m)
                line[first + m] = s.lineIn[m][g + i];
            if (wraps)
                line[-1] = line[kept - 1];
            __builtin_prefetch(line + next, 1);
            __builtin_prefetch(line + next + 16, 1);
            __builtin_prefetch(line + next + 31, 1);
        }
    }
}

namespace {

// The lines listed late at sample m of the chunk, W at a time: each writes its input,
// then reads its two reference slots, clamps and all. The list is padded to a whole number of
// vectors by repeating its last line, which writes and reads the same values again.
template <int W>
BRIMLARK_DSP_INLINE void readLateLanes(State& s, const RingView& v, int m)
{
    const int32_t now = v.writePos + m;
    const int32_t since = v.written + m + 1;
    if constexpr (W == 16) {
        const __m512i keptV = _mm512_set1_epi32(v.kept);
        const __m512i slotsV = _mm512_set1_epi32(v.slots);
        const __m512i one = _mm512_set1_epi32(1);
        const __m512i nowV = _mm512_set1_epi32(now);
        const __m512i sinceV = _mm512_set1_epi32(since);
        float* const ring = v.data;
        for (int i = 0; i < s.lateCount; i += 16) {
            const __m512i lane = _mm512_loadu_si512(s.lateLines + i);
            const __m512i base = _mm512_mullo_epi32(lane, _mm512_set1_epi32(v.stride));
            const __m512 input = _mm512_i32gather_ps(lane, s.lineIn[m], 4);
            _mm512_i32scatter_ps(ring, _mm512_add_epi32(base, nowV), input, 4);
            const __m512 hs = _mm512_i32gather_ps(lane, s.halfSamples[m], 4);
            const __mmask16 inside = _mm512_cmp_ps_mask(hs, _mm512_setzero_ps(), _CMP_GE_OQ);
            const __mmask16 over = _mm512_cmp_ps_mask(hs, _mm512_cvtepi32_ps(slotsV), _CMP_GT_OQ);
            const __m512i truncated = _mm512_cvttps_epi32(hs);
            __m512i ti = _mm512_maskz_mov_epi32(inside, _mm512_mask_mov_epi32(truncated, over, slotsV));
            const __m512 fraction
                = _mm512_maskz_mov_ps(inside & ~over, _mm512_sub_ps(hs, _mm512_cvtepi32_ps(truncated)));
            const __mmask16 wholeLessOne = _mm512_cmpeq_epi32_mask(ti, _mm512_sub_epi32(slotsV, one));
            ti = _mm512_maskz_mov_epi32(_mm512_cmpneq_epi32_mask(ti, slotsV), ti);
            const __m512i j = _mm512_srli_epi32(ti, 1);
            const __mmask16 odd = _mm512_test_epi32_mask(ti, one);
            __m512i pa = _mm512_sub_epi32(nowV, j);
            pa = _mm512_mask_add_epi32(pa, _mm512_cmplt_epi32_mask(pa, _mm512_setzero_si512()), pa, keptV);
            __m512i pb = _mm512_sub_epi32(pa, one);
            pb = _mm512_mask_add_epi32(pb, _mm512_cmplt_epi32_mask(pb, _mm512_setzero_si512()), pb, keptV);
            const __mmask16 validA = _mm512_cmpgt_epi32_mask(sinceV, j);
            const __mmask16 validB = _mm512_cmpgt_epi32_mask(sinceV, _mm512_add_epi32(j, one));
            const __m512 a = _mm512_mask_i32gather_ps(_mm512_setzero_ps(), validA, _mm512_add_epi32(base, pa), ring, 4);
            const __m512 b = _mm512_mask_i32gather_ps(_mm512_setzero_ps(), validB, _mm512_add_epi32(base, pb), ring, 4);
            const __m512 mid = (a + b) * _mm512_set1_ps(0.5f);
            const __m512 r1 = _mm512_mask_blend_ps(odd, a, mid);
            __m512 r0 = _mm512_mask_blend_ps(odd, mid, b);
            // One slot short of the whole ring: the oldest slot and the input just written.
            r0 = _mm512_mask_blend_ps(wholeLessOne, r0, input);
            // Into a local first: without optimisation the scatter is a macro, and the
            // template's comma would split its arguments.
            const __m512 interpolated = Lanes<Build, 16>::mulAdd(-fraction, r1 - r0, r1);
            _mm512_i32scatter_ps(s.lineOut[m + 1], lane, interpolated, 4);
        }
    } else if constexpr (Build::fused) {
        const __m256i keptV = _mm256_set1_epi32(v.kept);
        const __m256i slotsV = _mm256_set1_epi32(v.slots);
        const __m256i one = _mm256_set1_epi32(1);
        const __m256i zeroI = _mm256_setzero_si256();
        const __m256i nowV = _mm256_set1_epi32(now);
        const __m256i sinceV = _mm256_set1_epi32(since);
        float* const ring = v.data;
        for (int i = 0; i < s.lateCount; ++i) {
            const int lane = s.lateLines[i];
            ring[size_t(lane) * size_t(v.stride) + size_t(now)] = s.lineIn[m][lane];
        }
        for (int i = 0; i < s.lateCount; i += 8) {
            const __m256i lane = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s.lateLines + i));
            const __m256i base = _mm256_mullo_epi32(lane, _mm256_set1_epi32(v.stride));
            const __m256 input = _mm256_i32gather_ps(s.lineIn[m], lane, 4);
            const __m256 hs = _mm256_i32gather_ps(s.halfSamples[m], lane, 4);
            const __m256 inside = _mm256_cmp_ps(hs, _mm256_setzero_ps(), _CMP_GE_OQ);
            const __m256 over = _mm256_cmp_ps(hs, _mm256_cvtepi32_ps(slotsV), _CMP_GT_OQ);
            const __m256i truncated = _mm256_cvttps_epi32(hs);
            __m256i ti = _mm256_blendv_epi8(truncated, slotsV, _mm256_castps_si256(over));
            ti = _mm256_and_si256(ti, _mm256_castps_si256(inside));
            const __m256 fraction = _mm256_and_ps(_mm256_sub_ps(hs, _mm256_cvtepi32_ps(truncated)),
                                                  _mm256_andnot_ps(over, inside));
            const __m256 wholeLessOne = _mm256_castsi256_ps(_mm256_cmpeq_epi32(ti, _mm256_sub_epi32(slotsV, one)));
            ti = _mm256_andnot_si256(_mm256_cmpeq_epi32(ti, slotsV), ti);
            const __m256i j = _mm256_srli_epi32(ti, 1);
            const __m256 odd = _mm256_castsi256_ps(_mm256_slli_epi32(ti, 31));
            __m256i pa = _mm256_sub_epi32(nowV, j);
            pa = _mm256_add_epi32(pa, _mm256_and_si256(_mm256_cmpgt_epi32(zeroI, pa), keptV));
            __m256i pb = _mm256_sub_epi32(pa, one);
            pb = _mm256_add_epi32(pb, _mm256_and_si256(_mm256_cmpgt_epi32(zeroI, pb), keptV));
            const __m256 validA = _mm256_castsi256_ps(_mm256_cmpgt_epi32(sinceV, j));
            const __m256 validB = _mm256_castsi256_ps(_mm256_cmpgt_epi32(sinceV, _mm256_add_epi32(j, one)));
            const __m256 a = _mm256_mask_i32gather_ps(_mm256_setzero_ps(), ring, _mm256_add_epi32(base, pa), validA, 4);
            const __m256 b = _mm256_mask_i32gather_ps(_mm256_setzero_ps(), ring, _mm256_add_epi32(base, pb), validB, 4);
            const __m256 mid = (a + b) * _mm256_set1_ps(0.5f);
            const __m256 r1 = _mm256_blendv_ps(a, mid, odd);
            __m256 r0 = _mm256_blendv_ps(mid, b, odd);
            r0 = _mm256_blendv_ps(r0, input, wholeLessOne);
            alignas(32) float out[8];
            _mm256_store_ps(out, Lanes<Build, 8>::mulAdd(-fraction, r1 - r0, r1));
            const int n = s.lateCount - i < 8 ? s.lateCount - i : 8;
            for (int k = 0; k < n; ++k)
                s.lineOut[m + 1][s.lateLines[i + k]] = out[k];
        }
    } else {
        // AVX: positions as exact floats, each input loaded on its own.
        const __m256 keptF = _mm256_set1_ps(float(v.kept));
        const __m256 slotsF = _mm256_set1_ps(float(v.slots));
        const __m256 oneF = _mm256_set1_ps(1.0f);
        const __m256 zero = _mm256_setzero_ps();
        const __m256 nowF = _mm256_set1_ps(float(now));
        const __m256 sinceF = _mm256_set1_ps(float(since));
        float* const ring = v.data;
        for (int i = 0; i < s.lateCount; ++i) {
            const int lane = s.lateLines[i];
            ring[size_t(lane) * size_t(v.stride) + size_t(now)] = s.lineIn[m][lane];
        }
        for (int i = 0; i < s.lateCount; i += 8) {
            const int32_t* const lane = s.lateLines + i;
            auto each = [&](const float* row) {
                return _mm256_setr_ps(row[lane[0]], row[lane[1]], row[lane[2]], row[lane[3]], row[lane[4]],
                                      row[lane[5]], row[lane[6]], row[lane[7]]);
            };
            const __m256 input = each(s.lineIn[m]);
            const __m256 hs = each(s.halfSamples[m]);
            const __m256 inside = _mm256_cmp_ps(hs, zero, _CMP_GE_OQ);
            const __m256 over = _mm256_cmp_ps(hs, slotsF, _CMP_GT_OQ);
            const __m256 truncated = _mm256_cvtepi32_ps(_mm256_cvttps_epi32(hs));
            __m256 ti = _mm256_and_ps(_mm256_blendv_ps(truncated, slotsF, over), inside);
            const __m256 fraction = _mm256_and_ps(hs - truncated, _mm256_andnot_ps(over, inside));
            const __m256 wholeLessOne = _mm256_cmp_ps(ti, slotsF - oneF, _CMP_EQ_OQ);
            ti = _mm256_andnot_ps(_mm256_cmp_ps(ti, slotsF, _CMP_EQ_OQ), ti);
            const __m256 j = _mm256_round_ps(ti * _mm256_set1_ps(0.5f), _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
            const __m256 odd = _mm256_cmp_ps(ti - (j + j), zero, _CMP_NEQ_OQ);
            __m256 pa = nowF - j;
            pa = pa + _mm256_and_ps(_mm256_cmp_ps(pa, zero, _CMP_LT_OQ), keptF);
            __m256 pb = pa - oneF;
            pb = pb + _mm256_and_ps(_mm256_cmp_ps(pb, zero, _CMP_LT_OQ), keptF);
            alignas(32) int32_t atA[8], atB[8];
            _mm256_store_si256(reinterpret_cast<__m256i*>(atA), _mm256_cvttps_epi32(pa));
            _mm256_store_si256(reinterpret_cast<__m256i*>(atB), _mm256_cvttps_epi32(pb));
            auto read = [&](const int32_t* at, int k) {
                return ring[size_t(lane[k]) * size_t(v.stride) + size_t(at[k])];
            };
            const __m256 a = _mm256_and_ps(_mm256_setr_ps(read(atA, 0), read(atA, 1), read(atA, 2), read(atA, 3),
                                                          read(atA, 4), read(atA, 5), read(atA, 6), read(atA, 7)),
                                           _mm256_cmp_ps(j, sinceF, _CMP_LT_OQ));
            const __m256 b = _mm256_and_ps(_mm256_setr_ps(read(atB, 0), read(atB, 1), read(atB, 2), read(atB, 3),
                                                          read(atB, 4), read(atB, 5), read(atB, 6), read(atB, 7)),
                                           _mm256_cmp_ps(j + oneF, sinceF, _CMP_LT_OQ));
            const __m256 mid = (a + b) * _mm256_set1_ps(0.5f);
            const __m256 r1 = _mm256_blendv_ps(a, mid, odd);
            __m256 r0 = _mm256_blendv_ps(mid, b, odd);
            r0 = _mm256_blendv_ps(r0, input, wholeLessOne);
            alignas(32) float out[8];
            _mm256_store_ps(out, Lanes<Build, 8>::mulAdd(-fraction, r1 - r0, r1));
            const int n = s.lateCount - i < 8 ? s.lateCount - i : 8;
            for (int k = 0; k < n; ++k)
                s.lineOut[m + 1][lane[k]] = out[k];
        }
    }
}

} // namespace

void DSPCORE::processChunk(int length, const float* in0, const float* in1, float* out0, float* out1)
{
    State& s = state;
    const float coefficient = smoothing.coefficient;
    constexpr int wide = wideLanes<Build>;
    readAhead(length);

    for (int m = 0; m < length; ++m) {
        // Both inputs are read before either output is written: in place is allowed.
        const float x0 = in0[m];
        const float x1 = in1[m];
        const float cross = smooth(crossValue, crossTarget, coefficient);

        // The outermost lattice of each tree, left first: the right tree's input needs
        // the left tree's output of this sample.
        // The next level's inputs go to it in a register: eight scalar stores do not
        // forward to one vector load.
        float channelOut[2];
        float in3[8];
        for (int ch = 0; ch < 2; ++ch) {
            const float input = ch == 0 ? mulAdd<Build>(cross, lastOut[1], x0) : mulAdd<Build>(cross, channelOut[0], x1);
            float k[4], x[4];
            float prev = input;
            for (int i = 0; i < 4; ++i) {
                k[i] = smooth(s.k4.value[i * 2 + ch], s.k4.target[i * 2 + ch], coefficient);
                x[i] = mulAdd<Build>(-k[i], s.y4[i * 2 + ch], prev);
                prev = x[i];
            }
            in3[3 * 2 + ch] = x[3];
            for (int i = 3; i >= 1; --i)
                in3[(i - 1) * 2 + ch] = mulAdd<Build>(k[i], x[i], s.y4[i * 2 + ch]);
            channelOut[ch] = mulAdd<Build>(k[0], x[0], s.y4[ch]);
        }
        const __m256 in3v = _mm256_setr_ps(in3[0], in3[1], in3[2], in3[3], in3[4], in3[5], in3[6], in3[7]);
        stepLevel<8, 8>(s.k3, s.y3, nullptr, s.in2, s.y4, coefficient, &in3v);
        stepLevel<32, wide>(s.k2, s.y2, s.in2, s.in1, s.y3, coefficient);
        stepLevel<128, wide>(s.k1, s.y1, s.in1, s.inA, s.y2, coefficient);

        // The all-pass sections: what the line gave last sample enters the sums now.
        {
            using L = Lanes<Build, wide>;
            using F = typename L::F;
            const F c = L::set(coefficient);
            const float* lastRead = s.lineOut[m];
            for (int j = 0; j < lines; j += wide) {
                F feed = L::load(s.innerFeed.value + j);
                feed = L::mulAdd(L::load(s.innerFeed.target + j) - feed, c, feed);
                L::store(s.innerFeed.value + j, feed);
                const F d = L::load(lastRead + j);
                const F v = L::mulAdd(-feed, d, L::load(s.inA + j));
                L::store(s.lineIn[m] + j, v);
                L::store(s.y1 + j, L::mulAdd(feed, v, d));
            }
        }
        // Lines read within the chunk: written now, read at once.
        if (s.lateCount > 0) {
            readLateLanes<wideLanes<Build>>(s, RingView{ring + lineOffset, ringStride, slots, kept, writePos, written}, m);
        }

        const float l = channelOut[0];
        const float r = channelOut[1];
        const float sp = smooth(spreadValue, spreadTarget, coefficient);
        const float mid = l + r;
        const float side = l - r;
        lastOut[0] = mulAdd<Build>(-(mid - side), sp, mid);
        lastOut[1] = mulAdd<Build>(-(mid + side), sp, mid);

        // The dry product is rounded on its own; the wet product fuses with the sum.
        const float d = smooth(dryValue, dryTarget, coefficient);
        const float w = smooth(wetValue, wetTarget, coefficient);
        out0[m] = mulAdd<Build>(w, lastOut[0], d * x0);
        out1[m] = mulAdd<Build>(w, lastOut[1], d * x1);
    }

    writeChunk(length);
    __builtin_memcpy(s.lineOut[0], s.lineOut[length], sizeof s.lineOut[0]);
    writePos += length;
    if (writePos >= kept)
        writePos -= kept;
    written = written + length < kept ? written + length : kept;
}

void DSPCORE::process(size_t length, const float* in0, const float* in1, float* out0, float* out1)
{
    if (!ready) {
        for (size_t n = 0; n < length; ++n) {
            out0[n] = 0.0f;
            out1[n] = 0.0f;
        }
        return;
    }
    // A chunk ends at the ring's end at the latest: no position wraps within one.
    for (size_t start = 0; start < length;) {
        size_t n = length - start < size_t(chunk) ? length - start : size_t(chunk);
        if (n > size_t(kept - writePos))
            n = size_t(kept - writePos);
        processChunk(int(n), in0 + start, in1 + start, out0 + start, out1 + start);
        start += n;
    }
}
