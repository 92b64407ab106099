// Road geometry at staking speed.
//
// Spiral station and offset: CSpiral::DistanceOffsetOf runs on every staking
// observation near a spiral. It is timed at 10,000 positions beside a 100 m
// spiral (radius 300), each paired with one evaluation of the point on the
// spiral at the same position's distance (CSpiral::PointAt) in the same run;
// "vs_one_point" is the ratio of the two, "ms_per_call" the time of one
// search. The goal: under 0.1 ms a call.
//
// Curve solving: CCurve::Solve in each of its fifteen modes, on a curve whose
// given parts come from one circle (R 250, delta 40 degrees).
#include "foundation/cogo_point.h"
#include "roads/CSpiral.h"
#include "roads/CoordGeomElements.h"
#include "roads/CoordGeomPoints.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <random>
#include <vector>

namespace {

struct Position {
    double distance, easting, northing;
};

struct SpiralCase {
    SpiralCase()
    {
        spiral.CreatePoints();
        spiral.GetStart()->SetEasting(1000.0);
        spiral.GetStart()->SetNorthing(5000.0);
        spiral.SetLength(100.0);
        spiral.SetRadiusEnd(300.0);
        spiral.SetDirStart(30.0);
        if (spiral.Solve() != 1)
            std::abort();
        std::mt19937 random(62);
        std::uniform_real_distribution<double> along(0.0, 100.0);
        std::uniform_real_distribution<double> across(-10.0, 10.0);
        for (int i = 0; i < 10000; ++i) {
            cogo_point_rec point;
            cogo_point_init(&point);
            const double distance = along(random);
            if (spiral.PointAt(&point, distance, across(random)) != 1)
                std::abort();
            positions.push_back({ distance, point.east, point.north });
        }
    }
    CSpiral spiral;
    std::vector<Position> positions;
};

SpiralCase& TheSpiral()
{
    static SpiralCase spiral;
    return spiral;
}

void BM_SpiralDistanceOffsetOf(benchmark::State& state)
{
    SpiralCase& c = TheSpiral();
    double searchSeconds = 0.0;
    double pointSeconds = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        auto start = std::chrono::steady_clock::now();
        for (const Position& p : c.positions) {
            cogo_point_rec point;
            cogo_point_init(&point);
            benchmark::DoNotOptimize(c.spiral.PointAt(&point, p.distance, 0.0));
            benchmark::DoNotOptimize(point);
        }
        pointSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.ResumeTiming();
        start = std::chrono::steady_clock::now();
        for (const Position& p : c.positions) {
            double distance = 0.0, offset = 0.0;
            if (c.spiral.DistanceOffsetOf(&distance, &offset, p.easting, p.northing) != 1)
                state.SkipWithError("a position beside the spiral was not located");
            benchmark::DoNotOptimize(distance);
            benchmark::DoNotOptimize(offset);
        }
        searchSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    const double calls = static_cast<double>(state.iterations()) * c.positions.size();
    state.counters["ms_per_call"] = searchSeconds / calls * 1e3;
    state.counters["vs_one_point"] = searchSeconds / pointSeconds;
}
BENCHMARK(BM_SpiralDistanceOffsetOf)->Unit(benchmark::kMillisecond)->Iterations(5);

// The given parts of one circle for a mode word.
void PrepareCurve(CCurve& curve, int mode)
{
    constexpr double kRad = M_PI / 180.0;
    const double radius = 250.0, delta = 40.0, dirStart = 30.0;
    curve.CreatePoints();
    curve.GetStart()->SetEasting(1000.0);
    curve.GetStart()->SetNorthing(5000.0);
    const double toCenter = (dirStart + 90.0) * kRad;
    const double centerEast = 1000.0 + radius * std::sin(toCenter);
    const double centerNorth = 5000.0 + radius * std::cos(toCenter);
    const double toEnd = (dirStart - 90.0 + delta) * kRad;
    curve.GetCenter()->SetEasting(centerEast);
    curve.GetCenter()->SetNorthing(centerNorth);
    curve.GetEnd()->SetEasting(centerEast + radius * std::sin(toEnd));
    curve.GetEnd()->SetNorthing(centerNorth + radius * std::cos(toEnd));
    curve.SetRadius(radius);
    curve.SetDelta(delta);
    curve.SetLength(radius * delta * kRad);
    curve.SetChord(2.0 * radius * std::sin(delta / 2.0 * kRad));
    curve.SetDegreeOfCurveArc(100.0 / radius / kRad);
    curve.SetDegreeOfCurveChord(2.0 * std::asin(50.0 / radius) / kRad);
    curve.SetDirStart(dirStart);
    curve.SetSolveMode(mode);
}

void BM_CurveSolve(benchmark::State& state)
{
    CCurve curve;
    PrepareCurve(curve, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        if (curve.Solve() != 1)
            state.SkipWithError("the curve did not solve");
        benchmark::DoNotOptimize(curve.GetTangent());
    }
}
BENCHMARK(BM_CurveSolve)
    ->Arg(15)
    ->Arg(2091)
    ->Arg(2105)
    ->Arg(2123)
    ->Arg(2137)
    ->Arg(2345)
    ->Arg(2377)
    ->Arg(2601)
    ->Arg(2633)
    ->Arg(3083)
    ->Arg(3097)
    ->Arg(3113)
    ->Arg(3145)
    ->Arg(3337)
    ->Arg(3593);

} // namespace
