// The local transformation engine: the transformation itself, the solver's
// horizontal and vertical fits, residuals, the scale factors and the
// nearest point.
#include "CoordSysFixture.h"

#include "coordsys/CLTParamDlg.h"
#include "foundation/cogo_job.h"
#include "foundation/cogo_values.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <thread>

namespace kw_clt_param_dlg_test {

// The cut at 13 decimals is off by about 7e-15, far below the 1e-9 degree tolerance of the test
// that uses it.
constexpr double kPi = 3.1415926535898;

// Runs the engine against the live job settings: a test adds pairs, calls SolveParameters, then
// reads the result through p. Residuals are read after a further call to RecomputeResiduals.
class LTEngine : public CoordSysFixture {
protected:
    void SetUp() override
    {
        // The base goes first, because app has to exist before the engine and the settings can be
        // taken from it.
        CoordSysFixture::SetUp();
        engine = app->GetLTParamDlg();
        engine->Reset();
        // An alias into the job settings, not a copy: what a test writes here is what Transform
        // uses, and the solver's answers appear here.
        p = &app->GetJobSettings()->localization;
    }

    // A control point and its measured (source) position.
    void Pair(const char* id, double controlE, double controlN, double controlZ, double sourceE, double sourceN,
        double sourceZ, int use = 4)
    {
        AddPoint(id, controlE, controlN, controlZ);
        // The source goes in north before east, while AddPoint and this helper take east first.
        // Swapping them would compile and mirror the data.
        engine->SetPairSource(id, sourceN, sourceE, sourceZ);
        // The tests use 2 for pairs of the vertical fit and 3 for the horizontal fit; 4 is also
        // the code a pair has when nobody set one.
        engine->SetPairUse(id, use);
    }

    // The index follows the order in which IDs were first given to the engine. Reset empties the
    // list, so a reference must not be kept across it.
    const LTControlPair& PairAt(size_t i) { return *engine->GetPairs()[i]; }

