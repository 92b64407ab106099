// The raw file object: opening and closing, durable appends, failures that
// are reported, the rewrite with a backup, and writers on two threads.
#include "RawFileFixture.h"

#include "platform/base/PathUtil.h"
#include "platform/base/tests/FullDisk.h"
#include "records/CRawFileEditorDlg.h"
#include "shell/MainFrame.h"

#include <csignal>
#include <string>
#include <sys/resource.h>
#include <thread>

namespace kw_raw_file_test {

using RawFile = RawFileFixture;

TEST_F(RawFile, ARecordWrittenWhileClosedIsOnTheDiskAndTheFileStaysClosed)
{
    CString path = UseRawFile("survey.raw");
    EXPECT_FALSE(raw->IsOpen());
    EXPECT_EQ(raw->WriteNote("first"), 1);
    EXPECT_FALSE(raw->IsOpen());
    EXPECT_EQ(Content(path), "--first\r\n");
}

// Notes nobody asked for (an instrument's EDM mode and prism constant) are
// written whenever a project's file takes records, open on the disk or not,
// and wait for the file of a project that is opening.
TEST_F(RawFile, AProjectsFileTakesRecordsWhileClosedAndWhileItsProjectOpens)
{
    // ForgetFile leaves no path, and TakesRecords turns false with it. BeginProjectOpen alone
    // turns it true again: the note returns 1 though there is no file to hold it yet, and it is in
    // survey.raw once EndProjectOpen(true) has run with the path set.
    raw->ForgetFile();
    EXPECT_FALSE(raw->TakesRecords());
    raw->BeginProjectOpen();
    EXPECT_TRUE(raw->TakesRecords());
    EXPECT_EQ(raw->WriteNote("EDM Mode: Fine"), 1);
    const CString path = UseRawFile("survey.raw");
    EXPECT_EQ(raw->EndProjectOpen(true), 1);
    EXPECT_FALSE(raw->IsOpen());
    EXPECT_TRUE(raw->TakesRecords());
    EXPECT_EQ(Content(path), "--EDM Mode: Fine\r\n");
}

TEST_F(RawFile, OpenOnAnOpenFileNeitherReopensNorTruncates)
{
    CString path = UseRawFile("survey.raw");
    raw->WriteNote("kept");
    // Open(1) keeps what is there and appends; Open(0) starts the file empty. On a file that is
    // already open the argument has no effect, so the Open(0) below returns true and "--kept"
    // survives.
    ASSERT_TRUE(raw->Open(1));
    EXPECT_TRUE(raw->Open(0));
    raw->WriteNote("batch");
    EXPECT_TRUE(raw->IsOpen());
    raw->Close();
    EXPECT_EQ(Lines(path), (std::vector<std::string> { "--kept", "--batch" }));
    // Opened anew, the file starts empty.
    ASSERT_TRUE(raw->Open(0));
    raw->Close();
    EXPECT_EQ(Content(path), "");
}

TEST_F(RawFile, OpenAndProcessInAMissingFolderFailsAndForgetsThePath)
{
    EXPECT_FALSE(raw->OpenAndProcess(PathOf("no/such/folder/survey.raw"), 1));
    EXPECT_TRUE(raw->GetPath().IsEmpty());
}

TEST_F(RawFile, ARecordThatCannotBeWrittenIsReportedOnceAndLeavesNoPartialRecord)
{
    CString path = UseRawFile("survey.raw");
    raw->WriteNote("before");
    // The hook answers true for whatever path it is asked about, so writes fail until it is set
    // back to nullptr. The first failure puts up the box; the second returns 0 without another.
    SetFileFaultHook([](const std::string&) { return true; });
    EXPECT_EQ(raw->WriteNote("lost one"), 0);
    EXPECT_EQ(raw->WriteRecord("SP,PN%d,N 1.0000,E 2.0000,EL3.0000,--", 7), 0);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_STREQ(boxes.boxes[0].caption, "Raw File Error");
    EXPECT_NE(boxes.boxes[0].text.Find("survey.raw"), -1);

    SetFileFaultHook(nullptr);
    // A write that succeeds ends the run of failures, which is what lets the next failure show a
    // second box.
    EXPECT_EQ(raw->WriteNote("after"), 1);
    EXPECT_EQ(Lines(path), (std::vector<std::string> { "--before", "--after" }));
    // A new run of failures is reported again.
    SetFileFaultHook([](const std::string&) { return true; });
    EXPECT_EQ(raw->WriteNote("lost two"), 0);
    EXPECT_EQ(boxes.boxes.size(), 2u);
}

TEST_F(RawFile, AnAppendCutShortByAFullDiskIsTakenBack)
{
    CString path = UseRawFile("survey.raw");
    raw->WriteNote("before");
    size_t size = Content(path).size();
    // The file may grow by 5 bytes only: the write stops part way.
    struct sigaction ignore {
    }, old {};
    // Writing past RLIMIT_FSIZE raises SIGXFSZ, which by default ends the process. When it is
    // ignored, the write comes back with an error that the raw file can handle.
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGXFSZ, &ignore, &old);
    rlimit oldLimit {};
    ::getrlimit(RLIMIT_FSIZE, &oldLimit);
    // "--before\r\n" is 10 bytes, so the limit is 15 and the next record gets 5 bytes in before
    // the write fails. The hard limit is left as it was, because an unprivileged process could not
    // raise it again.
    rlimit limit { static_cast<rlim_t>(size + 5), oldLimit.rlim_max };
    ::setrlimit(RLIMIT_FSIZE, &limit);
    int written = raw->WriteNote("this record does not fit");
    ::setrlimit(RLIMIT_FSIZE, &oldLimit);
    ::sigaction(SIGXFSZ, &old, nullptr);

