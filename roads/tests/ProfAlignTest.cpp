// The vertical alignment: elevations on tangents and on symmetric and
// unsymmetric parabolas against the parabola formula, high and low points,
// the station-order check, extents, copies and the written form.
#include "RoadTestSupport.h"

#include "model/CLandXmlWriter.h"
#include "roads/CAlignment.h"
#include "roads/CProfAlign.h"
#include "foundation/cogo_element.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace kw_prof_align_test {

// A vertical alignment owned the way a file's is: collection, profile,
// profiles, alignment.
class ProfAlignTest : public road_test::RoadTest {
protected:
    // Each object is handed the address of its parent, and members are built in declaration order,
    // so alignment has to be declared first. The chain upwards lets prof reach the alignment that
    // turns distances into stations.
    ProfAlignTest()
        : profiles(&alignment)
        , profile(&profiles)
        , collection(&profile)
        , prof(&collection)
    {
    }

    // Appends in call order and sorts nothing, so a test can build a profile whose stations run
    // backwards just by calling it that way. The element is made with new and handed to the list,
    // and Clear disposes of it later.
    void Pvi(double station, double z)
    {
        auto* e = new CPVI(&prof);
        e->SetStation(station);
        e->SetRawElevation(z);
        prof.GetElementCollection().AddTail(e);
    }
    void Para(double station, double z, double length)
    {
        auto* e = new CParaCurve(&prof);
        e->SetStation(station);
        e->SetRawElevation(z);
        e->SetLength(length);
        prof.GetElementCollection().AddTail(e);
    }
    // lengthIn reaches back from the PVI and lengthOut reaches forward: station 200 with 100 and
    // 50 covers 100 to 250.
    void Unsym(double station, double z, double lengthIn, double lengthOut)
    {
        auto* e = new CUnsymParaCurve(&prof);
        e->SetStation(station);
        e->SetRawElevation(z);
        e->SetLengthIn(lengthIn);
        e->SetLengthOut(lengthOut);
        prof.GetElementCollection().AddTail(e);
    }
    void Circ(double station, double z)
    {
        auto* e = new CCircCurve(&prof);
        e->SetStation(station);
        e->SetRawElevation(z);
        // With grades of +2 % and -2 % a radius of 1000 turns through about 0.04, an arc of about
        // 40, so the two values agree there. Between other grades they need not.
        e->SetLength(40.0);
        e->SetRadius(1000.0);
        prof.GetElementCollection().AddTail(e);
    }
    void Clear() { prof.GetElementCollection().DeleteAll(); }

    // The elevation at x, or NAN when none.
    double At(double x)
    {
        // NAN stands for a refused lookup. It fails EXPECT_NEAR by itself, because a comparison
        // with NAN is false, so a missing elevation cannot pass for a number.
        double z = 0.0;
        return prof.ElevationAtStation(&z, x) ? z : NAN;
    }

    // kind is 1 for a high point and 0 for a low one. The two ends of the profile count as extrema
    // too, so a single hill gives three entries.
    struct Extremum {
        double station;
        double elevation;
        int kind;
    };
    // Collects the whole walk. The reset has to come before the first NextExtremum, and when it
    // answers 0, as it does for an empty profile, the result is an empty vector.
    std::vector<Extremum> Extrema()
    {
        std::vector<Extremum> found;
        if (!prof.ResetExtremumSearch())
            return found;
        Extremum e {};
        while (prof.NextExtremum(&e.station, &e.elevation, &e.kind))
            found.push_back(e);
        return found;
    }

    // The order of these members matters: each one below is constructed with a pointer to one
    // above it, and destruction runs the other way, so a child goes before its parent.
    CAlignment alignment;
    CLandXmlElement profiles;
    CLandXmlElement profile;
    CLandXmlElement collection;
    CProfAlign prof;
};

// The symmetric parabola of a curve with its BVC at b (elevation zb).
double Parabola(double x, double b, double zb, double g1, double g2, double length)
{
    // Grade g1 at the BVC changes evenly to g2 over length, which must not be zero. For the worked
    // curve, x 200 from BVC 150 at elevation 3 gives 3 + 0.02 x 50 - 0.04 x 2500 / 200 = 3.5.
    double s = x - b;
    return zb + g1 * s + (g2 - g1) * s * s / (2.0 * length);
}

} // namespace kw_prof_align_test
using namespace kw_prof_align_test;

