// Unit and angle text as the user types it or a file holds it: distances and
// angles read by the units object (every unit code, every project unit and
// direction type), the COGO library's DMS texts, and its integer test.
// A typed distance or angle gives a finite value, the no-value mark, or 0.0
// for nothing; never an infinity or NaN.
// The last bytes of the input choose the units; the rest is the text.
// fuzz-options: -max_len=1024
#include "FuzzSupport.h"

#include "foundation/UnitsSettings.h"
#include "foundation/cogo_point.h"
#include "foundation/cogo_values.h"
#include "model/CCgPoint.h"
#include "model/CPointDatabase.h"
#include "platform/base/ResourceText.h"
#include "shell/KestrelwickApp.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <memory>
#include <string>

namespace {

constexpr int kDistanceCodes[] = { 0, 1, 2, 3, 4, 5, 23 };
constexpr int kAngleCodes[] = { 0, 6, 7, 8, 9, 10, 11, 12, 22 };

// A running program with a few stored points, so that "100..200" names a
// pair of points.
CUnitsSettings* Units()
{
    static CKestrelwickApp app;
    static CPointDatabase database;
    static bool ready = false;
    if (!ready) {
        const struct {
            const char* id;
            double north, east, elevation;
        } points[] = { { "100", 1000.0, 2000.0, 10.0 }, { "200", 1040.0, 2030.0, 25.0 },
            { "1", 0.0, 0.0, 0.0 }, { "2", 0.0, 0.0, 0.0 } };
        for (const auto& p : points) {
            auto point = std::make_unique<CCgPoint>(p.id);
            point->SetNorthing(p.north);
            point->SetEasting(p.east);
            point->SetElevation(p.elevation);
            database.AddPoint(std::move(point));
        }
        app.SetPointDatabase(&database);
        ready = true;
    }
    return app.GetUnitsSettings();
}

void ExpectFinite(double value, const char* what)
{
    if (!std::isfinite(value))
        kwfuzz::Fail(what);
}

// The number helpers convert as the C library does: a number too large to
// hold may read as an infinity, which the formatting shows as empty text;
// a NaN never.
void ExpectNumber(double value, const char* what)
{
    if (std::isnan(value))
        kwfuzz::Fail(what);
}

} // namespace

extern "C" int KW_FUZZ_INITIALIZE(units_text_fuzz)(int*, char***)
{
    kwfuzz::QuietMessageBoxes();
    AttachResourceTable();
    Units();
    return 0;
}

extern "C" int KW_FUZZ_TEST_ONE_INPUT(units_text_fuzz)(const uint8_t* data, size_t size)
{
    FuzzedDataProvider in(data, size);
    CUnitsSettings* units = Units();
    units->SetDistanceUnits(in.PickValueInArray(kDistanceCodes), 0);
    units->SetAngleUnit(in.PickValueInArray(kAngleCodes), 0);
    units->SetDirectionType(in.ConsumeIntegralInRange<int>(0, 2), 0);
    const int distanceFrom = in.PickValueInArray(kDistanceCodes);
    const int distanceTo = in.PickValueInArray(kDistanceCodes);
    const int angleFrom = in.PickValueInArray(kAngleCodes);
    const int angleTo = in.PickValueInArray(kAngleCodes);
    const std::string raw = in.ConsumeRemainingBytesAsString();
    const std::string text = kwfuzz::AsText(reinterpret_cast<const uint8_t*>(raw.data()), raw.size());
    const CString typed(text.c_str());

    ExpectFinite(units->ParseDistance(typed, distanceFrom, distanceTo), "a distance text read as inf or NaN");
    ExpectFinite(units->ParseAngle(typed, angleFrom, angleTo), "an angle text read as inf or NaN");
    ExpectNumber(CUnitsSettings::ParseLeadingNumber(typed), "a leading number read as NaN");
    int tokens = CUnitsSettings::CountTokens(typed);
    for (int i = 0; i <= tokens && i < 8; ++i)
        ExpectNumber(CUnitsSettings::TokenValue(typed, i), "a token read as NaN");

    cogo_dms_text_to_degrees(text.c_str());
    cogo_dms_separated_to_degrees(text.c_str());
    cogo_is_integer_text(text.c_str());

    // Back to the start units for the next input.
    units->SetDistanceUnits(CUnitsSettings::kUnitMetre, 0);
    units->SetAngleUnit(CUnitsSettings::kUnitDegMinSec, 0);
    units->SetDirectionType(0, 0);
    cogo_point_reset_settings();
    return 0;
}
