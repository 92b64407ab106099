// The chain editor: points from the chooser and from a figure (new IDs
// only, in order), OK only for a chain of stored points, Cancel restores,
// delete and clear ask first, and the profile made from the chain points.
#include "RoadEditorTestSupport.h"

#include "foundation/tests/MessageBoxRecorder.h"

#include "records/CFigureDatabase.h"
#include "roads/CAlignment.h"
#include "roads/CChain.h"
#include "roads/CProfAlign.h"
#include "roads/CProfile.h"
#include "roads/VerticalElements.h"
#include "roadui/CAlignEditorDlg.h"
#include "roadui/CChainEditorDlg.h"
#include "ui/ToolButton.h"

#include <cstring>

namespace kw_chain_editor_dlg_test {

// Runs the chain editor as a modeless dialog over a chain, a road and an owner dialog that the
// fixture holds. SetUp opens it on an empty chain with four points stored in the project; tests
// then act through dialog calls, grid taps or posted figures, and read the result back from the
// chain, the grid or the road. Questions the editor asks are met by scripted answers, or by keys
// queued beforehand for the profile name, so an answer has to be in place before the call that
// asks. Tests that need a filled chain at opening call Edit again.
class ChainEditorDlgTest : public RoadEditorFixture {
protected:
    void SetUp() override
    {
        RoadEditorFixture::SetUp();
        // The last argument is the elevation. From 1 to 2 is 100 and from 2 to 3 is 50, the legs
        // that the profile test adds up to stations 100 and 150.
        ProjectPoint("1", 0.0, 0.0, 10.0);
        ProjectPoint("2", 100.0, 0.0, 12.5);
        ProjectPoint("3", 100.0, 50.0, 11.0);
        ProjectPoint("12", 300.0, 300.0, 9.0);
        dialog = std::make_unique<CChainEditorDlg>();
        dialog->ShowModeless(1);
        dialog->Edit(&chain, &road, &owner);
        UiPumpUntilIdle();
        grid = dialog->GetGrid();
    }

    void TearDown() override
    {
        // The dialog was handed pointers to chain, road and owner, so it goes first, before the
        // base fixture is torn down and before those members are destroyed.
        dialog.reset();
        RoadEditorFixture::TearDown();
    }

    std::vector<std::string> Ids() const
    {
        // Copied into std::string so that lists compare by text and a result stays as it was when
        // the chain changes later.
        std::vector<std::string> ids;
        for (const CString& id : chain.GetPointIds())
            ids.emplace_back(id);
        return ids;
    }

    bool OkEnabled()
    {
        // Pumps first, so that work still waiting for idle time has run before the button is read.
        UiPumpUntilIdle();
        return dialog->GetButton1()->IsWindowEnabled() != FALSE;
    }

    // The answer to the profile name question: Enter keeps the offered
    // name, or the given text is typed over it first.
    void AnswerName(const char* typed = nullptr)
    {
        // Must be called before CreateProfile: that call does not return until the name is
        // answered, so the keys have to be waiting. The pointer is captured, not the text, so the
        // text must live until the action runs; string literals do.
        UiQueueIdleAction([typed] {
            if (typed != nullptr) {
                // Selects the offered name, so the typed text replaces it instead of being added
                // to it.
                UiKeyChord(VK_CONTROL, 'A');
                UiTypeText(typed);
            }
            UiKeyPress(VK_RETURN);
        });
    }

    CAlignment road;
    CChain chain;
    CAlignEditorDlg owner;
    std::unique_ptr<CChainEditorDlg> dialog;
    // Borrowed from the dialog in SetUp; not to be used once TearDown has reset the dialog.
    CGridCtrl* grid = nullptr;
};

// A figure through the given point IDs.
struct TestFigure {
    // The vector gets its full size before any link is made, so the node addresses stay valid. The
    // links and first_node point into this object, so a copy would still refer to the original's
    // nodes.
    explicit TestFigure(std::initializer_list<const char*> ids)
        : nodes(ids.size())
    {
        size_t i = 0;
        for (const char* id : ids) {
            // Zeroing leaves next and previous null at the two ends, and keeps the ID terminated,
            // since strncpy fills at most all but the last byte.
            std::memset(&nodes[i], 0, sizeof nodes[i]);
            std::strncpy(nodes[i].point.id, id, sizeof nodes[i].point.id - 1);
            nodes[i].figure = &figure;
            if (i > 0) {
                nodes[i - 1].next = &nodes[i];
                nodes[i].previous = &nodes[i - 1];
            }
            ++i;
        }
        std::memset(&figure, 0, sizeof figure);
        figure.first_node = nodes.data();
        figure.node_count = static_cast<int32_t>(nodes.size());
    }
    FigureRecord figure;
    std::vector<FigureNode> nodes;
};

} // namespace kw_chain_editor_dlg_test
using namespace kw_chain_editor_dlg_test;