TEST_F(ProfAlignTest, TheWorkedProfilesGiveTheirElevations)
{
    struct Case {
        const char* profile;
        double x;
        double z; // NAN: none
    };
    // The ends have a small tolerance: 200.01 is still answered on the extended tangent, 200.02 is
    // not. In "paraFirst" the curve at 0 has no grade coming in, so 20, inside its half length of
    // 50, has no elevation, while 60 lies on the tangent at 1 %. In "zero" the grade break answers
    // at 200 itself but not at 200.005.
    const Case cases[] = {
        { "two", 150.0, 11.0 },
        { "two", 99.995, 9.9999 },
        { "two", 99.98, NAN },
        { "two", 200.01, 12.0002 },
        { "two", 200.02, NAN },
        { "para", 150.0, 3.0 },
        { "para", 200.0, 3.5 },
        { "para", 250.0, 3.0 },
        { "para", 100.0, 2.0 },
        { "para", 300.0, 2.0 },
        { "paraFirst", 20.0, NAN },
        { "paraFirst", 60.0, 0.6 },
        { "circ", 150.0, 3.0 },
        // The circle of R 1000 tangent to +2 % and -2 %: its tangents are
        // 20 long, so it drops R (sec - 1) = hypot(R, 20) - R below the PVI.
        { "circ", 200.0, 4.0 - (std::hypot(1000.0, 20.0) - 1000.0) },
        { "circ", 250.0, 3.0 },
        { "zero", 199.0, 3.98 },
        { "zero", 200.0, 4.0 },
        { "zero", 200.005, NAN },
        { "zero", 201.0, 3.98 },
    };
    for (const Case& c : cases) {
        // The fixture's one profile is reused for each row, so the elements of the row before must
        // go first.
        Clear();
        std::string name = c.profile;
        if (name == "two") {
            Pvi(100.0, 10.0);
            Pvi(200.0, 12.0);
        } else if (name == "para") {
            Pvi(0.0, 0.0);
            Para(200.0, 4.0, 100.0);
            Pvi(400.0, 0.0);
        } else if (name == "paraFirst") {
            Para(0.0, 0.0, 100.0);
            Pvi(100.0, 1.0);
            Pvi(200.0, 3.0);
        } else if (name == "circ") {
            Pvi(0.0, 0.0);
            Circ(200.0, 4.0);
            Pvi(400.0, 0.0);
        } else if (name == "zero") {
            Pvi(0.0, 0.0);
            Para(200.0, 4.0, 0.0);
            Pvi(400.0, 0.0);
        }
        double z = At(c.x);
        // NAN is unequal even to itself, so an expected absence needs its own check.
        if (std::isnan(c.z))
            EXPECT_TRUE(std::isnan(z)) << c.profile << " at " << c.x << " gave " << z;
        else
            EXPECT_NEAR(z, c.z, 1e-9) << c.profile << " at " << c.x;
    }
}

