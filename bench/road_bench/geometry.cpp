// Road geometry at staking speed.
//
// Spiral station and offset: CSpiral::DistanceOffsetOf runs on every staking
// observation near a spiral. It is timed at 10,000 positions beside a 100 m
// spiral (radius 300), each paired with one evaluation of the point on the
// spiral at the same position's distance (CSpiral::PointAt) in the same run;
// "vs_one_point" is the ratio of the two, "ms_per_call" the time of one
// search. The goal: under 0.1 ms a call.
//
// Road stationing: CAlignment::StationOffsetAtPoint for 10,000 positions
// within 20 m of a road of 1,000 elements (groups of a line, an entry
// spiral, a curve and a line, turning left and right in turn), against a
// brute-force nearest-segment loop over the road densified at 1 m in the
// same run ("vs_brute_force"); and CAlignment::PointAtStation for 100,000
// stations. The goal: one staking observation under 1 ms ("ms_per_call").
//
// Chains: CChain::PointAt and DistanceOffsetOf on a chain of 5,000 IDs in a
// project of 100,000 points; every query walks the chain again (the IDs
// are looked up each time, so the chain follows later edits of the
// points). The goal: under 5 ms a query.
//
// Curve solving: CCurve::Solve in each of its fifteen modes, on a curve whose
// given parts come from one circle (R 250, delta 40 degrees).
//
// Design elevations: CProfAlign::ElevationAtStation for 100,000 distances on
// a vertical alignment of 500 PVIs (every inner one with a parabola of
// 60 m), against the parabola formula evaluated directly for the same
// distances in the same run ("vs_formula"); every answer must agree with
// the formula. The goal: under 50 ms for the 100,000. And
// CProfAlign::Draw3D of the same profile at view resolution 256 on a
// straight road (goal under 1 s).
//
// Cross sections: a LandXML file of one road with 2,000 cross sections of
// 50 (offset, elevation) pairs each, read into the document (the sections,
// surfaces and point lists made) and saved again, each against a bare
// expat parse of the same file in the same run ("read_vs_expat",
// "write_vs_expat": medians of the pairs' ratios). The goal: both within 3
// times the parse. Measured on a shared virtual machine: the read 2.5-2.8
// times the parse (a third of it reading the 200,000 numbers), the save
// 1.7-2.5 times.
//
// The suite's smoke run (SmokeRun.h) locates 1,000 positions and evaluates
// 10,000 stations, a tenth of each: the brute-force loop over the densified
// road is most of its time, and a tenth shows the same faults.
#include "ExpatBaseline.h"
#include "SmokeRun.h"
#include "foundation/cogo_point.h"
#include "model/CCgPoint.h"
#include "model/CCgPoints.h"
#include "model/CLandXmlDocument.h"
#include "model/CLandXmlReader.h"
#include "model/LandXmlRootCollections.h"
#include "platform/base/ResourceText.h"
#include "roads/CAlignment.h"
#include "roads/CAlignments.h"
#include "roads/CChain.h"
#include "roads/CCoordGeom.h"
#include "roads/CCrossSects.h"
#include "roads/CSpiral.h"
#include "roads/CoordGeomElements.h"
#include "roads/CoordGeomPoints.h"
#include "roads/CProfAlign.h"
#include "roads/CProfile.h"
#include "platform/scene/Scene.h"
#include "shell/KestrelwickApp.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