    CLTParamDlg* engine = nullptr;
    LTParameters* p = nullptr;
};

TEST_F(LTEngine, ARotationOf90TurnsNorthIntoEast)
{
    p->rotation = 90.0;
    double e = 0, n = 10, z = 5, oe = 0, on = 0, oz = 0;
    // Rotation counts clockwise from north: 10 north turned by 90 degrees becomes 10 east and 0
    // north.
    engine->Transform(&e, &n, &z, &oe, &on, &oz);
    EXPECT_NEAR(oe, 10.0, 1e-12);
    EXPECT_NEAR(on, 0.0, 1e-12);
    EXPECT_EQ(e, 0.0); // inputs untouched when outputs are given
    // In place, with an unset elevation that stays unset.
    p->translation_east = 100;
    p->vertical_constant = 3;
    z = cogo_no_value;
    // Null outputs mean the result replaces the inputs. These are still 0 east, 10 north from the
    // first call, so east becomes 100 + 10 = 110, and the constant of 3 must not be added to the
    // unset elevation.
    engine->Transform(&e, &n, &z, nullptr, nullptr, nullptr);
    EXPECT_NEAR(e, 110.0, 1e-12);
    EXPECT_EQ(z, cogo_no_value);
    EXPECT_EQ(engine->IsActive(), 1);
    engine->Reset();
    EXPECT_EQ(engine->IsActive(), 0);
}

TEST_F(LTEngine, NoPairsGiveTheIdentityAndKeepTheOrigin)
{
    p->origin_east = 12;
    p->origin_north = 34;
    p->rotation = 3;
    p->scale = 2;
    p->vertical_constant = 1;
    // The first argument set to 1 holds the scale at 1, the second set to 1 holds the vertical fit
    // to a constant without slopes. Both are free here.
    engine->SolveParameters(0, 0);
    EXPECT_EQ(p->origin_east, 12);
    EXPECT_EQ(p->origin_north, 34);
    EXPECT_EQ(p->rotation, 0);
    EXPECT_EQ(p->scale, 1);
    EXPECT_EQ(p->vertical_constant, 0);
    // A solve without pairs still counts as a change, unlike the failed solve of coincident
    // sources further down.
    EXPECT_EQ(engine->IsChanged(), 1);
}

TEST_F(LTEngine, OneHorizontalPairTranslatesOntoItsControl)
{
    // The heights differ by 2, so a vertical fit let in by mistake would show as a constant of 2.
    Pair("1", 1000, 2000, 50, 391390.7, 5817855.2, 48, 3);
    engine->SolveParameters(0, 0);
    engine->RecomputeResiduals();
    // One pair cannot determine a rotation or a scale. The origin takes the source and the
    // translation the control, so the source lands exactly on its control.
    EXPECT_EQ(p->origin_east, 391390.7);
    EXPECT_EQ(p->origin_north, 5817855.2);
    EXPECT_EQ(p->translation_east, 1000);
    EXPECT_EQ(p->translation_north, 2000);
    EXPECT_EQ(p->rotation, 0);
    EXPECT_EQ(p->scale, 1);
    EXPECT_EQ(p->vertical_constant, 0); // use 3: horizontal only
    EXPECT_EQ(PairAt(0).valid, 1);
    EXPECT_NEAR(PairAt(0).horizontal_residual, 0.0, 1e-9);
}

TEST_F(LTEngine, TwoPairsFitExactlyWithScaleAndEquallyWithout)
{
    Pair("1", 100, 100, 10, 0, 0, 10);
    Pair("2", 100, 200.5, 10, 0, 100, 10); // 100.5 apart on control, 100 measured
    engine->SolveParameters(0, 0);
    engine->RecomputeResiduals();
    EXPECT_NEAR(p->scale, 1.005, 1e-12);
    EXPECT_NEAR(PairAt(0).horizontal_residual, 0.0, 1e-9);
    EXPECT_NEAR(PairAt(1).horizontal_residual, 0.0, 1e-9);
    // With the scale held, the two lines can only be centred on each other: the control is 100.5
    // long, the source 100, and the excess of 0.5 leaves 0.25 at each end.
    engine->SolveParameters(1, 0);
    engine->RecomputeResiduals();
    EXPECT_EQ(p->scale, 1.0);
    EXPECT_NEAR(PairAt(0).horizontal_residual, 0.25, 1e-9);
    EXPECT_NEAR(PairAt(1).horizontal_residual, 0.25, 1e-9);
}

TEST_F(LTEngine, ANegativeRotationIsStoredAbove360)
{
    // Control directions turned -5 degrees (counter-clockwise) from the source.
    double t = 5.0 * kPi / 180.0;
    Pair("1", 0, 0, 0, 0, 0, 0, 3);
    Pair("2", -std::sin(t) * 100, std::cos(t) * 100, 0, 0, 100, 0, 3);
    Pair("3", std::cos(t) * 50, std::sin(t) * 50, 0, 50, 0, 0, 3);
    engine->SolveParameters(1, 0);
    // The solver's -5 is brought into the range from 0 up to but not including 360: -5 + 360 =
    // 355.
    EXPECT_NEAR(p->rotation, 355.0, 1e-9);
}

TEST_F(LTEngine, ARotationAHairBelowZeroIsStoredAsZeroNot360)
{
    // Control turned by 1e-16 rad counter-clockwise: -5.7e-15 degrees, which
    // plus 360 rounds to 360 itself.
    Pair("1", -50, -5e-15, 0, -50, 0, 0, 3);
    Pair("2", 50, 5e-15, 0, 50, 0, 0, 3);
    engine->SolveParameters(1, 0);
    EXPECT_GE(p->rotation, 0.0);
    EXPECT_LT(p->rotation, 1e-9);
    // Negative zero passes the >= 0 check above, so the sign is tested by itself.
    EXPECT_FALSE(std::signbit(p->rotation));
}

TEST_F(LTEngine, ASourceCoordinateThatIsNotANumberMakesItsPairInvalid)
{
    const double cases[] = { std::nan(""), INFINITY, -INFINITY };
    for (double bad : cases) {
        SCOPED_TRACE(bad);
        engine->Reset();
        Pair("1", 1000, 2000, 10, 0, 0, 0);
        Pair("2", 1100, 2000, 10, 100, 0, 0);
        Pair("3", 1000, 2100, 10, bad, 100, 0);
        engine->SolveParameters(0, 0);
        EXPECT_TRUE(engine->GetSolveMessage().IsEmpty()) << engine->GetSolveMessage().c_str();
        EXPECT_EQ(PairAt(2).valid, 0);
        // The mean control east of the two good pairs, (1000 + 1100) / 2. Had the third pair
        // counted, it would be pulled to 1033.33, or the sums would not be finite.
        EXPECT_NEAR(p->translation_east, 1050, 1e-9);
        EXPECT_NEAR(p->scale, 1.0, 1e-12);
        EXPECT_TRUE(std::isfinite(p->vertical_constant));
    }
}

TEST_F(LTEngine, VerticalPairsGiveAConstantOrAPlane)
{
    // One and two pairs: the mean difference.
    Pair("1", 0, 0, 11, 0, 0, 10, 2);
    engine->SolveParameters(0, 0);
    EXPECT_EQ(p->vertical_constant, 1.0);
    Pair("2", 0, 0, 14, 10, 0, 12, 2);
    engine->SolveParameters(0, 0);
    // The differences are 11 - 10 = 1 and 14 - 12 = 2, so their mean is 1.5.
    EXPECT_EQ(p->vertical_constant, 1.5);
    EXPECT_EQ(p->slope_east, 0.0);
    // Three not on a line: the plane v = 0.5 + 0.02·dE - 0.01·dN, with the
    // origin at 0 (no horizontal pairs).
    engine->Reset();
    // The plane is evaluated at the source position. The control east and north can stay 0 because
    // use 2 keeps them out of the fit.
    auto v = [](double e, double n) { return 0.5 + 0.02 * e - 0.01 * n; };
    Pair("P1", 0, 0, 100 + v(10, 20), 10, 20, 100, 2);
    Pair("P2", 0, 0, 100 + v(-30, 5), -30, 5, 100, 2);
    Pair("P3", 0, 0, 100 + v(7, -40), 7, -40, 100, 2);
    Pair("P4", 0, 0, 100 + v(50, 60), 50, 60, 100, 2);
    engine->SolveParameters(0, 0);
    EXPECT_NEAR(p->vertical_constant, 0.5, 1e-10);
    EXPECT_NEAR(p->slope_east, 0.02, 1e-12);
    EXPECT_NEAR(p->slope_north, -0.01, 1e-12);
    // With slopes switched off, the same four differences 0.5, -0.15, 1.04 and 0.9 give just their
    // mean, 0.5725.
    engine->SolveParameters(0, 1);
    EXPECT_NEAR(p->vertical_constant, (v(10, 20) + v(-30, 5) + v(7, -40) + v(50, 60)) / 4, 1e-10);
    EXPECT_EQ(p->slope_east, 0.0);
}

TEST_F(LTEngine, VerticalPairsOnOneLineGiveTheConstantOnly)
{
    // On a line that misses the origin: the plane is undetermined.
    Pair("1", 0, 0, 101, 10, 5, 100, 2);
    Pair("2", 0, 0, 102, 20, 5, 100, 2);
    Pair("3", 0, 0, 106, 30, 5, 100, 2);
    engine->SolveParameters(0, 0);
    // All sources have north 5, so a north slope s could be offset by taking 5s from the constant,
    // and no single plane fits best. The solver falls back to the mean of 1, 2 and 6.
    EXPECT_NEAR(p->vertical_constant, 3.0, 1e-12);
    EXPECT_EQ(p->slope_east, 0.0);
    EXPECT_EQ(p->slope_north, 0.0);
    EXPECT_TRUE(std::isfinite(p->vertical_constant));
}

TEST_F(LTEngine, PairsWithoutAPointOrASourceValueTakeNoPart)
{
    Pair("1", 100, 100, 0, 0, 0, 0, 3);
    engine->SetPairSource("9", 0, 50, 0); // no point 9
    engine->SetPairUse("1", 3);
    AddPoint("8", 0, 0, 0);
    // Setting a use code also creates a pair. The list is now 1, 9, 8, which is why pair 8 is read
    // at index 2 below.
    engine->SetPairUse("8", 3); // no source yet
    engine->SolveParameters(0, 0);
    EXPECT_EQ(p->translation_east, 100);
    engine->RecomputeResiduals();
    EXPECT_EQ(PairAt(1).valid, 0);
    EXPECT_EQ(PairAt(2).valid, 0);
    EXPECT_EQ(PairAt(2).horizontal_residual, 0.0);
    // A new source for an ID in the list keeps its use code.
    engine->SetPairSource("8", 1, 2, 3);
    EXPECT_EQ(PairAt(2).use, 3);
    EXPECT_EQ(PairAt(2).source_east, 2);
    EXPECT_EQ(engine->GetPairs().size(), 3u);
    EXPECT_EQ(PairAt(1).use, 4);
}

TEST_F(LTEngine, CoincidentSourcesKeepThePreviousParametersAndSayWhy)
{
    p->rotation = 12;
    p->scale = 1.1;
    Pair("1", 0, 0, 0, 5, 5, 0, 3);
    Pair("2", 10, 10, 0, 5, 5, 0, 3);
    // Cleared after the pairs are entered, so that a set flag afterwards can come only from the
    // solve.
    engine->SetChanged(0);
    engine->SolveParameters(0, 0);
    EXPECT_EQ(p->rotation, 12);
    EXPECT_EQ(p->scale, 1.1);
    EXPECT_EQ(engine->IsChanged(), 0);
    EXPECT_NE(engine->GetSolveMessage().Find("coincide"), -1);
    // A source 10 north of the other two gives the fit a direction and a length; the earlier
    // message must then be gone.
    Pair("3", 0, 10, 0, 5, 15, 0, 3);
    engine->SolveParameters(0, 0);
    EXPECT_TRUE(engine->GetSolveMessage().IsEmpty());
    EXPECT_EQ(engine->IsChanged(), 1);
}

// Data rotated all the way round and scaled, with 2 to 500 pairs: the
// solver finds the rotation and scale it was made with, never the rotation
// off by 180 degrees with a negative scale.
TEST_F(LTEngine, RotationAndScaleAreRecoveredAllTheWayRound)
{
    const int counts[] = { 2, 3, 7, 50, 500 };
    const double scales[] = { 0.9996, 1.0, 1.0004 };
    for (int count : counts) {
        engine->Reset();
        // The assignment destroys the previous database, so the app needs the new pointer before
        // points are added or looked up.
        database = std::make_unique<CPointDatabase>();
        app->SetPointDatabase(database.get());
        char id[16];
        for (int i = 0; i < count; ++i) {
            std::snprintf(id, sizeof id, "%d", i + 1);
            // Sources spread over a few hundred metres of a UTM grid.
            double e = 391000.0 + 37.0 * ((i * 7919) % 101) + (i % 3);
            // The largest product, 499 * 104729 = 52,259,771, still fits a 32-bit int. The same
            // formulas are repeated below and must stay identical, or the sources would no longer
            // match their controls.
            double n = 5817000.0 + 29.0 * ((i * 104729) % 97) + (i % 5);
            AddPoint(id, 0, 0, 0);
            engine->SetPairSource(id, n, e, 100.0);
            engine->SetPairUse(id, 3);
        }
        for (int degrees = 0; degrees < 360; degrees += count >= 50 ? 7 : 1) {
            for (double k : scales) {
                // Control = the transformation of the source with known values.
                LTParameters known { 0, 0, 1000.0, 2000.0, static_cast<double>(degrees), k, 0, 0, 0 };
                double sumE = 0, sumN = 0;
                for (const auto& pair : engine->GetPairs()) {
                    sumE += pair->source_east;
                    sumN += pair->source_north;
                }
                // The solver ties its origin to the mean of the sources. Only with the known
                // origin there too can the translation come back as 1000 and 2000.
                known.origin_east = sumE / count;
                known.origin_north = sumN / count;
                *p = known;
                for (const auto& pair : engine->GetPairs()) {
                    double e = pair->source_east, n = pair->source_north, z = 0, te, tn, tz;
                    engine->Transform(&e, &n, &z, &te, &tn, &tz);
                    CCgPoint* point = database->FindPoint(pair->control_point.id);
                    // The control is stored in the database, not in the pair, so it outlasts the
                    // Reset that follows.
                    point->SetX(te);
                    point->SetY(tn);
                }
                // Reset empties the pairs: put them back.
                engine->Reset();
                for (int i = 0; i < count; ++i) {
                    std::snprintf(id, sizeof id, "%d", i + 1);
                    double e = 391000.0 + 37.0 * ((i * 7919) % 101) + (i % 3);
                    double n = 5817000.0 + 29.0 * ((i * 104729) % 97) + (i % 5);
                    engine->SetPairSource(id, n, e, 100.0);
                    engine->SetPairUse(id, 3);
                }
                engine->SolveParameters(0, 0);
                // The remainder makes 359.9999999999 and 0 near neighbours, while a solution
                // turned half round still shows as 180.
                double rotationError = std::fabs(std::remainder(p->rotation - degrees, 360.0));
                ASSERT_LT(rotationError, 1e-9) << count << " pairs, " << degrees << " degrees, k " << k;
                ASSERT_NEAR(p->scale, k, 1e-9) << count << " pairs, " << degrees << " degrees";
                ASSERT_NEAR(p->translation_east, 1000.0, 1e-6);
                ASSERT_NEAR(p->translation_north, 2000.0, 1e-6);
                if (k == 1.0) {
                    engine->SolveParameters(1, 0);
                    ASSERT_LT(std::fabs(std::remainder(p->rotation - degrees, 360.0)), 1e-9)
                        << count << " pairs, " << degrees << " degrees, scale held";
                }
            }
        }
    }
}

TEST_F(LTEngine, ScaleFactorsComeFromTheProjectSystem)
{
    UseSystems("EPSG:32633", "Ellipsoidal");
    CString text = engine->ComputeScaleFactors(52.5, 13.4, 100.0);
    double x = 0, y = 0, z = 0;
    // Height 0 gives the point on the ellipsoid, whose distance from the earth's centre is the
    // radius for the elevation factor.
    converter->GeodeticToEcef(52.5, 13.4, 0.0, &x, &y, &z);
    double r = std::sqrt(x * x + y * y + z * z);
    double ef = (r + 100.0) / r, mf = 1.0 / 0.99974479;
    // The stored scale is the product of both factors, about 1.0000157 * 1.0002553 = 1.000271.
    EXPECT_NEAR(p->scale, ef * mf, 1e-8);
    CString expected;
    expected.Format("Elevation Scale Factor = %.7f Map Projection Scale Factor = %.7f", ef, mf);
    EXPECT_EQ(text, expected);
    // Without a factor nothing is stored and the text says why.
    p->scale = 1.0;
    converter->SetSystems("LL84", "Ellipsoidal");
    converter->SetSystems("EPSG:32633", "Ellipsoidal");
    // Latitude 95 lies beyond the pole, so no factor exists there.
    text = engine->ComputeScaleFactors(95.0, 13.4, 100.0);
    EXPECT_EQ(p->scale, 1.0);
    EXPECT_NE(text.Find("cannot be computed"), -1);
}

TEST_F(LTEngine, TheNearestPointIsTheFirstOfEqualDistances)
{
    AddPoint("A", 10, 0, 0);
    AddPoint("B", 0, 10, 0);
    AddPoint("Q", 0, 0, 0);
    AddPoint("C", 30, 30, 0);
    cogo_point_rec query, result;
    cogo_point_init(&query);
    std::strcpy(query.id, "Q");
    query.east = query.north = query.elevation = 0.0;
    // A and B are both 10 away and A was added first. Q is itself in the database at distance 0,
    // but is passed over because the query carries its ID.
    engine->FindNearestPoint(&result, &query, 20.0);
    EXPECT_STREQ(result.id, "A");
    engine->FindNearestPoint(&result, &query, 5.0);
    // Nothing lies within 5, which is reported as an empty ID.
    EXPECT_STREQ(result.id, "");
}

// The GNSS thread transforms while the main thread rewrites the parameters:
// every result belongs to one whole parameter set.
TEST_F(LTEngine, TransformReadsOneWholeParameterSet)
{
    const LTParameters first { 0, 0, 100, 200, 0, 1, 0, 0, 0 };
    const LTParameters second { 0, 0, -100, -200, 0, 1, 0, 0, 0 };
    std::atomic<bool> stop { false };
    std::thread writer([&] {
        for (int i = 0; !stop; ++i) {
            // Held until the end of each pass, so both writes fall under one lock. The yield
            // between them gives a reader that ignored the lock time to see a mixture such as 100
            // east, -200 north.
            auto lock = engine->LockParameters();
            const LTParameters& source = i % 2 ? first : second;
            // Written value by value, as the raw file processing does.
            p->translation_east = source.translation_east;
            std::this_thread::yield();
            p->translation_north = source.translation_north;
        }
    });
    // Mixtures are counted rather than asserted in the loop: a fatal assertion would leave the
    // test with the writer still joinable, which ends the process.
    int mixed = 0;
    for (int i = 0; i < 20000; ++i) {
        double e = 0, n = 0, z = 0;
        engine->Transform(&e, &n, &z, nullptr, nullptr, nullptr);
        // The input is 0, 0, so the output is the translation itself. 0, 0 is also accepted, since
        // the reader may run before the writer's first pass.
        if (!((e == 100 && n == 200) || (e == -100 && n == -200) || (e == 0 && n == 0)))
            ++mixed;
    }
    stop = true;
    writer.join();
    EXPECT_EQ(mixed, 0);
}

} // namespace kw_clt_param_dlg_test
using namespace kw_clt_param_dlg_test;