// A circular vertical curve follows the circle of its radius tangent to
// both grades. The reference circle is found here another way: its centre
// is where the two grade lines, each moved R towards the inside of the
// bend, cross.
TEST_F(ProfAlignTest, CircularCurvesFollowTheCircleTangentToBothGrades)
{
    struct Case {
        const char* what;
        double z0, zv, z1; // at 0, at the PVI at 500, at 1000
        double radius; // 0: none given
        double length; // 0: none given
    };
    const Case cases[] = {
        { "crest L 50 R 2000", 100.0, 106.25, 100.0, 2000.0, 50.0 },
        { "sag", 110.0, 100.0, 115.0, 1500.0, 0.0 },
        { "radius signed negative", 100.0, 110.0, 105.0, -3000.0, 0.0 },
        { "steep crest", 100.0, 150.0, 120.0, 400.0, 0.0 },
        { "length only", 100.0, 110.0, 105.0, 0.0, 120.0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Clear();
        Pvi(0.0, c.z0);
        // Built by hand and not with Circ, because a row may leave out the radius or the length. A
        // 0 in the table means the setter is not called, so that value stays unset.
        auto* e = new CCircCurve(&prof);
        e->SetStation(500.0);
        e->SetRawElevation(c.zv);
        if (c.radius != 0.0)
            e->SetRadius(c.radius);
        if (c.length != 0.0)
            e->SetLength(c.length);
        prof.GetElementCollection().AddTail(e);
        Pvi(1000.0, c.z1);

        // The PVI is 500 from both ends. The first crest has grades of +0.0125 and -0.0125. The
        // angles are needed because a circle turns by angle, not by grade.
        const double g1 = (c.zv - c.z0) / 500.0, g2 = (c.z1 - c.zv) / 500.0;
        const double a1 = std::atan(g1), a2 = std::atan(g2);
        double r = std::fabs(c.radius);
        // With a length alone, the length is taken as the arc, so the radius is arc over turning
        // angle. For "length only", grades 0.02 and -0.01 turn by about 0.029997, giving 120 /
        // 0.029997, about 4000.4.
        if (r == 0.0)
            r = c.length / std::fabs(a2 - a1);
        // Each grade line as n . p = d with its unit normal n pointing to
        // the inside of the bend (up at a sag, down at a crest).
        const double up = a2 > a1 ? 1.0 : -1.0;
        const double n1x = -std::sin(a1) * up, n1z = std::cos(a1) * up;
        const double n2x = -std::sin(a2) * up, n2z = std::cos(a2) * up;
        // The PVI lies on both grade lines, so it fixes each line's d. Adding r moves the line by
        // the radius along its unit normal.
        const double d1 = n1x * 500.0 + n1z * c.zv + r, d2 = n2x * 500.0 + n2z * c.zv + r;
        // This equals sin(a2 - a1), so it is zero only when the grades do not bend. Each row has a
        // bend, which keeps the division below valid.
        const double det = n1x * n2z - n1z * n2x;
        const double cx = (d1 * n2z - n1z * d2) / det, cz = (n1x * d2 - d1 * n2x) / det;
        // The tangent points: the feet of the centre on each grade line.
        const double t1 = cx - n1x * r, t2 = cx - n2x * r;
        const double start = std::min(t1, t2), end = std::max(t1, t2);
        // Steps of 2.5 are exact in binary, so the walk lands on the PVI at 500 and on the end at
        // 1000 without drift.
        for (double x = 0.0; x <= 1000.0; x += 2.5) {
            // Within the curve, a sag takes the lower arc of the circle and a crest the upper one,
            // which is what the sign of up selects.
            double expected;
            if (x < start)
                expected = c.z0 + g1 * x;
            else if (x > end)
                expected = c.zv + g2 * (x - 500.0);
            else
                expected = cz - up * std::sqrt(r * r - (x - cx) * (x - cx));
            EXPECT_NEAR(At(x), expected, 1e-9) << x;
        }
        // The high or low point is the circle's, where the grade is 0.
        if ((g1 > 0.0) != (g2 > 0.0)) {
            auto extrema = Extrema();
            // ASSERT and not EXPECT, because the next lines read the middle entry: the first and
            // last are the ends of the profile.
            ASSERT_EQ(extrema.size(), 3u);
            EXPECT_NEAR(extrema[1].station, cx, 1e-9);
            EXPECT_NEAR(extrema[1].elevation, cz - up * r, 1e-9);
        }
    }
    // The crest: 0.156 m below the bare grade break at the PVI.
    Clear();
    Pvi(0.0, 100.0);
    auto* crest = new CCircCurve(&prof);
    crest->SetStation(500.0);
    crest->SetRawElevation(106.25);
    crest->SetRadius(2000.0);
    crest->SetLength(50.0);
    prof.GetElementCollection().AddTail(crest);
    Pvi(1000.0, 100.0);
    // The tangents are 2000 x 0.0125 = 25 long, so the drop is hypot(2000, 25) - 2000, about
    // 0.156244. The 0.15625 here is the usual approximation L² / 8R, hence the wider tolerance.
    EXPECT_NEAR(106.25 - At(500.0), 0.15625, 1e-4);
}

TEST_F(ProfAlignTest, TheUnsymmetricCurveMeetsItselfAtThePvi)
{
    Pvi(0.0, 0.0);
    Unsym(200.0, 4.0, 100.0, 50.0);
    Pvi(400.0, 0.0);
    const double g1 = 0.02;
    const double g2 = -0.02;
    // The grade both halves share at the PVI is the mean of the two grades weighted by their
    // lengths: (2 - 1) / 150, about 0.00667. It puts the curve at 2 + 2 - 0.01333 x 50, about
    // 3.3333, at the PVI.
    const double gm = (g1 * 100.0 + g2 * 50.0) / 150.0;
    // The first sub-parabola from BVC 100 (z 2) with grades g1 and gm over 100.
    const double fromIn = Parabola(200.0 - 1e-9, 100.0, 2.0, g1, gm, 100.0);
    EXPECT_NEAR(At(200.0), fromIn, 1e-9);
    // Approaching from the left must give the same height as the PVI itself. Over 1e-7 the grade
    // moves the line by less than 1e-9, so a larger difference would mean a step between the
    // halves.
    EXPECT_NEAR(At(200.0 - 1e-7), fromIn, 1e-8);
    EXPECT_NEAR(At(150.0), Parabola(150.0, 100.0, 2.0, g1, gm, 100.0), 1e-9);
    // The second half starts from the height the code itself gave at 200, which was checked above
    // against the first half.
    EXPECT_NEAR(At(225.0), Parabola(225.0, 200.0, At(200.0), gm, g2, 50.0), 1e-9);
    EXPECT_NEAR(At(250.0), 4.0 - 0.02 * 50.0, 1e-9);
}

TEST_F(ProfAlignTest, RandomProfilesFollowTheParabolaFormula)
{
    // The seed is fixed so that a failing profileIndex can be reached again on the same standard
    // library.
    std::mt19937 random(64);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int profileIndex = 0; profileIndex < 100; ++profileIndex) {
        Clear();
        // PVI, curve, PVI with the curve fitting between them.
        double s0 = 1000.0 * unit(random);
        // Gaps are at least 200 and heights below 100, so grades stay within 0.5 either way.
        double s1 = s0 + 200.0 + 800.0 * unit(random);
        double s2 = s1 + 200.0 + 800.0 * unit(random);
        double z0 = 100.0 * unit(random);
        double z1 = 100.0 * unit(random);
        double z2 = 100.0 * unit(random);
        double g1 = (z1 - z0) / (s1 - s0);
        double g2 = (z2 - z1) / (s2 - s1);
        bool symmetric = profileIndex % 2 == 0;
        double li = 0.0;
        double lo = 0.0;
        Pvi(s0, z0);
        if (symmetric) {
            // A symmetric curve reaches equally far both ways, so the shorter gap limits it. Each
            // half takes 5 to 95 % of that gap and never touches a neighbour.
            double length = 2.0 * std::min(s1 - s0, s2 - s1) * (0.05 + 0.9 * unit(random));
            li = lo = length / 2.0;
            Para(s1, z1, length);
        } else {
            // Each side is drawn from its own gap, so the two lengths are generally unequal.
            li = (s1 - s0) * (0.05 + 0.9 * unit(random));
            lo = (s2 - s1) * (0.05 + 0.9 * unit(random));
            Unsym(s1, z1, li, lo);
        }
        Pvi(s2, z2);
        const double bvc = s1 - li;
        const double zb = z1 - g1 * li;
        const double gm = (g1 * li + g2 * lo) / (li + lo);
        // The unsymmetric curve: two parabolas of lengths li and lo meeting at
        // the PVI with the common grade gm.
        const double zPvi = Parabola(s1, bvc, zb, g1, gm, li);
        // The tangents are tested first, so the rest deals only with points inside the curve. At
        // the PVI itself the second half answers, starting from zPvi, where the first half ends.
        auto expected = [&](double x) {
            if (x <= bvc)
                return z0 + g1 * (x - s0);
            if (x >= s1 + lo)
                return z1 + g2 * (x - s1);
            if (symmetric)
                return Parabola(x, bvc, zb, g1, g2, 2.0 * li);
            if (x < s1)
                return Parabola(x, bvc, zb, g1, gm, li);
            return Parabola(x, s1, zPvi, gm, g2, lo);
        };
        for (int i = 0; i < 100; ++i) {
            double x = s0 + (s2 - s0) * unit(random);
            ASSERT_NEAR(At(x), expected(x), 1e-9) << profileIndex << " at " << x;
        }
        // The grade runs on without a step at BVC, PVI and EVC.
        const double h = 1e-4;
        // Slopes just before and just after each join are compared. Even a grade change of 1 over
        // the shortest symmetric length of 20 alters the slope by only 5e-6 over h, within the
        // tolerance, so a real kink stands out.
        for (double x : { bvc, s1, s1 + lo }) {
            double before = (At(x) - At(x - h)) / h;
            double after = (At(x + h) - At(x)) / h;
            EXPECT_NEAR(before, after, 1e-5) << profileIndex << " at " << x;
        }
        // The vertex of a curve with a grade change of sign.
        if (symmetric && g1 * g2 < 0.0) {
            auto extrema = Extrema();
            ASSERT_EQ(extrema.size(), 3u) << profileIndex;
            double length = 2.0 * li;
            // The grade g1 + (g2 - g1) s / L is zero at s = -g1 L / (g2 - g1). With 0.02, -0.02,
            // length 100 and BVC 150 that is station 200. Opposite signs of g1 and g2 keep the
            // divisor from being zero.
            double vertex = bvc - g1 * length / (g2 - g1);
            EXPECT_NEAR(extrema[1].station, vertex, 1e-9) << profileIndex;
            EXPECT_NEAR(extrema[1].elevation, Parabola(vertex, bvc, zb, g1, g2, length), 1e-9) << profileIndex;
            EXPECT_EQ(extrema[1].kind, g1 > 0.0 ? 1 : 0) << profileIndex;
        }
        if (!symmetric && g1 * g2 < 0.0) {
            // The level point lies on the sub-parabola whose grades change sign.
            auto extrema = Extrema();
            ASSERT_EQ(extrema.size(), 3u) << profileIndex;
            // If the sign changes between g1 and gm, the level point is before the PVI, otherwise
            // after it. Grades 0.02, 0.00667 and -0.02 with lengths 100 and 50 around 200 use the
            // second form: 200 + 0.3333 / 0.02667 = 212.5.
            double level = g1 * gm < 0.0 ? bvc - g1 * li / (gm - g1) : s1 - gm * lo / (g2 - gm);
            EXPECT_NEAR(extrema[1].station, level, 1e-9) << profileIndex;
            EXPECT_NEAR(extrema[1].elevation, expected(level), 1e-9) << profileIndex;
            EXPECT_EQ(extrema[1].kind, g1 > 0.0 ? 1 : 0) << profileIndex;
        }
    }
}