TEST_F(ChainEditorDlgTest, PointsAndFiguresAddOnlyNewIds)
{
    CChainEditorDlg::OnPointPicked(2382, theLandXmlDocument.FindPoint("2"));
    CChainEditorDlg::OnPointPicked(2382, theLandXmlDocument.FindPoint("2"));
    EXPECT_EQ(Ids(), (std::vector<std::string> { "2" }));
    TestFigure figure({ "1", "2", "3" });
    dialog->GetFigureRequester()->OnNotify(2382, &figure.figure, 0, 0);
    // Point 2 was there already and keeps its place; 1 and 3 follow in the figure's order.
    EXPECT_EQ(Ids(), (std::vector<std::string> { "2", "1", "3" }));
    // The same figure picked again adds nothing; no figure adds nothing.
    dialog->GetFigureRequester()->OnNotify(2382, &figure.figure, 0, 0);
    dialog->GetFigureRequester()->OnNotify(2382, nullptr, 0, 0);
    EXPECT_EQ(Ids(), (std::vector<std::string> { "2", "1", "3" }));
    // Three points and the header row, so point n of the chain is in grid row n.
    ASSERT_EQ(grid->GetRowCount(), 4);
    EXPECT_EQ(Text(grid, 2, 0), "1");
    // Column 1 shows the second coordinate given to ProjectPoint and column 2 the first: point 3
    // was stored as 100, 50.
    EXPECT_EQ(Text(grid, 3, 1), std::string(units->FormatDistance(50.0, 0, 0, 0, -1)));
    EXPECT_EQ(Text(grid, 3, 2), std::string(units->FormatDistance(100.0, 0, 0, 0, -1)));
    EXPECT_EQ(grid->GetItemImage(1, 0), 20);
}

TEST_F(ChainEditorDlgTest, OkNeedsAChainOfStoredPointsAndCancelRestores)
{
    // Put in before Edit, so that it belongs to the state Cancel goes back to.
    chain.GetPointIds().emplace_back("1");
    dialog->Edit(&chain, &road, &owner);
    dialog->RemovePoint("1");
    dialog->UpdateButtons();
    EXPECT_FALSE(OkEnabled()); // empty
    dialog->AddPoint("99", 1);
    EXPECT_FALSE(OkEnabled()); // an ID that names no point
    EXPECT_EQ(grid->GetItemImage(1, 0), 29);
    EXPECT_EQ(Text(grid, 1, 1), "");
    // Called directly, past the disabled button: the handler itself refuses, without a message.
    dialog->OnOK();
    EXPECT_TRUE(dialog->IsWindowVisible());
    EXPECT_TRUE(scripted.shown.empty());
    // The empty ID does not hold OK back: once 99 is gone, stored point 3 is enough.
    dialog->AddPoint("", 1);
    dialog->AddPoint("3", 1);
    dialog->RemovePoint("99");
    EXPECT_TRUE(OkEnabled());

    dialog->SendMessage(WM_COMMAND, IDCANCEL, 0);
    EXPECT_FALSE(dialog->IsWindowVisible());
    EXPECT_EQ(Ids(), (std::vector<std::string> { "1" }));
    EXPECT_EQ(owner.GetSelectedElement(), &chain);
}