    // The checks wait until the limit and the signal action are restored: both hold for the whole
    // process, so a failure message sent to a file could meet the limit too.
    EXPECT_EQ(written, 0);
    EXPECT_EQ(Content(path), "--before\r\n");
    EXPECT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(raw->WriteNote("after"), 1);
    EXPECT_EQ(Lines(path), (std::vector<std::string> { "--before", "--after" }));
}

// A batch too large to hold is written out in parts, the batch going on
// after each (the file held closed between writes): a part the disk refused
// makes the whole batch fail at its end, even when the last part then found
// room.
TEST_F(RawFile, ABatchWhosePartWasRefusedIsReportedAtItsEnd)
{
    CString path = UseRawFile("survey.raw");
    const std::string longText(1000, 'x');
    raw->BeginBatch();
    int firstPart = -1;
    {
        // The first write of the batch (its first part) meets a full disk.
        FullDiskOnWrite full(1);
        // Each record takes 1004 bytes with its "--" and CRLF, so the loop offers up to about 20
        // MB to fill the batch. It stops at the first 0, the call on which a part was refused;
        // firstPart stays -1 if none is.
        for (int i = 0; i < 20000 && firstPart < 0; ++i)
            if (raw->WriteRecord("--%s", longText.c_str()) == 0)
                firstPart = i;
    }
    ASSERT_GE(firstPart, 0) << "the batch was never written out in parts";
    // The full disk ends with the scope above, so this note is accepted into a batch that is still
    // open. EndBatch puts "--last" on the disk and still returns 0, since the refused records are
    // gone.
    EXPECT_EQ(raw->WriteNote("last"), 1);
    EXPECT_EQ(Content(path), "") << "the batch ended early";
    EXPECT_EQ(raw->EndBatch(), 0);
    EXPECT_EQ(Lines(path), (std::vector<std::string> { "--last" }));
    // The next batch starts clean.
    raw->BeginBatch();
    raw->WriteNote("next");
    EXPECT_EQ(raw->EndBatch(), 1);
}

TEST_F(RawFile, WritingWithoutAProjectIsReported)
{
    EXPECT_EQ(raw->WriteNote("nowhere"), 0);
    EXPECT_EQ(boxes.boxes.size(), 1u);
}