TEST_F(ProfAlignTest, HighAndLowPointsAndExtents)
{
    Pvi(0.0, 0.0);
    Para(200.0, 4.0, 100.0);
    Pvi(400.0, 0.0);
    auto extrema = Extrema();
    ASSERT_EQ(extrema.size(), 3u);
    // The end stations come back as they were entered, so they can be compared exactly. The middle
    // one is computed and gets a tolerance.
    EXPECT_EQ(extrema[0].station, 0.0);
    EXPECT_EQ(extrema[0].kind, 0);
    EXPECT_NEAR(extrema[1].station, 200.0, 1e-9);
    EXPECT_NEAR(extrema[1].elevation, 3.5, 1e-9);
    EXPECT_EQ(extrema[1].kind, 1);
    EXPECT_EQ(extrema[2].station, 400.0);
    EXPECT_EQ(extrema[2].kind, 0);
    prof.ComputeExtents();
    EXPECT_EQ(prof.GetMinStation(), 0.0);
    EXPECT_EQ(prof.GetMaxStation(), 400.0);
    EXPECT_EQ(prof.GetMinElevation(), 0.0);
    // The maximum is the top of the curve, 3.5, and not the PVI's 4.0, which the grade line never
    // reaches.
    EXPECT_NEAR(prof.GetMaxElevation(), 3.5, 1e-9);

    // A circular curve at a crest: the top of its circle.
    Clear();
    Pvi(0.0, 0.0);
    Circ(200.0, 4.0);
    Pvi(400.0, 0.0);
    extrema = Extrema();
    ASSERT_EQ(extrema.size(), 3u);
    EXPECT_NEAR(extrema[1].station, 200.0, 1e-9);
    EXPECT_NEAR(extrema[1].elevation, 4.0 - (std::hypot(1000.0, 20.0) - 1000.0), 1e-9);
    EXPECT_EQ(extrema[1].kind, 1);

    Clear();
    // Recomputing on an empty profile must drop the extents of the earlier one. What remains are
    // the starting limits, with each minimum above its maximum, so an empty result can be told
    // from a real one.
    prof.ComputeExtents();
    EXPECT_EQ(prof.GetMinElevation(), 99999999.0);
    EXPECT_EQ(prof.GetMinStation(), 99999999.0);
    EXPECT_EQ(prof.GetMaxElevation(), -99999999.0);
    EXPECT_EQ(prof.GetMaxStation(), -99999999.0);
    EXPECT_EQ(prof.ResetExtremumSearch(), 0);
}

