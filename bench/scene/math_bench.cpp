// Costs of the math the frame path leans on: matrix products and view matrices are built several
// times per object and frame.
#include "scene/math.h"

#include <benchmark/benchmark.h>

namespace {

void BM_MatrixProduct(benchmark::State& state) {
    Float4x4 a = RotY(0.3f) * Translation({1.0f, 2.0f, 3.0f, 1.0f});
    const Float4x4 b = Scale({2.0f, 2.0f, 2.0f, 0.0f}) * RotY(-0.1f);
    for (auto _ : state) {
        // Makes the compiler treat a as changed on each pass, so it can't compute the product once
        // and reuse it.
        benchmark::DoNotOptimize(a);
        Float4x4 product = Multiply(a, b);
        // Without this use the product could be dropped as dead code.
        benchmark::DoNotOptimize(product);
    }
}
BENCHMARK(BM_MatrixProduct);

void BM_LookToLH(benchmark::State& state) {
    Float4 eye{0.0f, 0.0f, -3.0f, 1.0f};
    // Length is about 103, so the view is built from a direction that isn't normalised.
    Float4 direction{-2.0f, -4.0f, 103.0f, 0.0f};
    const Float4 up{0.0f, 1.0f, 0.0f, 0.0f};
    for (auto _ : state) {
        benchmark::DoNotOptimize(eye);
        benchmark::DoNotOptimize(direction);
        Float4x4 view = LookToLH(eye, direction, up);
        benchmark::DoNotOptimize(view);
    }
}
BENCHMARK(BM_LookToLH);

void BM_QuaternionFromEulerAndRotate(benchmark::State& state) {
    Float4 angles{0.1f, 0.2f, 0.3f, 0.0f};
    for (auto _ : state) {
        // Only the angles are hidden from the optimiser; q feeds RotateVector directly, so the
        // figure covers both calls together.
        benchmark::DoNotOptimize(angles);
        const Float4 q = QuaternionFromEuler(angles);
        Float4 forward = RotateVector({0.0f, 0.0f, 1.0f, 0.0f}, q);
        benchmark::DoNotOptimize(forward);
    }
}
BENCHMARK(BM_QuaternionFromEulerAndRotate);

} // namespace