TEST_F(RawFile, ANoteLongerThanARecordIsCutVisibly)
{
    CString path = UseRawFile("survey.raw");
    std::string note(1500, 'n');
    EXPECT_EQ(raw->WriteNote(note.c_str()), 1);
    std::vector<std::string> lines = Lines(path);
    ASSERT_EQ(lines.size(), 1u);
    // A record holds 1023 characters without its line end. The cut note has 2 for "--", 1018 of
    // its own and 3 for the dots; the one below fits exactly, as 2 + 1021 = 1023.
    EXPECT_EQ(lines[0].size(), 1023u);
    EXPECT_EQ(lines[0], "--" + std::string(1018, 'n') + "...");
    // A note that just fits is not cut.
    raw->WriteNote(std::string(1021, 'f').c_str());
    EXPECT_EQ(Lines(path)[1], "--" + std::string(1021, 'f'));
}

TEST_F(RawFile, ANoteIsOneLineWhateverItsTextHolds)
{
    CString path = UseRawFile("survey.raw");
    // A run of CR and LF characters becomes one space inside the text and nothing at either end,
    // so five line feeds alone leave just "--". A break left in would start a line without the
    // mark that makes it a note.
    const struct {
        const char* text;
        const char* line;
    } cases[] = {
        { "The scale factors cannot be computed here.\n\nSpecific Information:\nno scale",
            "--The scale factors cannot be computed here. Specific Information: no scale" },
        { "one\r\ntwo\rthree\n", "--one two three" },
        { "\n\n\n\n\n", "--" },
        { "\r\nleading", "--leading" },
        { "plain", "--plain" },
    };
    std::vector<std::string> expected;
    for (const auto& c : cases) {
        EXPECT_EQ(raw->WriteNote(c.text), 1);
        expected.push_back(c.line);
    }
    EXPECT_EQ(Lines(path), expected);
    // The file replays with nothing skipped.
    ASSERT_TRUE(raw->OpenAndProcess(path, 1));
    EXPECT_EQ(raw->GetSkippedCount(), 0) << std::string(raw->GetSkippedReport());
}

TEST_F(RawFile, ALineTornByACrashIsEndedBeforeTheNextRecord)
{
    CString path = PathOf("survey.raw");
    // The last line has no CRLF. The next append must add one first, or the file would hold
    // "AR1--next" as one record; the torn text itself stays.
    WriteBytes(path, "--whole\r\nSS,OP1,FP2,AR1");
    UseRawFile("survey.raw");
    raw->WriteNote("next");
    EXPECT_EQ(Lines(path), (std::vector<std::string> { "--whole", "SS,OP1,FP2,AR1", "--next" }));
}

TEST_F(RawFile, BackupNames)
{
    struct Case {
        const char* path;
        int number;
        const char* backup;
    };
    // The suffix goes before the extension, and a dot starts an extension only after the last "/"
    // or "\". In "/data/job.2023/survey" the dot belongs to the folder, so "_bak1" goes at the
    // end.
    const Case cases[] = {
        { "/data/survey.raw", 1, "/data/survey_bak1.raw" },
        { "/data/survey.raw", 12, "/data/survey_bak12.raw" },
        { "/data/job.2023/survey.rae", 2, "/data/job.2023/survey_bak2.rae" },
        { "/data/job.2023/survey", 1, "/data/job.2023/survey_bak1" },
        { "C:\\Jobs\\a.b\\survey", 1, "C:\\Jobs\\a.b\\survey_bak1" },
    };
    for (const Case& c : cases)
        EXPECT_STREQ(CRawFile::MakeBackupName(c.path, c.number), c.backup) << c.path;
}