TEST_F(ProfAlignTest, StationOrderConflicts)
{
    struct Case {
        const char* name;
        int conflictIndex; // -1: none
    };
    // In "touching" the first curve ends at 250, exactly where the next begins, and that is
    // allowed. In "overlapping" the second begins at 240. In "unsymmetric" the length out decides:
    // 200 + 80 passes 260, while 50 would not. The curve that runs over is reported there, and in
    // "twoBackwards" the second element.
    const Case cases[] = {
        { "touching", -1 },
        { "overlapping", 1 },
        { "unsymmetric", 1 },
        { "twoBackwards", 1 },
        { "twoForwards", -1 },
        { "backwards", 1 },
        { "one", -1 },
    };
    for (const Case& c : cases) {
        Clear();
        std::string name = c.name;
        if (name == "touching") {
            Pvi(0.0, 0.0);
            Para(200.0, 1.0, 100.0);
            Para(300.0, 0.0, 100.0);
            Pvi(500.0, 1.0);
        } else if (name == "overlapping") {
            Pvi(0.0, 0.0);
            Para(200.0, 1.0, 100.0);
            Para(290.0, 0.0, 100.0);
            Pvi(500.0, 1.0);
        } else if (name == "unsymmetric") {
            Pvi(0.0, 0.0);
            Unsym(200.0, 1.0, 50.0, 80.0);
            Pvi(260.0, 0.0);
        } else if (name == "twoBackwards") {
            Pvi(200.0, 0.0);
            Pvi(100.0, 1.0);
        } else if (name == "twoForwards") {
            Pvi(100.0, 0.0);
            Pvi(200.0, 1.0);
        } else if (name == "backwards") {
            Pvi(300.0, 0.0);
            Pvi(200.0, 1.0);
            Pvi(100.0, 0.0);
        } else if (name == "one") {
            Pvi(100.0, 0.0);
        }
        CLandXmlElement* conflict = prof.FindStationConflict();
        if (c.conflictIndex < 0) {
            EXPECT_EQ(conflict, nullptr) << c.name;
            // Index -1 names no element, so a row without a conflict must stop before the lookup.
            continue;
        }
        POSITION pos = prof.GetElementCollection().FindIndex(c.conflictIndex);
        EXPECT_EQ(conflict, prof.GetElementCollection().GetAt(pos)) << c.name;
    }
}

