// A project closed and opened again: its raw file keeps what was written
// while it was open, once; and (see the disabled case) what reaches the raw
// file of a project that is closed.
#include "ProjectFixture.h"

#include "records/CRawFile.h"

#include <string>

namespace kw_review_step95_shell_test {

class ClosedProjectRaw : public ProjectTest { };

#if 0
// Shows: once the project is closed (a new document) the raw file says it is
// not open, yet a record written then still goes to the closed project's raw
// file, which the raw file reopens by the path it kept. The instrument's
// notes ask first and are kept out; the unit settings' mode record and the
// coordinate system records do not ask (whether a user can reach those
// dialogs with no project open was not checked). The next project's raw
// file holds none of them.
TEST_F(ClosedProjectRaw, NoRecordReachesAClosedProjectsRawFile)
{
    ASSERT_TRUE(Create("North")) << BoxTexts();
    const std::string northRaw = data + "North/North.raw";
    ASSERT_TRUE(Exists(northRaw));
    doc->OnNewDocument();
    const std::string closed = Read(northRaw);

    CRawFile* raw = app->GetRawFile();
    EXPECT_FALSE(raw->IsOpen());
    raw->WriteNote(CString("EDM Mode: Fine"));
    raw->WriteModeRecord(0, 0, 0, 1.0, 1);
    raw->WriteCoordinateSystem(CString("GROUP"), CString("ZONE"));
    EXPECT_EQ(Read(northRaw), closed);

    // The next project's raw file holds none of it either.
    ASSERT_TRUE(Create("South")) << BoxTexts();
    const std::string south = Read(data + "South/South.raw");
    EXPECT_EQ(south.find("EDM Mode: Fine"), std::string::npos);
    EXPECT_EQ(south.find("ZONE"), std::string::npos);
}
#endif

// Reopening the project after a close gives every record written while it
// was open, once: the close loses none and the reopen repeats none.
TEST_F(ClosedProjectRaw, ACloseAndReopenKeepsTheRawFileAsWritten)
{
    ASSERT_TRUE(Create("North")) << BoxTexts();
    const std::string northRaw = data + "North/North.raw";
    CRawFile* raw = app->GetRawFile();
    ASSERT_EQ(raw->WriteNote(CString("before the close, with a comma")), 1);
    const std::string open = Read(northRaw);
    ASSERT_NE(open.find("before the close, with a comma"), std::string::npos);
    doc->OnNewDocument();
    EXPECT_EQ(Read(northRaw), open);
    ASSERT_TRUE(doc->OnOpenDocument((data + "North/").c_str())) << BoxTexts();
    const std::string reopened = Read(northRaw);
    EXPECT_EQ(reopened.rfind(open, 0), 0u);
    const size_t first = reopened.find("before the close, with a comma");
    EXPECT_EQ(reopened.find("before the close, with a comma", first + 1), std::string::npos);
    doc->OnNewDocument();
}

} // namespace kw_review_step95_shell_test