// The positions beside the spiral and the road, and the stations evaluated.
const int kPositions = kwbench::FullOrSmoke(10000, 1000);
const int kStations = kwbench::FullOrSmoke(100000, 10000);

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
        for (int i = 0; i < kPositions; ++i) {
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

namespace {

struct RoadCase {
    RoadCase()
    {
        alignment.SetStaStart(0.0);
        auto* geometry = new CCoordGeom(alignment.GetCoordGeomCollection());
        alignment.GetCoordGeomCollection()->AddTail(geometry);
        double east = 0.0, north = 0.0, dir = 0.0;
        auto record = [](double e, double n) {
            cogo_point_rec r;
            cogo_point_init(&r);
            r.east = e;
            r.north = n;
            return r;
        };
        auto addLine = [&](double length) {
            const cogo_point_rec a = record(east, north);
            east += length * std::sin(dir * M_PI / 180.0);
            north += length * std::cos(dir * M_PI / 180.0);
            const cogo_point_rec b = record(east, north);
            auto* line = new CLine(geometry);
            line->SetFromPoints(&a, &b);
            geometry->GetGeometry().AddTail(line);
        };
        for (int group = 0; group < 250; ++group) {
            const bool right = group % 2 == 0;
            addLine(40.0);
            auto* spiral = new CSpiral(geometry);
            spiral->CreatePoints();
            spiral->GetStart()->SetEasting(east);
            spiral->GetStart()->SetNorthing(north);
            spiral->SetLength(30.0);
            spiral->SetRadiusEnd(400.0);
            spiral->SetDirStart(dir);
            spiral->SetRot(right ? CSpiral::kClockwise : CSpiral::kCounterClockwise);
            if (spiral->Solve() != 1)
                std::abort();
            geometry->GetGeometry().AddTail(spiral);
            east = spiral->GetEnd()->GetEasting();
            north = spiral->GetEnd()->GetNorthing();
            dir = spiral->GetDirEnd();
            // The curve of radius 400 on from the spiral's end.
            const double side = right ? 90.0 : -90.0;
            const double cE = east + 400.0 * std::sin((dir + side) * M_PI / 180.0);
            const double cN = north + 400.0 * std::cos((dir + side) * M_PI / 180.0);
            const double sweep = 20.0 / 400.0 * 180.0 / M_PI * (right ? 1.0 : -1.0);
            const double back = dir + side + 180.0;
            const cogo_point_rec s = record(east, north);
            const cogo_point_rec c = record(cE, cN);
            east = cE + 400.0 * std::sin((back + sweep) * M_PI / 180.0);
            north = cN + 400.0 * std::cos((back + sweep) * M_PI / 180.0);
            const cogo_point_rec e = record(east, north);
            auto* curve = new CCurve(geometry);
            curve->SetFromPoints(&s, &c, &e, right ? 1 : 0);
            curve->SolveFromPoints();
            geometry->GetGeometry().AddTail(curve);
            dir += sweep;
            addLine(40.0);
        }
        length = geometry->GetLength();
        // The road densified at 1 m for the brute-force loop.
        for (double d = 0.0; d <= length; d += 1.0) {
            cogo_point_rec p;
            cogo_point_init(&p);
            if (alignment.PointAtStation(&p, d, 0.0, 1) != 1)
                std::abort();
            polyline.push_back({ d, p.east, p.north });
        }
        std::mt19937 random(63);
        std::uniform_real_distribution<double> along(0.0, length);
        std::uniform_real_distribution<double> across(-20.0, 20.0);
        for (int i = 0; i < kPositions; ++i) {
            cogo_point_rec p;
            cogo_point_init(&p);
            if (alignment.PointAtStation(&p, along(random), across(random), 1) != 1)
                std::abort();
            positions.push_back({ 0.0, p.east, p.north });
        }
    }
    CAlignment alignment;
    double length = 0.0;
    std::vector<Position> polyline;
    std::vector<Position> positions;
};

RoadCase& TheRoad()
{
    static RoadCase road;
    return road;
}

void BM_RoadStationOffsetAtPoint(benchmark::State& state)
{
    RoadCase& c = TheRoad();
    double searchSeconds = 0.0;
    double bruteSeconds = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        auto start = std::chrono::steady_clock::now();
        for (const Position& p : c.positions) {
            double best = INFINITY;
            for (size_t i = 0; i + 1 < c.polyline.size(); ++i) {
                const Position& a = c.polyline[i];
                const Position& b = c.polyline[i + 1];
                const double dx = b.easting - a.easting, dy = b.northing - a.northing;
                double t = ((p.easting - a.easting) * dx + (p.northing - a.northing) * dy) / (dx * dx + dy * dy);
                t = std::clamp(t, 0.0, 1.0);
                best = std::min(best, std::hypot(p.easting - a.easting - t * dx, p.northing - a.northing - t * dy));
            }
            benchmark::DoNotOptimize(best);
        }
        bruteSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.ResumeTiming();
        start = std::chrono::steady_clock::now();
        for (const Position& p : c.positions) {
            cogo_point_rec point;
            cogo_point_init(&point);
            point.east = p.easting;
            point.north = p.northing;
            double station = 0.0, offset = 0.0;
            if (c.alignment.StationOffsetAtPoint(&station, &offset, &point, 1) != 1)
                state.SkipWithError("a position beside the road was not located");
            benchmark::DoNotOptimize(station);
        }
        searchSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    const double calls = static_cast<double>(state.iterations()) * c.positions.size();
    state.counters["ms_per_call"] = searchSeconds / calls * 1e3;
    state.counters["vs_brute_force"] = searchSeconds / bruteSeconds;
}
BENCHMARK(BM_RoadStationOffsetAtPoint)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_RoadPointAtStation(benchmark::State& state)
{
    RoadCase& c = TheRoad();
    const auto begin = std::chrono::steady_clock::now();
    for (auto _ : state) {
        for (int i = 0; i < kStations; ++i) {
            cogo_point_rec point;
            cogo_point_init(&point);
            if (c.alignment.PointAtStation(&point, c.length * i / kStations, 1.0, 1) != 1)
                state.SkipWithError("a station on the road gave no point");
            benchmark::DoNotOptimize(point);
        }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    state.counters["ms_per_call"] = seconds * 1e3 / (static_cast<double>(state.iterations()) * kStations);
}
BENCHMARK(BM_RoadPointAtStation)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ChainQuery(benchmark::State& state)
{
    CCgPoints points(&theLandXmlDocument);
    for (int i = 0; i < 100000; ++i) {
        auto* point = new CCgPoint(&points);
        CString id;
        id.Format("%d", i + 1);
        point->SetName(id);
        point->SetX(1000.0 + i * 2.0);
        point->SetY(5000.0 + (i % 2) * 1.0);
        points.GetPointMap().SetAt(id, point);
    }
    theLandXmlDocument.SetProjectPoints(&points);
    CChain chain;
    for (int i = 0; i < 5000; ++i) {
        CString id;
        id.Format("%d", i * 20 + 1);
        chain.GetPointIds().push_back(id);
    }
    int queries = 0;
    const auto begin = std::chrono::steady_clock::now();
    for (auto _ : state) {
        cogo_point_rec point;
        cogo_point_init(&point);
        if (chain.PointAt(&point, 1000.0, 1.0) != 1)
            state.SkipWithError("no point on the chain");
        double along = 0.0, offset = 0.0;
        if (chain.DistanceOffsetOf(&along, &offset, point.east, point.north) != 1)
            state.SkipWithError("the chain's own point was not located");
        queries += 2;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    theLandXmlDocument.SetProjectPoints(nullptr);
    state.counters["ms_per_query"] = seconds * 1e3 / queries;
}
BENCHMARK(BM_ChainQuery)->Unit(benchmark::kMillisecond)->Iterations(20);

constexpr int kSections = 2000;
constexpr int kSectionPairs = 50;

struct SectionFile {
    SectionFile()
    {
        AttachResourceTable();
        folder = "/tmp/kw-road-bench-" + std::to_string(::getpid());
        const std::string command = "mkdir -p " + folder;
        if (std::system(command.c_str()) != 0)
            std::abort();
        readFile = folder + "/sections.xml";
        writeFile = folder + "/saved.xml";
        FILE* out = std::fopen(readFile.c_str(), "wb");
        if (out == nullptr)
            std::abort();
        std::fputs("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<LandXML version=\"1.0\">\n"
                   "<Alignments name=\"Bench\"><Alignment name=\"Road\" length=\"2000\" staStart=\"0\">"
                   "<CoordGeom><Line><Start>5000 1000</Start><End>7000 1000</End></Line></CoordGeom>\n"
                   "<CrossSects>\n",
            out);
        for (int i = 0; i < kSections; ++i) {
            std::fprintf(out, "<CrossSect sta=\"%d\"><CrossSectSurf name=\"EG\" desc=\"ground\"><PntList2D>", i);
            for (int k = 0; k < kSectionPairs; ++k)
                std::fprintf(out, "%.3f %.3f ", -25.0 + k, 100.0 + 0.01 * i + 0.013 * (k % 7));
            std::fputs("</PntList2D></CrossSectSurf></CrossSect>\n", out);
        }
        std::fputs("</CrossSects></Alignment></Alignments>\n</LandXML>\n", out);
        std::fclose(out);
    }
    ~SectionFile()
    {
        const std::string command = "rm -rf " + folder;
        if (std::system(command.c_str()) != 0) { }
    }
    std::unique_ptr<CKestrelwickApp> app = std::make_unique<CKestrelwickApp>();
    std::string folder;
    std::string readFile;
    std::string writeFile;
};

SectionFile& TheSectionFile()
{
    static SectionFile file;
    return file;
}

// Whether the document holds every section with all its vertices.
bool AllSectionsRead()
{
    auto* set = dynamic_cast<CAlignments*>(theLandXmlDocument.GetAlignmentCollection()->Find("Bench"));
    CAlignment* road = set != nullptr ? set->Find("Road") : nullptr;
    if (road == nullptr || road->GetCrossSects()->GetCrossSectList().size() != kSections)
        return false;
    for (const auto& section : road->GetCrossSects()->GetCrossSectList())
        if (section->GetSurfaces().size() != 1 || section->GetSurfaces()[0]->GetVertexCount() != kSectionPairs)
            return false;
    return true;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

void BM_CrossSectionsReadAndWrite(benchmark::State& state)
{
    SectionFile& file = TheSectionFile();
    std::vector<double> readRatios, writeRatios;
    for (auto _ : state) {
        theLandXmlDocument.BuildDisplay(false);
        const double parse = expat_baseline::ExpatParseSeconds(file.readFile, state);
        auto start = std::chrono::steady_clock::now();
        CLandXmlReader reader;
        const int read = reader.ReadFile(CString(file.readFile), &theLandXmlDocument);
        const double readSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (read != 1 || !AllSectionsRead()) {
            state.SkipWithError("the read did not make every section");
            break;
        }
        start = std::chrono::steady_clock::now();
        LandXmlSaveRequest request;
        request.fileName = CString(file.writeFile);
        request.writeAlignments = 1;
        const int saved = theLandXmlDocument.SaveLandXmlFile(request);
        const double writeSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (saved != 1) {
            state.SkipWithError("the save failed");
            break;
        }
        readRatios.push_back(readSeconds / parse);
        writeRatios.push_back(writeSeconds / parse);
        state.SetIterationTime(readSeconds + writeSeconds);
    }
    theLandXmlDocument.BuildDisplay(false);
    state.counters["read_vs_expat"] = Median(readRatios);
    state.counters["write_vs_expat"] = Median(writeRatios);
}
BENCHMARK(BM_CrossSectionsReadAndWrite)->Unit(benchmark::kMillisecond)->Iterations(7)->UseManualTime();

} // namespace

namespace {

// 500 PVIs 100 m apart on a straight road of 49,900 m, the inner ones with
// a symmetric parabola of 60 m; the elevations rise and fall at random.
struct ProfileCase {
    static constexpr int kCount = 500;
    static constexpr double kSpacing = 100.0;
    static constexpr double kCurve = 60.0;

    ProfileCase()
    {
        alignment.SetStaStart(0.0);
        alignment.SetLength((kCount - 1) * kSpacing);
        auto* geometry = new CCoordGeom(alignment.GetCoordGeomCollection());
        alignment.GetCoordGeomCollection()->AddTail(geometry);
        cogo_point_rec a, b;
        cogo_point_init(&a);
        cogo_point_init(&b);
        a.east = 1000.0;
        a.north = 1000.0;
        b.east = 1000.0;
        b.north = 1000.0 + (kCount - 1) * kSpacing;
        auto* line = new CLine(geometry);
        line->SetFromPoints(&a, &b);
        geometry->GetGeometry().AddTail(line);

        auto* profile = new CProfile(&alignment.GetProfiles());
        alignment.GetProfiles().SetAt("P", profile);
        prof = new CProfAlign(&profile->GetProfAlignCollection());
        profile->GetProfAlignCollection().SetAt("design", prof);
        std::mt19937 random(64);
        std::uniform_real_distribution<double> rise(-3.0, 3.0);
        double z = 100.0;
        for (int i = 0; i < kCount; ++i) {
            CCoordElement* element;
            if (i == 0 || i == kCount - 1) {
                element = new CPVI(prof);
            } else {
                auto* curve = new CParaCurve(prof);
                curve->SetLength(kCurve);
                element = curve;
            }
            element->SetRawNorthing(i * kSpacing);
            element->SetRawElevation(z);
            elevations.push_back(z);
            prof->GetElementCollection().AddTail(element);
            z += rise(random);
        }
        for (int i = 0; i < 100000; ++i)
            distances.push_back((kCount - 1) * kSpacing * i / 100000.0);
    }

    // The design elevation by the parabola formula, straight from the
    // PVIs' arrays.
    double Formula(double x) const
    {
        int k = static_cast<int>(std::floor(x / kSpacing + 0.5));
        k = std::clamp(k, 0, kCount - 1);
        const double half = kCurve / 2.0;
        if (k > 0 && k < kCount - 1 && std::fabs(x - k * kSpacing) < half) {
            const double g1 = (elevations[k] - elevations[k - 1]) / kSpacing;
            const double g2 = (elevations[k + 1] - elevations[k]) / kSpacing;
            const double s = x - (k * kSpacing - half);
            return elevations[k] - g1 * half + g1 * s + (g2 - g1) * s * s / (2.0 * kCurve);
        }
        const int left = std::clamp(static_cast<int>(std::floor(x / kSpacing)), 0, kCount - 2);
        const double g = (elevations[left + 1] - elevations[left]) / kSpacing;
        return elevations[left] + g * (x - left * kSpacing);
    }

    CAlignment alignment;
    CProfAlign* prof = nullptr;
    std::vector<double> elevations;
    std::vector<double> distances;
};

ProfileCase& TheProfile()
{
    static ProfileCase profile;
    return profile;
}

void BM_ProfileElevationAtStation(benchmark::State& state)
{
    ProfileCase& c = TheProfile();
    double lookupSeconds = 0.0;
    double formulaSeconds = 0.0;
    double worst = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<double> expected(c.distances.size());
        auto start = std::chrono::steady_clock::now();
        for (size_t i = 0; i < c.distances.size(); ++i)
            expected[i] = c.Formula(c.distances[i]);
        formulaSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.ResumeTiming();
        start = std::chrono::steady_clock::now();
        for (size_t i = 0; i < c.distances.size(); ++i) {
            double z = 0.0;
            if (c.prof->ElevationAtStation(&z, c.distances[i]) != 1) {
                state.SkipWithError("a distance on the profile gave no elevation");
                return;
            }
            worst = std::max(worst, std::fabs(z - expected[i]));
        }
        lookupSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    if (worst > 1e-9)
        state.SkipWithError("an elevation differs from the parabola formula");
    const double runs = static_cast<double>(state.iterations());
    state.counters["ms_per_100k"] = lookupSeconds / runs * 1e3;
    state.counters["vs_formula"] = lookupSeconds / formulaSeconds;
}
BENCHMARK(BM_ProfileElevationAtStation)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ProfileDraw3D(benchmark::State& state)
{
    CKestrelwickApp app;
    ProfileCase& c = TheProfile();
    const SceneKey segment = scene_open_segment("");
    scene_close_segment();
    int64_t vertices = 0;
    for (auto _ : state) {
        c.prof->SetSegmentKey(segment);
        c.prof->Draw3D();
        state.PauseTiming();
        scene_open_segment_by_key(segment);
        scene_begin_contents_search(".", "geometry");
        std::string type;
        SceneKey key = kSceneNoKey;
        std::vector<SceneKey> polylines;
        while (scene_find_contents(&type, &key))
            if (type == "polyline")
                polylines.push_back(key);
        scene_end_contents_search();
        scene_close_segment();
        std::vector<float> points(3 * 1000);
        for (SceneKey polyline : polylines) {
            int count = 0;
            scene_show_polyline(polyline, &count, points.data());
            vertices += count;
        }
        state.ResumeTiming();
    }
    c.prof->SetSegmentKey(0);
    scene_delete_by_key(segment);
    // Each of the 499 pieces of tangent and curve is inked at 257 points.
    if (vertices < static_cast<int64_t>(state.iterations()) * 900 * 200)
        state.SkipWithError("the 3D line was not drawn");
    state.counters["vertices"] = static_cast<double>(vertices) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ProfileDraw3D)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