TEST_F(ProfAlignTest, UnsetElementsTakeNoPartAndNoAlignmentMeansNoElevation)
{
    Pvi(100.0, 10.0);
    auto* unset = new CPVI(&prof); // a row just added: no station, no elevation
    prof.GetElementCollection().AddTail(unset);
    auto* noElevation = new CParaCurve(&prof);
    noElevation->SetStation(150.0);
    noElevation->SetLength(20.0);
    prof.GetElementCollection().AddTail(noElevation);
    Pvi(200.0, 12.0);
    // The incomplete curve stands right at 150, yet the answer is the middle of the straight
    // tangent from 10 to 12, as if neither incomplete element were listed.
    EXPECT_NEAR(At(150.0), 11.0, 1e-9);
    EXPECT_EQ(prof.FindStationConflict(), nullptr);
    EXPECT_EQ(Extrema().size(), 2u);

    // This one has no parent and so no alignment to turn a distance into a station. Its two PVIs
    // would otherwise bracket 50.
    CProfAlign loose;
    auto* a = new CPVI(&loose);
    a->SetStation(0.0);
    a->SetRawElevation(0.0);
    auto* b = new CPVI(&loose);
    b->SetStation(100.0);
    b->SetRawElevation(1.0);
    loose.GetElementCollection().AddTail(a);
    loose.GetElementCollection().AddTail(b);
    // A value no lookup here could give, to show that a refused lookup leaves the caller's
    // variable alone.
    double z = 77.0;
    EXPECT_EQ(loose.GetAlignment(), nullptr);
    EXPECT_EQ(loose.ElevationAtStation(&z, 50.0), 0);
    EXPECT_EQ(z, 77.0);
    EXPECT_EQ(prof.GetAlignment(), &alignment);
}

