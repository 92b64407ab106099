// The program's whole-file saves (the exports, LandXML, the automap file)
// with each file operation of the save failing in turn: the Nth write, sync,
// rename or close, once, for good, or as a write that puts down half its
// bytes. After each: the file at the save's name is either the file that was
// there before, byte for byte, or the new file whole (never a mix, never a
// temporary file left beside it); when it is the old file the user was told
// which file could not be written and that it holds what it held before (and
// never that it was saved); and once the disk is well again the next save
// writes the new file.
#include "ProjectFixture.h"

#include "exchange/CExportCoordsDlg.h"
#include "exchange/AsciiCoordinateFile.h"
#include "model/CAutomapLibrary.h"
#include "model/CCgPoint.h"
#include "model/CPointDatabase.h"
#include "platform/base/tests/FileFaults.h"
#include "ui/FileBrowserDlg.h"
#include "shell/MessageDlg.h"
#include "ui/ToolButton.h"

#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <vector>

namespace kw_whole_file_saves_under_file_faults_test {

class WholeFileSavesUnderFileFaults : public ProjectTest {
protected:
    void SetUp() override
    {
        ProjectTest::SetUp();
        // An existing file is replaced after the browser's question: yes.
        boxes.reset(); // the recorder puts back the handler it found
        boxes = std::make_unique<MessageBoxRecorder>(IDYES);
        ASSERT_TRUE(Create("Site")) << BoxTexts();
        folder = data + "Site/";
        for (const auto& [id, north] : { std::pair { "1", 1000.25 }, { "2", 1010.5 }, { "3", 1021.75 } }) {
            cogo_point_rec r;
            cogo_point_init(&r);
            std::snprintf(r.id, sizeof r.id, "%s", id);
            std::snprintf(r.code, sizeof r.code, "FENCE");
            r.north = north;
            r.east = 2000.0;
            r.elevation = 100.0;
            ASSERT_EQ(doc->m_pointDatabase.StorePoint(&r, 0, 1, cogo_role_user_entered(), 0, 0, 1, 0, 0, 1), 1);
            app->GetRawFile()->WriteStoredPoint(&r, 0);
        }
    }

    void TearDown() override
    {
        doc->OnNewDocument();
        ProjectTest::TearDown();
    }

    // The next file browser saves under `name` in the project folder; the
    // question whether to replace the file there is answered Yes.
    static void WhenBrowsing(const std::string& name)
    {
        auto named = std::make_shared<bool>(false);
        DriveActiveWindow(
            [name, named](CWnd* active) {
                if (auto* browser = dynamic_cast<CFileBrowserDlg*>(active); browser != nullptr && !*named) {
                    *named = true;
                    browser->GetNameBox().SetWindowText(name.c_str());
                    UiPumpUntilIdle();
                    UiClickCenter(browser->GetButton1()->GetSafeHwnd());
                } else if (auto* question = dynamic_cast<CMessageDlg*>(active)) {
                    question->EndDialog(IDYES);
                }
            },
            200);
    }

