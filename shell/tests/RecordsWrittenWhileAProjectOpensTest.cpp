// Records written while a project opens, before its raw file is open: the
// job information the crew changes through the Project Review's "Modify
// Project Information" reaches the project's raw file once it is open,
// after what the file held, and nothing is reported as unwritten; an open
// the crew cancels writes them nowhere.
#include "ProjectFixture.h"

#include "foundation/cogo_job.h"
#include "platform/win/tests/ModalSteps.h"
#include "records/CPageProjJob.h"
#include "records/CRawFile.h"

namespace kw_records_written_while_a_project_opens_test {

// What the crew types into the eight boxes, in their order.
using JobTexts = std::vector<std::string>;

// The eight notes the raw file is to hold for the texts: each label padded
// to 17 characters, then the text.
std::vector<std::string> NotesOf(const JobTexts& texts)
{
    const char* labels[] = { "Crew:", "Instrument Name:", "Instrument SN:", "Temperature:", "Pressure:", "PPM:",
        "Note 1:", "Note 2:" };
    std::vector<std::string> notes;
    for (size_t i = 0; i < texts.size(); ++i) {
        std::string label = labels[i];
        label.resize(17, ' ');
        notes.push_back("--" + label + texts[i]);
    }
    return notes;
}

std::vector<std::string> LinesOf(const std::string& bytes)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find("\r\n", start);
        if (end == std::string::npos)
            end = bytes.size();
        lines.push_back(bytes.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

class RecordsWrittenWhileAProjectOpens : public ProjectTest {
protected:
    // The review runs as the crew meets it: "Modify Project Information"
    // clicked, each box's text replaced by typing (Enter moves on to the
    // next box), OK on the page, then Continue (or Cancel) on the review.
    void ReviewChangingJobInformation(const JobTexts& texts, bool continueOpen = true)
    {
        doc->review = [texts, continueOpen](CProjectReviewDlg& review) {
            std::vector<std::function<void()>> steps;
            steps.push_back([] {
                auto* shown = ActiveDialog<CProjectReviewDlg>();
                ASSERT_NE(shown, nullptr);
                UiClickCenter(shown->GetDlgItem(CProjectReviewDlg::IDC_MODIFY_PROJECT_INFO)->GetSafeHwnd());
            });
            steps.push_back([] {
                auto* page = ActiveDialog<CPageProjJob>();
                ASSERT_NE(page, nullptr);
                UiClickCenter(page->GetBox(0).GetSafeHwnd());
            });
            for (size_t i = 0; i < texts.size(); ++i) {
                steps.push_back([i, text = texts[i], last = i + 1 == texts.size()] {
                    auto* page = ActiveDialog<CPageProjJob>();
                    ASSERT_NE(page, nullptr);
                    ASSERT_EQ(::GetFocus(), page->GetBox(static_cast<int>(i)).GetSafeHwnd()) << i;
                    // Over what the box holds.
                    UiKeyPress(VK_HOME);
                    UiKeyDown(VK_SHIFT);
                    UiKeyPress(VK_END);
                    UiKeyUp(VK_SHIFT);
                    UiTypeText(text.c_str());
                    if (!last)
                        UiKeyPress(VK_RETURN);
                });
            }
            steps.push_back([] {
                auto* page = ActiveDialog<CPageProjJob>();
                ASSERT_NE(page, nullptr);
                UiClickCenter(page->GetButton1()->GetSafeHwnd());
            });
            steps.push_back([continueOpen] {
                auto* shown = ActiveDialog<CProjectReviewDlg>();
                ASSERT_NE(shown, nullptr);
                UiClickCenter((continueOpen ? shown->GetButton1() : shown->GetButton2())->GetSafeHwnd());
            });
            RunSteps(std::move(steps));
            return static_cast<int>(review.DoModal());
        };
    }

    bool Told(const std::string& part) const { return BoxTexts().find(part) != std::string::npos; }
};

TEST_F(RecordsWrittenWhileAProjectOpens, JobInformationChangedInTheReviewReachesTheRawFile)
{
    const JobTexts first = { "Ann, Bo", "TS-16", "SN 4411", "22", "1013", "0", "windy", "" };
    ReviewChangingJobInformation(first);
    ASSERT_TRUE(Create("Site")) << BoxTexts();
    const std::string rawPath = data + "Site/Site.raw";
    EXPECT_EQ(LinesOf(Read(rawPath)), NotesOf(first));
    EXPECT_STREQ(app->GetJobSettings()->job_text[cogo_job_crew_members], "Ann, Bo");
    EXPECT_FALSE(Told("could not be written")) << BoxTexts();

    // Opened again with the temperature changed: the notes follow what the
    // file held, once each.
    ASSERT_EQ(app->GetRawFile()->WriteNote(CString("while open")), 1);
    const std::string before = Read(rawPath);
    doc->OnNewDocument();
    JobTexts second = first;
    second[cogo_job_temperature] = "35";
    ReviewChangingJobInformation(second);
    ASSERT_TRUE(doc->OnOpenDocument((data + "Site/").c_str())) << BoxTexts();
    std::vector<std::string> expected = LinesOf(before);
    for (const std::string& note : NotesOf(second))
        expected.push_back(note);
    EXPECT_EQ(LinesOf(Read(rawPath)), expected);
    EXPECT_FALSE(Told("could not be written")) << BoxTexts();
    // Records written now go straight to the file.
    ASSERT_EQ(app->GetRawFile()->WriteNote(CString("after the open")), 1);
    EXPECT_EQ(LinesOf(Read(rawPath)).back(), "--after the open");
    doc->OnNewDocument();
}

// The crew changes the job information and then cancels the review: the
// project does not open, and its notes go to no file, neither now nor into
// the next project opened.
TEST_F(RecordsWrittenWhileAProjectOpens, ACancelledOpenWritesTheNotesNowhere)
{
    ASSERT_TRUE(Create("North")) << BoxTexts();
    ASSERT_TRUE(Create("South")) << BoxTexts();
    doc->OnNewDocument();
    const std::string north = Read(data + "North/North.raw");
    const std::string south = Read(data + "South/South.raw");

    ReviewChangingJobInformation({ "Cancelled crew", "", "", "", "", "", "", "" }, false);
    EXPECT_FALSE(doc->OnOpenDocument((data + "North/").c_str()));
    EXPECT_EQ(Read(data + "North/North.raw"), north);
    EXPECT_FALSE(Told("could not be written")) << BoxTexts();

    doc->review = nullptr;
    ASSERT_TRUE(doc->OnOpenDocument((data + "South/").c_str())) << BoxTexts();
    EXPECT_EQ(Read(data + "South/South.raw"), south);
    doc->OnNewDocument();
    EXPECT_EQ(Read(data + "North/North.raw"), north);
}

} // namespace kw_records_written_while_a_project_opens_test
using namespace kw_records_written_while_a_project_opens_test;
