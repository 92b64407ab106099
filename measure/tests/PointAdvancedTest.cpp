// The advanced point settings page: the lists open on the held codes and
// give back the chosen ones; the zone is the leading number of its text.
#include "MeasureTestSupport.h"

#include "measure/CDlgEditPnts.h"
#include "measure/CPointAdvancedDlg.h"
#include "records/tests/DialogTestSupport.h"

namespace kw_point_advanced_test {

// The tests hand their step lambdas to RunSteps first and then make the modal call, so the steps
// act on whichever dialog is active while DoModal or StorePoint is still running. The helpers find
// the page through ActiveDialog and therefore belong inside a step. Results are read from the
// dialog object once the modal call has returned.
class PointAdvanced : public MeasureFixture {
protected:
    static CPointAdvancedDlg* Page() { return ActiveDialog<CPointAdvancedDlg>(); }
    static std::string Selected(UINT id)
    {
        auto* list = static_cast<CComboBox*>(Page()->GetDlgItem(id));
        const int index = list->GetCurSel();
        // GetCurSel gives -1 when nothing is selected. The marker text keeps that index away from
        // GetLBText and lets a test expect an empty selection.
        if (index < 0)
            return "(none)";
        CString text;
        list->GetLBText(index, text);
        return std::string(text);
    }
    static void Choose(UINT id, const char* text)
    {
        auto* list = static_cast<CComboBox*>(Page()->GetDlgItem(id));
        // The search covers the whole list and needs the full item text. Without a match it yields
        // -1, and SetCurSel(-1) clears the selection instead of failing. SetCurSel also sends no
        // CBN_SELCHANGE to the dialog.
        list->SetCurSel(list->FindStringExact(-1, text));
    }
};

TEST_F(PointAdvanced, OpensOnTheHeldCodesAndGivesBackTheChosenOnes)
{
    CPointAdvancedDlg page;
    page.SetDate("");
    page.SetSurveyRole(1);
    page.SetDtmState(12);
    page.SetPointType(3);
    page.SetGeometry(2);
    page.SetZone(4);
    std::vector<std::string> shown;
    // The opening texts are captured before the same step changes anything. The lambda writes to
    // `shown` by reference, so the comparison has to wait until DoModal returns.
    RunSteps({ [&] {
                  shown = { std::string(Page()->GetDlgItem(CPointAdvancedDlg::IdDate)->GetWindowTextString()),
                      Selected(CPointAdvancedDlg::IdSurveyRole), Selected(CPointAdvancedDlg::IdDtmState),
                      Selected(CPointAdvancedDlg::IdPointType), Selected(CPointAdvancedDlg::IdGeometry),
                      std::string(Page()->GetDlgItem(CPointAdvancedDlg::IdZone)->GetWindowTextString()) };
                  Choose(CPointAdvancedDlg::IdSurveyRole, "User Entered Point");
                  Choose(CPointAdvancedDlg::IdDtmState, "Do not Include");
                  Page()->GetDlgItem(CPointAdvancedDlg::IdZone)->SetWindowText("12ab");
              },
        [] { Page()->GetButton1()->SendMessage(BM_CLICK); } });
    EXPECT_EQ(page.DoModal(), IDOK);
    EXPECT_EQ(shown, std::vector<std::string>({ "", "Measured", "Ground", "Sideshot", "Curve", "4" }));
    // The codes are not list positions: "User Entered Point" is the eighth item, index 7, yet its
    // code is 6.
    EXPECT_EQ(page.GetSurveyRole(), 6);
    EXPECT_EQ(page.GetDtmState(), 2);
    // Point type and geometry were not touched in the steps, so their codes must come back as they
    // were set.
    EXPECT_EQ(page.GetPointType(), 3);
    EXPECT_EQ(page.GetGeometry(), 2);
    EXPECT_EQ(page.GetZone(), 12);
}

TEST_F(PointAdvanced, ListOrderAndZoneTexts)
{
    struct Case {
        const char* zone;
        int expected;
    };
    // The fraction is cut off, not rounded (7.9 gives 7), a minus sign counts, and text without a
    // leading number gives 0.
    const Case cases[] = { { "12ab", 12 }, { "abc", 0 }, { "", 0 }, { "7.9", 7 }, { "-3", -3 } };
    for (const Case& c : cases) {
        CPointAdvancedDlg page;
        page.SetSurveyRole(99); // no item: none selected, the value kept
        std::vector<std::string> roles;
        std::string role;
        RunSteps({ [&] {
                      auto* list = static_cast<CComboBox*>(Page()->GetDlgItem(CPointAdvancedDlg::IdSurveyRole));
                      for (int i = 0; i < list->GetCount(); ++i) {
                          CString text;
                          list->GetLBText(i, text);
                          roles.push_back(std::string(text));
                      }
                      role = Selected(CPointAdvancedDlg::IdSurveyRole);
                      Page()->GetDlgItem(CPointAdvancedDlg::IdZone)->SetWindowText(c.zone);
                  },
            [] { Page()->GetButton1()->SendMessage(BM_CLICK); } });
        ASSERT_EQ(page.DoModal(), IDOK);
        EXPECT_EQ(page.GetZone(), c.expected) << c.zone;
        EXPECT_EQ(role, "(none)");
        EXPECT_EQ(page.GetSurveyRole(), 99);
        // "Null" comes first and the rest follow alphabetically; the comparison depends on that
        // order.
        EXPECT_EQ(roles, std::vector<std::string>({ "Null", "Assistance Point", "Calculated", "Control Point",
                             "Measured", "Staked Out", "To Stake Out", "User Entered Point" }));
    }
}

TEST_F(PointAdvanced, TheStorePageUnlocksCoordinatesForAUserEnteredRole)
{
    // A measured point shows read-only coordinates until the advanced page
    // makes it a user-entered point.
    bool before = false, after = false;
    cogo_point_rec record = Point("5", 10.0, 10.0, 0.0);
    CDlgEditPnts dialog;
    RunSteps({ [&] {
                  auto* page = ActiveDialog<CDlgEditPnts>();
                  // The style is read before the click, because the click brings up the advanced
                  // page on which the next step works.
                  before = (page->GetDlgItem(CDlgEditPnts::IdAxis1)->GetStyle() & ES_READONLY) != 0;
                  page->GetDlgItem(CDlgEditPnts::IdAdvanced)->SendMessage(BM_CLICK);
              },
        [] {
            Choose(CPointAdvancedDlg::IdSurveyRole, "User Entered Point");
            Page()->GetButton1()->SendMessage(BM_CLICK);
        },
        [&] {
            auto* page = ActiveDialog<CDlgEditPnts>();
            after = (page->GetDlgItem(CDlgEditPnts::IdAxis1)->GetStyle() & ES_READONLY) != 0;
            page->GetButton2()->SendMessage(BM_CLICK);
        } });
    // `before` starts as false, so the test also fails if the first step never runs.
    dialog.StorePoint(&record, 17, nullptr, nullptr, CString());
    EXPECT_TRUE(before);
    EXPECT_FALSE(after);
    EXPECT_EQ(dialog.GetSurveyRole(), 6);
}

} // namespace kw_point_advanced_test
using namespace kw_point_advanced_test;
