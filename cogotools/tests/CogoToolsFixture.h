// The COGO tool bars' tests: the figure tools' project (headless windows,
// scripted message boxes, the frame's tool bars) with the map view, an open
// raw file, and helpers that type into a box and leave it as a user does,
// answer the store point dialog, and read the raw file and the COGO history.
#pragma once

#include "records/tests/FigureToolsFixture.h"

#include "foundation/UnitsSettings.h"
#include "measure/CDlgEditPnts.h"
#include "records/CRawFile.h"

#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

// The field units the typed-digit tests run under, values typed with more
// digits than the boxes show: US survey feet and gons to two decimals, north
// azimuth; international feet to three decimals, DMS to the whole second and
// a south azimuth.
struct FieldUnitCase {
    const char* name;
    int length, lengthDecimals, angleUnit, angleDecimals, direction;
    // A direction as typed (in the setting's direction type) and as a north
    // azimuth in degrees.
    const char* directionText;
    double azimuth;
    // A plain angle as typed and in degrees.
    const char* angleText;
    double angle;
    // The direction's mirror about north (360 less the north azimuth), typed.
    const char* mirrorText;
};

inline const FieldUnitCase kFieldUnitCases[] = {
    { "US survey feet, gons", CUnitsSettings::kUnitUsFoot, 2, CUnitsSettings::kUnitGons, 2, 0, "123.45678",
        123.45678 * 0.9, "66.66667", 66.66667 * 0.9, "276.54322" },
    { "international feet, DMS, south azimuth", CUnitsSettings::kUnitFoot, 3, CUnitsSettings::kUnitDegMinSec, 0, 1,
        "225 30 25.4", 45.0 + 30.0 / 60.0 + 25.4 / 3600.0, "59 59 59.6", 59.0 + 59.0 / 60.0 + 59.6 / 3600.0,
        "134 29 34.6" },
};

class CogoToolsFixture : public FigureToolsFixture {
protected:
    void SetUp() override
    {
        FigureToolsFixture::SetUp();
        MakeMapView();
        ASSERT_TRUE(app->GetRawFile()->OpenAndProcess(CString(PathOf("JOB.raw").c_str()), 0));
        units = app->GetUnitsSettings();
        units->SetDistanceUnits(1, 0);
        units->SetDirectionType(0, 0);
        units->SetAngleUnit(6, 0);
        units->SetAnglePrecision(4, 0);
        units->SetDistancePrecision(3, 0);
        units->SetCoordinateOrder(1);
        // These projects name their points with letters (A, B, R1, ...): the
        // store page checks every new ID against the project's rule.
        app->SetAlphanumericIds(1);
        SetCurrentPointId("100");
    }

    CMainFrame* Frame() { return app->GetMainFrame(); }

    // Types into a box that has the focus, as the key pad or keyboard does.
    static void Type(CWnd& box, const char* text)
    {
        box.SetFocus();
        UiPumpUntilIdle();
        box.SetWindowText("");
        UiTypeText(text);
        UiPumpUntilIdle();
    }
    // The focus leaves for another control.
    static void Leave(CWnd& next)
    {
        next.SetFocus();
        UiPumpUntilIdle();
    }
    // Every box gets the focus in turn and loses it, twice, without typing;
    // the focus ends on `last`.
    static void ClickThrough(std::initializer_list<CWnd*> path, CWnd& last)
    {
        for (int pass = 0; pass < 2; ++pass)
            for (CWnd* box : path)
                Leave(*box);
        Leave(last);
    }
    void UseUnits(const FieldUnitCase& c)
    {
        units->SetDistanceUnits(c.length, 0);
        units->SetDistancePrecision(c.lengthDecimals, 0);
        units->SetAngleUnit(c.angleUnit, 0);
        units->SetAnglePrecision(c.angleDecimals, 0);
        units->SetDirectionType(c.direction, 0);
    }

    // The next store point dialog is answered: OK under the ID, or cancelled.
    void AnswerStore(const char* id)
    {
        std::string wanted = id != nullptr ? id : "";
        const bool ok = id != nullptr;
        UiQueueIdleAction([wanted, ok] {
            CWnd* dialog = CWnd::GetActiveWindow();
            ASSERT_NE(dialog, nullptr);
            if (ok) {
                ::SetDlgItemText(dialog->GetSafeHwnd(), CDlgEditPnts::IdPointId, wanted.c_str());
                dialog->SendMessage(WM_COMMAND, IDOK, 0);
            } else {
                dialog->SendMessage(WM_COMMAND, IDCANCEL, 0);
            }
        });
    }

    static std::string ReadAll(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::string History() { return ReadAll(PathOf("CogoCalcs.txt")); }
    // Each of the points comes back from the project rebuilt from its raw
    // file alone as the project holds it.
    void ExpectRebuildGives(std::initializer_list<const char*> ids)
    {
        ExpectRebuildGives(std::vector<std::string>(ids.begin(), ids.end()));
    }
    void ExpectRebuildGives(const std::vector<std::string>& ids)
    {
        CPointDatabase rebuilt;
        app->SetPointDatabase(&rebuilt);
        const bool processed = app->GetRawFile()->OpenAndProcess(
            CString(PathOf("JOB.raw").c_str()), CRawFile::kModeRecomputeUpdate);
        app->SetPointDatabase(points.get());
        ASSERT_TRUE(processed);
        for (const std::string& id : ids) {
            const CCgPoint* held = points->FindPoint(id.c_str());
            const CCgPoint* back = rebuilt.FindPoint(id.c_str());
            ASSERT_NE(held, nullptr) << id;
            ASSERT_NE(back, nullptr) << id << " is not in the rebuilt project";
            EXPECT_NEAR(back->GetY(), held->GetY(), 1e-4) << id;
            EXPECT_NEAR(back->GetX(), held->GetX(), 1e-4) << id;
            EXPECT_EQ(cogo_is_valid(back->GetZ()), cogo_is_valid(held->GetZ())) << id;
            if (cogo_is_valid(held->GetZ())) {
                EXPECT_NEAR(back->GetZ(), held->GetZ(), 1e-4) << id;
            }
            EXPECT_EQ(std::string(back->GetCode()), std::string(held->GetCode())) << id;
            EXPECT_EQ(back->GetRole(), held->GetRole()) << id;
        }
    }
    // The raw file's lines that start with the tag.
    std::vector<std::string> RawLines(const char* tag)
    {
        std::vector<std::string> lines;
        std::ifstream in(PathOf("JOB.raw"));
        for (std::string line; std::getline(in, line);)
            if (line.rfind(tag, 0) == 0)
                lines.push_back(line);
        return lines;
    }
    static int Count(const std::string& text, const std::string& part)
    {
        int n = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
            ++n;
        return n;
    }

    CUnitsSettings* units = nullptr;
};
