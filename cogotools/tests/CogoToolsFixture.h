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
#include <sstream>
#include <string>
#include <vector>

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