TEST_F(RawFile, RewriteKeepsEveryEarlierBackupAndWritesTheFileItsOwnForm)
{
    for (bool enciphered : { false, true }) {
        const char* name = enciphered ? "survey.rae" : "survey.raw";
        CString path = UseRawFile(name, enciphered);
        raw->WriteNote("original");
        std::string original = Content(path);

        CStringArray lines;
        lines.Add("--edited");
        lines.Add("DP,PN4");
        EXPECT_EQ(raw->RewriteWithBackup(&lines), 1);
        CString first = CRawFile::MakeBackupName(path, 1);
        // The backup is compared byte for byte with the file as it stood, so it has to be in the
        // file's own form, enciphered or not.
        EXPECT_EQ(Content(first), original);

        // The second rewrite takes the next number and keeps the first backup.
        std::string edited = Content(path);
        CRawFileEditorDlg* editor = app->GetMainFrame()->GetRawFileEditor();
        editor->RemoveAllLines();
        editor->AddLine("--from the editor\n");
        // Called without a list, the rewrite takes its lines from the editor dialog, so the editor
        // is emptied and filled first.
        EXPECT_EQ(raw->RewriteWithBackup(), 1);
        EXPECT_EQ(Content(first), original);
        EXPECT_EQ(Content(CRawFile::MakeBackupName(path, 2)), edited);

        // Read back in the file's own form.
        editor->RemoveAllLines();
        ASSERT_EQ(raw->Process(CRawFile::kModeEditorLoad, CString(), 1), 1);
        ASSERT_EQ(editor->GetLineCount(), 1);
        EXPECT_STREQ(editor->GetLine(0), "--from the editor");
        editor->RemoveAllLines();
        raw->SetCipherKey(CString());
    }
}

TEST_F(RawFile, TheCipherKeyIsASetting)
{
    EXPECT_STREQ(raw->GetCipherKey(), CRawFile::kDefaultCipherKey);
    CString path = PathOf("survey.rae");
    raw->SetCipherKey("OtherKey");
    UseRawFile("survey.rae", true);
    raw->WriteNote("under another key");
    CRawFileEditorDlg* editor = app->GetMainFrame()->GetRawFileEditor();
    raw->Process(CRawFile::kModeEditorLoad, CString(), 1);
    ASSERT_EQ(editor->GetLineCount(), 1);
    EXPECT_STREQ(editor->GetLine(0), "--under another key");

    // Read with the default key, nothing of it can be used.
    editor->RemoveAllLines();
    raw->SetCipherKey(CString());
    raw->Process(CRawFile::kModeScan, CString(), 1);
    EXPECT_EQ(raw->GetSkippedCount(), 1);
    EXPECT_NE(raw->GetSkippedReport().Find("wrong key"), -1);
}

TEST_F(RawFile, WritersOnTwoThreadsKeepEveryRecordWhole)
{
    for (bool enciphered : { false, true }) {
        CString path = UseRawFile(enciphered ? "threads.rae" : "threads.raw", enciphered);
        constexpr int kEach = 150;
        auto writer = [this](const char* prefix) {
            // The tail runs from 0 to 39 characters and the number counts up, so a torn, mixed or
            // lost record shows as a line that differs from its expected text.
            for (int i = 0; i < kEach; ++i)
                raw->WriteRecord(
                    "--%s %03d %s", prefix, i, std::string(static_cast<size_t>(i % 40), 'x').c_str());
        };
        // One writer runs on a second thread and the other on this one. The join must come before
        // the file is read, or the count of 2 x 150 lines could be short.
        std::thread gnss(writer, "gnss");
        writer("ui");
        gnss.join();

        CRawFileEditorDlg* editor = app->GetMainFrame()->GetRawFileEditor();
        editor->RemoveAllLines();
        ASSERT_EQ(raw->Process(CRawFile::kModeEditorLoad, CString(), 1), 1);
        ASSERT_EQ(editor->GetLineCount(), 2 * kEach);
        int ui = 0, gnssCount = 0;
        for (int i = 0; i < editor->GetLineCount(); ++i) {
            CString line = editor->GetLine(i);
            bool isUi = line.Find("--ui ") == 0;
            // The two writers' lines may mix in whatever order, but each writer's own lines must
            // keep theirs. The reference picks that writer's counter, which gives the text
            // expected next and is then moved on by ++next.
            int& next = isUi ? ui : gnssCount;
            CString expected;
            expected.Format("--%s %03d %s", isUi ? "ui" : "gnss", next,
                std::string(static_cast<size_t>(next % 40), 'x').c_str());
            EXPECT_STREQ(line, expected);
            ++next;
        }
        EXPECT_EQ(ui, kEach);
        EXPECT_EQ(gnssCount, kEach);
        EXPECT_EQ(raw->GetSkippedCount(), 0);
        editor->RemoveAllLines();
    }
}

} // namespace kw_raw_file_test
using namespace kw_raw_file_test;