TEST_F(ProfAlignTest, StationsAreTurnedIntoDistancesThroughTheAlignment)
{
    // Distance 150 is station 1150, midway between the PVIs. Passing 1150 as a distance would mean
    // station 2150, far past the end.
    alignment.SetStaStart(1000.0);
    Pvi(1100.0, 10.0);
    Pvi(1200.0, 12.0);
    EXPECT_NEAR(At(150.0), 11.0, 1e-9);
    EXPECT_TRUE(std::isnan(At(1150.0)));
}

TEST_F(ProfAlignTest, ACopyHoldsTheSameElementsAndWritesTheSame)
{
    prof.SetName("FG <main>");
    prof.SetState(4);
    Pvi(0.0, 0.0);
    Unsym(200.0, 4.0, 100.0, 50.0);
    Circ(300.0, 2.0);
    Para(400.0, 3.0, 60.0);
    Pvi(500.0, 1.0);
    // The braces matter: with round brackets this line would declare a function and not a writer.
    CLandXmlWriter writer { CString() };
    prof.WriteXml(writer);
    const std::string written(writer.GetContent());
    // rfind with position 0 can only match at the very start, so this asks whether the text begins
    // with the prefix. It covers the escaped name and the state 4 written as a word.
    EXPECT_EQ(written.rfind("<ProfAlign name=\"FG &lt;main&gt;\" state=\"proposed\"><PVI>0.00000000 0.00000000 </PVI>"
                            "<UnsymParaCurve lengthIn=\"100.00000000 \"",
                  0),
        0u)
        << written;
    EXPECT_EQ(written.substr(written.size() - 12), "</ProfAlign>");

    CProfAlign copy(&collection);
    copy.SetDesc("kept");
    copy.CopyFrom(prof);
    CLandXmlWriter copyWriter { CString() };
    // The original has no description, so the copy's is removed before writing. A desc attribute
    // would make the two texts differ.
    copy.SetDesc("");
    copy.ClearDesc();
    copy.WriteXml(copyWriter);
    EXPECT_EQ(std::string(copyWriter.GetContent()), written);
    // The stations fall on the first tangent, both halves of the unsymmetric curve, the circular
    // curve, the parabola and the last tangent. Since NAN never equals NAN, this also requires
    // both profiles to have an elevation at each one.
    for (double x : { 50.0, 180.0, 220.0, 300.0, 390.0, 420.0, 480.0 })
        EXPECT_EQ(At(x), [&] {
            double z = 0.0;
            return copy.ElevationAtStation(&z, x) ? z : NAN;
        }()) << x;
    // The copied elements must hang under the copy's own list, not under the list they were copied
    // from.
    EXPECT_EQ(copy.GetElementCollection().GetHead()->GetParent(), &copy.GetElementCollection());
}

TEST_F(ProfAlignTest, APviDescribesItselfUnderItsVerticalAlignment)
{
    CProfAlign loose;
    loose.SetName("FG");
    // Stands on the stack and joins no list; its parent pointer alone leads to the name. loose is
    // declared first so that it outlives it.
    CPVI pvi(&loose);
    pvi.SetStation(1250.0);
    CString text;
    pvi.GetDescription(text);
    char station[64] = {};
    // The expected station text comes from the same library formatter, so the test does not fix
    // the station format itself.
    cogo_station_text(1250.0, station);
    EXPECT_EQ(text, CString("ProfAlign: FG\nPVI: ") + station);
}

TEST_F(ProfAlignTest, BadProfilesAnswerWithoutAStepOrAnEndlessWalk)
{
    // Repeated stations: the pair at one distance has no grade, the next
    // pair answers on its own tangent.
    Pvi(100.0, 10.0);
    Pvi(100.0, 10.5);
    Pvi(200.0, 12.0);
    // 99.999 is close enough to the start to be tolerated in an ordinary profile, but here the
    // first pair has no length and so no grade.
    EXPECT_TRUE(std::isnan(At(99.999)));
    EXPECT_NEAR(At(150.0), 10.5 + 0.015 * 50.0, 1e-9);
    // Stations running backwards: the backward pair brackets nothing.
    Clear();
    Pvi(200.0, 12.0);
    Pvi(100.0, 10.0);
    EXPECT_TRUE(std::isnan(At(150.0)));
    EXPECT_NE(prof.FindStationConflict(), nullptr);
    // A curve far longer than its neighbours allow answers finitely and is
    // reported by the station-order check.
    Clear();
    Pvi(0.0, 0.0);
    // Half of 1000 reaches from -400 to 600, past both neighbours.
    Para(100.0, 2.0, 1000.0);
    Pvi(200.0, 0.0);
    for (double x = 0.0; x <= 200.0; x += 12.5) {
        double z = At(x);
        // Only an infinite value fails here: no elevation and any finite one are both accepted.
        EXPECT_TRUE(std::isnan(z) || std::isfinite(z)) << x;
    }
    EXPECT_NE(prof.FindStationConflict(), nullptr);
}

