#pragma once
// A small seeded generator whose every output is fixed by the seed alone (the
// standard distributions may differ between libraries, so none are used).
#include <QtGlobal>

class SampleRandom {
public:
    explicit SampleRandom(quint64 seed) : m_state(seed) {}

    quint64 next()
    {
        // splitmix64
        quint64 z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

    // Uniform in [0, 1).
    double unit() { return double(next() >> 11) * (1.0 / 9007199254740992.0); }
    double between(double low, double high) { return low + (high - low) * unit(); }
    int below(int n) { return int(next() % quint64(n)); }

private:
    quint64 m_state;
};

// A repeatable value in [0, 1) for an integer lattice point: the pattern noise.
inline double latticeNoise(quint64 seed, qint64 i, qint64 j)
{
    SampleRandom r(seed ^ (quint64(i) * 0x8CB92BA72F3D8DD7ull) ^ (quint64(j) * 0xD6E8FEB86659FD93ull));
    return r.unit();
}