    // What a save's file holds that may differ from one second to the next.
    static std::string WithoutClock(const std::string& bytes)
    {
        static const std::regex attributes(R"((date|time)="[^"]*")");
        static const std::regex stamp(
            R"(DT\d\d-\d\d-\d{4} TM\d\d:\d\d:\d\d|\d\d-[A-Z][a-z][a-z]-\d\d \d\d:\d\d)");
        return std::regex_replace(std::regex_replace(bytes, attributes, "$1=\"\""), stamp, "DT TM");
    }

    std::vector<std::string> Leftovers() const
    {
        std::vector<std::string> left;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            if (entry.path().filename().string().find(".tmp-") != std::string::npos)
                left.push_back(entry.path().filename().string());
        return left;
    }

    std::string folder;
};

struct Writer {
    const char* what;
    const char* name; // the file it saves, in the project folder
    std::function<void(WholeFileSavesUnderFileFaults&, const std::string& path)> save;
};

TEST_F(WholeFileSavesUnderFileFaults, EachSaveLeavesTheOldFileOrTheNewOneWholeAndSaysWhich)
{
    auto& t = *this;
    const Writer writers[] = {
        { "field book export", "field.fbk",
            [&t](WholeFileSavesUnderFileFaults&, const std::string& path) {
                t.WhenBrowsing(std::filesystem::path(path).filename().string());
                t.app->ExportFieldbook();
            } },
        { "SDR33 export", "field.sdr",
            [&t](WholeFileSavesUnderFileFaults&, const std::string& path) {
                t.WhenBrowsing(std::filesystem::path(path).filename().string());
                t.app->ExportSdr();
            } },
        { "LandXML export", "field.xml",
            [&t](WholeFileSavesUnderFileFaults&, const std::string& path) {
                t.WhenBrowsing(std::filesystem::path(path).filename().string());
                t.app->ExportLandXml();
            } },
        { "ASCII coordinate export", "field.csv",
            [](WholeFileSavesUnderFileFaults&, const std::string& path) {
                CExportCoordsDlg dialog;
                dialog.SetOutputPath(path.c_str());
                dialog.SetLayout(AsciiCoordinateFormat::kStandard);
                dialog.SetDelimiter(',');
                dialog.SetPointList("all");
                dialog.WriteCoordinateFile();
            } },
        { "automap file", "codes_automap.csv",
            [&t](WholeFileSavesUnderFileFaults&, const std::string& path) {
                const std::string source = t.folder + "automap_source.csv";
                if (!Exists(source))
                    Write(source, "Code,Desc,Layer\r\nFENCE,Fence line,FENCES\r\nTREE,Tree,TREES\r\n");
                CAutomapLibrary library;
                ASSERT_EQ(library.Load(source.c_str()), 2);
                library.SaveCsv(path.c_str());
            } },
    };
    const std::string old = "what another save left here\r\n";
    const FileOp kinds[] = { FileOp::Write, FileOp::Sync, FileOp::Rename, FileOp::Close };
    for (const Writer& writer : writers) {
        SCOPED_TRACE(writer.what);
        const std::string path = folder + writer.name;
        // The new file as a save on a well disk writes it.
        std::filesystem::remove(path);
        boxes->boxes.clear();
        int counts[5] = {};
        {
            FailingFileOp counting = FailingFileOp::Counting(writer.name);
            writer.save(*this, path);
            for (FileOp kind : kinds)
                counts[static_cast<int>(kind)] = counting.Count(kind);
        }
        ASSERT_TRUE(Exists(path)) << BoxTexts();
        const std::string fresh = WithoutClock(Read(path));
        ASSERT_FALSE(fresh.empty());
        EXPECT_EQ(BoxTexts().find("could not be written"), std::string::npos) << BoxTexts();
        for (FileOp kind : kinds) {
            for (FailingFileOp::Mode mode :
                { FailingFileOp::Mode::Once, FailingFileOp::Mode::Sticky, FailingFileOp::Mode::Half }) {
                if (mode == FailingFileOp::Mode::Half && kind != FileOp::Write)
                    continue;
                for (int nth = 1; nth <= counts[static_cast<int>(kind)]; ++nth) {
                    for (const bool existed : { true, false }) {
                        SCOPED_TRACE(std::string(FailingFileOp::KindName(kind)) + " " + std::to_string(nth) + " fails "
                            + FailingFileOp::ModeName(mode) + (existed ? ", over an older file" : ", as a new file"));
                        std::filesystem::remove(path);
                        if (existed)
                            Write(path, old);
                        boxes->boxes.clear();
                        {
                            FailingFileOp fault(kind, nth, mode, ENOSPC, writer.name);
                            writer.save(*this, path);
                            EXPECT_TRUE(fault.Fired());
                        }
                        const std::string said = BoxTexts();
                        EXPECT_EQ(Leftovers(), std::vector<std::string>());
                        const bool now = Exists(path);
                        const std::string held = now ? WithoutClock(Read(path)) : std::string();
                        if (now && held == fresh) {
                            EXPECT_EQ(said.find("could not be written"), std::string::npos) << said;
                        } else {
                            // The file as it was: said so, with the file's name and why.
                            EXPECT_EQ(now, existed);
                            if (existed) {
                                EXPECT_EQ(held, old);
                            }
                            const std::string told = path + " could not be written: No space left on device. "
                                + (existed ? "The file holds what it held before the save." : "No file was made.");
                            EXPECT_NE(said.find(told), std::string::npos) << said;
                            EXPECT_EQ(said.find("saved as"), std::string::npos) << said;
                        }
                        // The disk is well again: the next save writes the new file.
                        boxes->boxes.clear();
                        writer.save(*this, path);
                        EXPECT_EQ(WithoutClock(Read(path)), fresh) << BoxTexts();
                        EXPECT_EQ(BoxTexts().find("could not be written"), std::string::npos) << BoxTexts();
                    }
                }
            }
        }
    }
}

} // namespace kw_whole_file_saves_under_file_faults_test
using namespace kw_whole_file_saves_under_file_faults_test;
