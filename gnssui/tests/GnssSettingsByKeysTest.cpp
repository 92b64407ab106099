// The receiver settings typed by keys alone: Enter goes from box to box in
// the tab order, and Escape leaves the profile as it was, also in the
// settings whose only button, Close, takes what the boxes hold.
#include "GnssDialogTestSupport.h"

#include "gnssui/CGPSDlgAntennaHeight.h"
#include "gnssui/CGPSDlgAutoRecord.h"
#include "gnssui/CGPSDlgMobile.h"
#include "gnssui/CGPSDlgRefMasks.h"
#include "gnssui/CGPSDlgRefTolerance.h"
#include "gnssui/CGPSDlgTolerance.h"
#include "ui/SettingsTreeItems.h"

#include <cstring>

namespace kw_gnss_settings_by_keys_test {

bool IsPushButton(HWND w)
{
    return w != nullptr
        && (::SendMessage(w, WM_GETDLGCODE, 0, 0) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) != 0;
}

// Types `text` over the box's text, as the crew does after tapping it.
void TypeInto(CWnd& box, const char* text)
{
    box.SetFocus();
    ::SendMessage(box.GetSafeHwnd(), EM_SETSEL, 0, -1);
    UiTypeText(text);
}

class GnssSettingsByKeysTest : public GnssDialogTest { };

// A value typed into each settings dialog and then Escape: what the
// profile holds is as before (a dialog whose only button takes the boxes
// stays open: Escape does not press it). The box is the one the dialog
// stores from when it is left or closed.
TEST_F(GnssSettingsByKeysTest, EscapeAfterTypingKeepsTheStoredProfile)
{
    struct Case {
        const char* name;
        const char* model;
        std::function<std::unique_ptr<CXGDialog>()> make;
        std::function<int(CXGDialog&)> run;
        std::function<CWnd*(CXGDialog&)> box;
        const char* typed;
        std::function<std::string()> stored;
    };
    const Case cases[] = {
        { "Reference Masks", "Javad Triumph", [] { return std::make_unique<CGPSDlgRefMasks>(); },
            [](CXGDialog& d) { return static_cast<int>(d.DoModal()); },
            [](CXGDialog& d) -> CWnd* { return &static_cast<CGPSDlgRefMasks&>(d).GetStationBox(0); }, "77",
            [this] { return std::to_string(Profile().Omnistar[0]); } },
        { "Mobile Settings", "NMEA",
            [this] {
                auto d = std::make_unique<CGPSDlgMobile>();
                d->SetProfileStore(store);
                return std::unique_ptr<CXGDialog>(std::move(d));
            },
            [](CXGDialog& d) { return static_cast<int>(d.DoModal()); },
            [](CXGDialog& d) -> CWnd* {
                return static_cast<CGPSDlgMobile&>(d).GetEditItem(CGPSDlgMobile::ItemInit1);
            },
            "ATZ9", [this] { return std::string(Profile().MobileATInit[0]); } },
        { "Tolerance", "Javad Triumph", [] { return std::make_unique<CGPSDlgTolerance>(); },
            [](CXGDialog& d) { return static_cast<CGPSDlgTolerance&>(d).EditTolerance(0); },
            [](CXGDialog& d) { return d.GetDlgItem(CGPSDlgTolerance::IDC_SVS); }, "9",
            [this] { return std::to_string(Profile().Tolerances[0].SVs); } },
        { "Reference Tolerance", "Javad Triumph", [] { return std::make_unique<CGPSDlgRefTolerance>(); },
            [](CXGDialog& d) { return static_cast<int>(d.DoModal()); },
            [](CXGDialog& d) -> CWnd* { return &static_cast<CGPSDlgRefTolerance&>(d).GetSvsBox(); }, "9",
            [this] { return std::to_string(Profile().Tolerances[0].SVs); } },
        { "Antenna Height", "Javad Triumph", [] { return std::make_unique<CGPSDlgAntennaHeight>(); },
            [](CXGDialog& d) { return static_cast<CGPSDlgAntennaHeight&>(d).DoModal(0); },
            [](CXGDialog& d) -> CWnd* { return &static_cast<CGPSDlgAntennaHeight&>(d).GetHeightBox(); }, "2.345",
            [this] {
                char text[32];
                std::snprintf(text, sizeof text, "%.4f", Profile().AntennaHeight);
                return std::string(text);
            } },
        { "Auto Record", "Javad Triumph", [] { return std::make_unique<CGPSDlgAutoRecord>(); },
            [](CXGDialog& d) { return static_cast<int>(d.DoModal()); },
            [](CXGDialog& d) -> CWnd* { return &static_cast<CGPSDlgAutoRecord&>(d).GetTimeBox(); }, "17",
            [this] { return std::to_string(Profile().AutoRecordTime); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UseModel(c.model, kGnssRover);
        Profile().Omnistar[0] = 405;
        Profile().MobileMode = 4;
        GnssSetText(Profile().MobileATInit[0], "AT&F");
        Profile().Tolerances[0].SVs = 5;
        store->SetAntennaHeight(1.8);
        Profile().AutoRecordTime = 5;
        const std::string before = c.stored();
        std::unique_ptr<CXGDialog> dialog = c.make();
        std::string afterEscape = "(not reached)";
        bool typedInto = false;
        bool stayedOpen = false;
        UiQueueIdleAction([&] {
            CWnd* box = c.box(*dialog);
            if (box == nullptr || box->GetSafeHwnd() == nullptr) {
                dialog->EndDialog(IDCANCEL);
                return;
            }
            TypeInto(*box, c.typed);
            typedInto = true;
            UiKeyPress(VK_ESCAPE);
            UiPumpUntilIdle();
            stayedOpen = dialog->GetSafeHwnd() != nullptr && dialog->IsWindowVisible();
            afterEscape = c.stored();
            // Left open, it is closed without the typed text.
            if (stayedOpen) {
                box->SetWindowText("");
                dialog->EndDialog(IDCANCEL);
            }
        });
        c.run(*dialog);
        UiPumpUntilIdle();
        EXPECT_TRUE(typedInto);
        EXPECT_EQ(afterEscape, before);
    }
}

// Enter from the first station box goes through the six boxes in order
// and then to Close, which alone takes them.
TEST_F(GnssSettingsByKeysTest, EnterWalksTheReferenceMasksBoxByBox)
{
    Profile().Omnistar[0] = 405;
    CGPSDlgRefMasks dialog;
    std::vector<int> visited;
    int storedDuringWalk = -1;
    std::vector<std::function<void()>> steps { [&] { TypeInto(dialog.GetStationBox(0), "12"); } };
    for (int i = 0; i < CGPSDlgRefMasks::kStations; ++i) {
        steps.push_back([] { UiKeyPress(VK_RETURN); });
        steps.push_back([&] {
            HWND focus = ::GetFocus();
            visited.push_back(IsPushButton(focus) ? -1 : ::GetDlgCtrlID(focus));
        });
    }
    steps.push_back([&] {
        storedDuringWalk = Profile().Omnistar[0];
        Close(dialog);
    });
    RunSteps(std::move(steps));
    dialog.DoModal();
    std::vector<int> expected;
    for (int i = 1; i < CGPSDlgRefMasks::kStations; ++i)
        expected.push_back(static_cast<int>(CGPSDlgRefMasks::IDC_FIRST_STATION) + i);
    expected.push_back(-1); // the Close button
    EXPECT_EQ(visited, expected);
    EXPECT_EQ(storedDuringWalk, 405);
    EXPECT_EQ(Profile().Omnistar[0], 12);
}

} // namespace kw_gnss_settings_by_keys_test
using namespace kw_gnss_settings_by_keys_test;