TEST_F(ChainEditorDlgTest, DeleteAndClearAskFirst)
{
    for (const char* id : { "1", "12", "3" })
        dialog->AddPoint(id, 1);
    // Delete needs a selected row, and adding points selects none.
    EXPECT_FALSE(dialog->GetToolButton(CChainEditorDlg::IdDelete)->IsWindowEnabled());
    Tap(grid, 2, 0);
    EXPECT_EQ(dialog->GetSelectedRow(), 2);
    EXPECT_TRUE(dialog->GetToolButton(CChainEditorDlg::IdDelete)->IsWindowEnabled());
    // One answer serves one box. The second OnDelete finds the list used up and gets the default.
    scripted.answers = { IDCANCEL };
    dialog->OnDelete();
    ASSERT_EQ(scripted.shown.size(), 1u);
    EXPECT_EQ(std::string(scripted.shown[0].text), "Point 12 will be removed from chain. Press OK to confirm.");
    EXPECT_EQ(Ids(), (std::vector<std::string> { "1", "12", "3" }));
    dialog->OnDelete(); // answered OK
    EXPECT_EQ(Ids(), (std::vector<std::string> { "1", "3" }));
    // The deletion also drops the selection, so a second press cannot take the next point.
    EXPECT_FALSE(dialog->GetToolButton(CChainEditorDlg::IdDelete)->IsWindowEnabled());

    scripted.answers = { IDCANCEL };
    dialog->OnClear();
    EXPECT_EQ(Ids().size(), 2u);
    dialog->OnClear();
    EXPECT_TRUE(Ids().empty());
    EXPECT_EQ(grid->GetRowCount(), 1);
}

// Clearing the chain and removing a point of it lose the chain's points:
// both questions open on Cancel, so Enter keeps the chain.
TEST_F(ChainEditorDlgTest, ClearAndRemoveOpenOnCancel)
{
    for (const char* id : { "1", "12", "3" })
        dialog->AddPoint(id, 1);
    Tap(grid, 2, 0);
    MessageBoxRecorder asked(IDCANCEL);
    dialog->OnDelete();
    dialog->OnClear();
    ASSERT_EQ(asked.boxes.size(), 2u);
    for (const auto& box : asked.boxes) {
        SCOPED_TRACE(std::string(box.text));
        // The low four bits of the style hold the button set. With OK and Cancel, the second
        // button is Cancel, which MB_DEFBUTTON2 makes the default.
        EXPECT_EQ(box.style & 0x0F, static_cast<UINT>(MB_OKCANCEL));
        EXPECT_NE(box.style & MB_DEFBUTTON2, 0u);
    }
    EXPECT_EQ(Ids(), (std::vector<std::string> { "1", "12", "3" }));
}

TEST_F(ChainEditorDlgTest, ProfileFromTheChainPoints)
{
    for (const char* id : { "1", "99", "2", "3" })
        chain.GetPointIds().emplace_back(id);
    // With a start of 0, stations equal the distance run along the chain.
    chain.SetStaStart(0.0);
    dialog->Edit(&chain, &road, &owner);
    AnswerName();
    ASSERT_EQ(dialog->CreateProfile(), 1);
    CProfile* profile = road.GetProfiles().Find("Profile1");
    ASSERT_NE(profile, nullptr);
    CProfAlign* vertical = profile->GetProfAlignCollection().Find("Profile1");
    ASSERT_NE(vertical, nullptr);
    EXPECT_EQ(road.GetRoadSettings().profile, vertical);
    EXPECT_EQ(std::string(road.GetRoadSettings().profileName), "Profile1");
    // 99 names no point: skipped without breaking the distances.
    const std::vector<CLandXmlElement*>& pvis = vertical->GetElements().GetOrder();
    ASSERT_EQ(pvis.size(), 3u);
    // 1 to 2 gives 100, and 2 to 3 adds 50 for 150; 99 between them adds neither a PVI nor length.
    const double stations[3] = { 0.0, 100.0, 150.0 };
    const double elevations[3] = { 10.0, 12.5, 11.0 };
    for (size_t i = 0; i < 3; ++i) {
        auto* pvi = static_cast<CPVI*>(pvis[i]);
        EXPECT_NEAR(pvi->GetStation(), stations[i], 1e-9) << i;
        EXPECT_NEAR(pvi->GetRawElevation(), elevations[i], 1e-9) << i;
    }
}

