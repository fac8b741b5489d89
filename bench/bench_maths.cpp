// The correctly rounded maths beside the C library's, on the inputs the simulation gives them: atan2 and
// hypot of integer coordinate differences, sin and cos of the angles atan2 returns (and those plus pi); and
// hypot of fractions, which takes the general path rather than the integers' exact one.
#include "maths/crmath.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

constexpr size_t kInputs = 4096;

struct Inputs {
    std::vector<double> y, x, angle, fy, fx;
    Inputs()
    {
        std::mt19937 random(5);
        std::uniform_int_distribution<int> delta(-1000, 1000);
        for (size_t i = 0; i < kInputs; ++i) {
            y.push_back(delta(random));
            x.push_back(delta(random));
            const double a = std::atan2(y.back(), x.back());
            angle.push_back(i % 2 ? a : a + 3.14159265359);
            fy.push_back(y.back() / 7.0);
            fx.push_back(x.back() / 3.0);
        }
    }
};

const Inputs& inputs()
{
    static const Inputs in;
    return in;
}

template <double (*F)(double, double)>
void pairs(benchmark::State& state)
{
    const Inputs& in = inputs();
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(F(in.y[i], in.x[i]));
        i = (i + 1) % kInputs;
    }
    state.SetItemsProcessed(state.iterations());
}

template <double (*F)(double, double)>
void fractionPairs(benchmark::State& state)
{
    const Inputs& in = inputs();
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(F(in.fy[i], in.fx[i]));
        i = (i + 1) % kInputs;
    }
    state.SetItemsProcessed(state.iterations());
}

template <double (*F)(double)>
void angles(benchmark::State& state)
{
    const Inputs& in = inputs();
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(F(in.angle[i]));
        i = (i + 1) % kInputs;
    }
    state.SetItemsProcessed(state.iterations());
}

double libcAtan2(double y, double x)
{
    return std::atan2(y, x);
}
double libcHypot(double x, double y)
{
    return std::hypot(x, y);
}
double libcSin(double x)
{
    return std::sin(x);
}
double libcCos(double x)
{
    return std::cos(x);
}

BENCHMARK(pairs<crmath::atan2>)->Name("Atan2/crmath");
BENCHMARK(pairs<libcAtan2>)->Name("Atan2/libc");
BENCHMARK(pairs<crmath::hypot>)->Name("Hypot/crmath");
BENCHMARK(pairs<libcHypot>)->Name("Hypot/libc");
BENCHMARK(fractionPairs<crmath::hypot>)->Name("HypotOfFractions/crmath");
BENCHMARK(fractionPairs<libcHypot>)->Name("HypotOfFractions/libc");
BENCHMARK(angles<crmath::sin>)->Name("Sin/crmath");
BENCHMARK(angles<libcSin>)->Name("Sin/libc");
BENCHMARK(angles<crmath::cos>)->Name("Cos/crmath");
BENCHMARK(angles<libcCos>)->Name("Cos/libc");

} // namespace
