// The coordinate system dialogs' tests: the coordinate system fixture with
// headless windows on a manual clock, a raw file of the project's own, and
// pictures of a dialog on the hand-held screens and the desktop.
#pragma once

#include "CoordSysFixture.h"

#include "platform/base/FileIo.h"
#include "platform/base/tests/TestOutputPath.h"
#include "platform/win/UiDriver.h"
#include "records/CRawFile.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

class CoordSysDialogFixture : public CoordSysFixture {
protected:
    void SetUp() override
    {
        CoordSysFixture::SetUp();
        UiUseHeadless(1024, 768);
        UiSetManualClock(true);
        UiSetStallTimeout(1500);
        rawPath = CString((folder + "/job.raw").c_str());
        app->GetRawFile()->SetEncrypted(0);
        ASSERT_TRUE(app->GetRawFile()->OpenAndProcess(rawPath, 1));
        m_skipped = RawLines().size();
    }

    void TearDown() override
    {
        UiDestroyAllWindows();
        UiPumpUntilIdle();
        UiSetManualClock(false);
        app->GetRawFile()->Close();
        CoordSysFixture::TearDown();
    }

    // The records written since the test began, each without its CR LF.
    std::vector<std::string> Written() const
    {
        std::vector<std::string> lines = RawLines();
        return std::vector<std::string>(lines.begin() + static_cast<long>(std::min(m_skipped, lines.size())), lines.end());
    }

    std::vector<std::string> RawLines() const
    {
        std::string content;
        ReadWholeFile(rawPath, content);
        std::vector<std::string> lines;
        size_t start = 0;
        while (start < content.size()) {
            size_t end = content.find("\r\n", start);
            lines.push_back(content.substr(start, end == std::string::npos ? std::string::npos : end - start));
            if (end == std::string::npos)
                break;
            start = end + 2;
        }
        return lines;
    }

    // Runs `show` once per screen (320x240, 240x320 and the desktop) with
    // the picture's file name; `show` makes the dialog and renders it.
    void ForEachScreen(const std::string& stem, const std::function<void(const std::string&)>& show)
    {
        struct Screen {
            const char* suffix;
            int layout;
            int width, height;
        };
        const Screen screens[] = {
            { "_320x240", 1151, 320, 240 },
            { "_240x320", 1814, 240, 320 },
            { "_desktop", 1947, 480, 360 },
        };
        for (const Screen& s : screens) {
            SCOPED_TRACE(s.suffix);
            app->SetLayout(s.layout);
            app->SetLandscape(s.width > s.height);
            app->SetEmulatedScreenSize(s.width, s.height);
            show(stem + s.suffix + ".png");
        }
    }

    static bool Render(CWnd& window, const std::string& file)
    {
        return UiRenderWindowToPng(window.GetSafeHwnd(), TestOutputPath(file.c_str()).c_str());
    }

    CString rawPath;

private:
    size_t m_skipped = 0;
};