// The lookup walks the array the collection keeps beside its list: after
// every kind of change of the list the two hold the same elements in the
// same order, and the elevations follow the list.
TEST_F(ProfAlignTest, EveryChangeOfTheListReachesTheElevations)
{
    CVerticalElementCollection& list = prof.GetElementCollection();
    // The new element belongs to no list yet; the caller has to put it into one.
    auto make = [&](double station, double z) {
        auto* e = new CPVI(&prof);
        e->SetStation(station);
        e->SetRawElevation(z);
        return e;
    };
    // Walks the list's own links, independently of GetOrder. GetNext returns the current element
    // and moves pos on, which is why the loop has no step of its own.
    auto listOrder = [&] {
        std::vector<CLandXmlElement*> order;
        for (POSITION pos = list.GetHeadPosition(); pos != nullptr;)
            order.push_back(list.GetNext(pos));
        return order;
    };
    struct Step {
        const char* what;
        std::function<void()> change;
        double x;
        double expected; // NAN: none
    };
    // Carries the element displaced by "replace" over to the next step, which deletes it. It has
    // to live outside the steps because each one is a separate function.
    CLandXmlElement* removed = nullptr;
    // The steps build on each other, so their order is fixed. After "insert after" the stations
    // are -100, -50, 0, 50, 100 with heights 20, 0, 0, 0, 10. "replace" lifts -50 to 40, making
    // -75 the mean of 20 and 40. Removing index 3 takes out station 50, so 50 is again halfway
    // from 0 to 10.
    const Step steps[] = {
        { "add at the tail", [&] { list.AddTail(make(0, 0)); list.AddTail(make(100, 10)); }, 50, 5.0 },
        { "add at the head", [&] { list.AddHead(make(-100, 20)); }, -50, 10.0 },
        { "insert before", [&] { list.InsertBefore(list.FindIndex(2), make(50, 0)); }, 75, 5.0 },
        { "insert after", [&] { list.InsertAfter(list.FindIndex(0), make(-50, 0)); }, -75, 10.0 },
        { "replace", [&] { removed = list.GetAt(list.FindIndex(1)); list.SetAt(list.FindIndex(1), make(-50, 40)); },
            -75, 30.0 },
        { "remove in the middle", [&] { delete removed; delete list.GetAt(list.FindIndex(3)); list.RemoveAt(list.FindIndex(3)); },
            50, 5.0 },
        { "remove the head", [&] { delete list.RemoveHead(); }, -75, NAN },
        { "remove the tail", [&] { delete list.RemoveTail(); }, 50, NAN },
        { "delete all", [&] { list.DeleteAll(); }, 0, NAN },
    };
    for (const Step& step : steps) {
        step.change();
        EXPECT_EQ(list.GetOrder(), listOrder()) << step.what;
        const double z = At(step.x);
        if (std::isnan(step.expected))
            EXPECT_TRUE(std::isnan(z)) << step.what << ": " << z;
        else
            EXPECT_NEAR(z, step.expected, 1e-12) << step.what;
    }
    // An element edited in place answers at once: nothing is remembered.
    list.AddTail(make(0, 0));
    list.AddTail(make(100, 10));
    EXPECT_NEAR(At(50), 5.0, 1e-12);
    // The cast holds because make creates nothing but CPVI. Neither edit goes through the list, so
    // a cached elevation or station would show here: the second leaves a line from 0 to 20 over
    // 200, which is 15 at 150.
    static_cast<CPVI*>(list.GetTail())->SetRawElevation(20);
    EXPECT_NEAR(At(50), 10.0, 1e-12);
    static_cast<CPVI*>(list.GetTail())->SetStation(200);
    EXPECT_NEAR(At(150), 15.0, 1e-12);
}