TEST_F(ChainEditorDlgTest, TheNextFreeNameIsOfferedAndATakenNameAsksFirst)
{
    chain.GetPointIds().emplace_back("1");
    for (const char* name : { "Profile1", "Profile2" })
        road.GetProfiles().SetAt(name, new CProfile(&road.GetProfiles()));
    AnswerName();
    ASSERT_EQ(dialog->CreateProfile(), 1);
    EXPECT_NE(road.GetProfiles().Find("Profile3"), nullptr);

    // A taken name: No keeps the profile there.
    CProfile* first = road.GetProfiles().Find("Profile1");
    // Drops boxes recorded so far, so the count below covers only the replace question.
    scripted.shown.clear();
    scripted.answers = { IDNO };
    AnswerName("Profile1");
    EXPECT_EQ(dialog->CreateProfile(), 0);
    ASSERT_EQ(scripted.shown.size(), 1u);
    EXPECT_EQ(std::string(scripted.shown[0].text), "Profile 'Profile1' already exists. Replace it?");
    EXPECT_EQ(road.GetProfiles().Find("Profile1"), first);
    // Yes replaces it, and the road uses the new one.
    AnswerName("Profile1");
    EXPECT_EQ(dialog->CreateProfile(), 1);
    // Looked up again, because the earlier pointer may not outlive the replacement.
    CProfile* replaced = road.GetProfiles().Find("Profile1");
    ASSERT_NE(replaced, nullptr);
    EXPECT_EQ(road.GetRoadSettings().profile, replaced->GetProfAlignCollection().Find("Profile1"));
    // Profile1, Profile2 and Profile3: replacing adds no entry.
    EXPECT_EQ(road.GetProfiles().GetCount(), 3);
}

TEST_F(ChainEditorDlgTest, OkAsksForAProfileAndClosesEitherWay)
{
    dialog->AddPoint("1", 1);
    dialog->AddPoint("2", 1);
    scripted.answers = { IDNO };
    // No declines only the profile; the chain is still accepted with its points.
    dialog->SendMessage(WM_COMMAND, IDOK, 0);
    ASSERT_EQ(scripted.shown.size(), 1u);
    EXPECT_EQ(std::string(scripted.shown[0].caption), "Create Profile?");
    EXPECT_FALSE(dialog->IsWindowVisible());
    EXPECT_EQ(road.GetProfiles().GetCount(), 0);
    EXPECT_EQ(Ids(), (std::vector<std::string> { "1", "2" }));
    EXPECT_EQ(owner.GetSelectedElement(), &chain);
}

TEST_F(ChainEditorDlgTest, AFigureOfFiveThousandPointsAndOneTwice)
{
    std::vector<std::string> ids;
    for (int i = 0; i < 5000; ++i)
        ids.push_back("P" + std::to_string(i));
    std::vector<const char*> names;
    for (const std::string& id : ids)
        names.push_back(id.c_str());
    TestFigure figure({});
    // Sized once before linking, as growth would move the nodes. The node count stays 0 and
    // previous stays null, so the points are reached by following next from first_node to the null
    // at the end.
    figure.nodes.resize(names.size());
    for (size_t i = 0; i < names.size(); ++i) {
        std::memset(&figure.nodes[i], 0, sizeof figure.nodes[i]);
        std::strncpy(figure.nodes[i].point.id, names[i], sizeof figure.nodes[i].point.id - 1);
        figure.nodes[i].next = i + 1 < names.size() ? &figure.nodes[i + 1] : nullptr;
    }
    figure.figure.first_node = figure.nodes.data();
    dialog->GetFigureRequester()->OnNotify(2382, &figure.figure, 0, 0);
    dialog->GetFigureRequester()->OnNotify(2382, &figure.figure, 0, 0);
    ASSERT_EQ(chain.GetPointIds().size(), 5000u);
    EXPECT_EQ(std::string(chain.GetPointIds().back()), "P4999");
    EXPECT_EQ(grid->GetRowCount(), 5001);
    // None of them is a stored point: OK stays off.
    EXPECT_FALSE(OkEnabled());
}
