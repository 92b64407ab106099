// Every writer of a project's files on a disk that is full for one write and
// then has room again, and on a project whose files were deleted while it
// was open. After each: the refusal said why, the next store works, every
// point acknowledged before is in the point table and in the raw file, the
// table's header counts exactly the records the file holds, and a project
// rebuilt from the raw file alone holds the table's points.
#include "ProjectFixture.h"

#include "measure/CDlgEditPnts.h"
#include "measure/CSetupManager.h"
#include "model/CCgPoint.h"
#include "model/CPointDatabase.h"
#include "platform/base/tests/DiskFillsMidWrite.h"
#include "platform/base/tests/FullDisk.h"
#include "platform/win/tests/ModalSteps.h"
#include "records/CFeatureList.h"
#include "records/CFigureDatabase.h"
#include "records/CRawFile.h"
#include "shell/UnitSettingsDlg.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace kw_full_disk_writers_test {

class FullDiskWritersTest : public SiteProjectTest {
protected:
    void SetUp() override
    {
        SiteProjectTest::SetUp();
        formerList = app->GetFeatureList();
    }

    void TearDown() override
    {
        app->SetFeatureListLoaded(0);
        app->SetFeatureList(formerList);
        SiteProjectTest::TearDown();
    }

    // A feature list of one feature, Tree, whose attribute Species goes to
    // the table TREES in the project folder; attribute entry types `typed`.
    void LoadTrees()
    {
        Write(folder + "trees.fea",
            "$Quorrin Feature File\r\n$Ver,2.0,\r\n$#Features:,1,\r\n$F1\r\nTree,,1,,,,TREES,\r\n"
            "1,Species Name,20,\r\n100,SPECIES,1,Oak,\r\n");
        ASSERT_EQ(trees.Parse((folder + "trees.fea").c_str()), 1);
        app->SetFeatureList(&trees);
        app->SetFeatureListLoaded(1);
        trees.SetEntryDialogRunner([](CFeatureList* list, const CString&) -> int {
            FeatureDef tree;
            list->GetFeature(tree, 0);
            (*tree.attributes)[0].textOptions->front().value = typed;
            list->SetSelectedFeature(0);
            return IDOK;
        });
    }

    // The species the attribute table holds for the point, or "" for none.
    std::string Species(const std::string& id)
    {
        if (trees.FindPointRecord(id.c_str()) != 1)
            return std::string();
        FeatureDef tree;
        trees.GetFeature(tree, 0);
        return std::string((*tree.attributes)[0].textOptions->front().value);
    }

    // The IDs of the figure's nodes, first to last.
    std::vector<std::string> Nodes(int number)
    {
        std::vector<std::string> ids;
        const FigureRecord* figure = app->GetFigureDatabase()->FindFigure(number);
        for (const FigureNode* node = figure != nullptr ? figure->first_node : nullptr; node != nullptr;
             node = node->next)
            ids.push_back(node->point.id);
        return ids;
    }

    // A point stored as the tools store one: the table first, then its raw
    // record. True when both took it: the crew was told it is kept.
    bool StoreNew(const std::string& id, double north)
    {
        cogo_point_rec r = FencePoint(id, north);
        if (Points().StorePoint(&r, 0, 1, cogo_role_user_entered(), 0, 0, 1, 0, 0, 1) != 1)
            return false;
        return Raw()->WriteStoredPoint(&r, 0) == 1;
    }

    // Stores a point under the next free number, which the test needs to be
    // taken, and counts it among the points acknowledged.
    void StoreKept(PointNorthings& kept, int& next)
    {
        const std::string id = std::to_string(next++);
        const double north = 1000.0 + next;
        ASSERT_TRUE(StoreNew(id, north)) << BoxTexts();
        kept[id] = north;
    }

    // The crew's edit of a stored point, as the browser writes it.
    bool Edit(const std::string& id, double north)
    {
        CCgPoint* point = Points().FindPoint(id.c_str());
        if (point == nullptr)
            return false;
        cogo_point_rec r;
        point->ToCogoPoint(&r);
        r.north = north;
        if (Points().StorePoint(&r, 1, 1, 0, 0, point->GetPntSurv(), 1, 0, 0, 0) != 1)
            return false;
        return Raw()->WriteEditedPoint(Points().FindPoint(id.c_str())) == 1;
    }

    bool Delete(const std::string& id)
    {
        CCgPoint* point = Points().FindPoint(id.c_str());
        if (point == nullptr || !Points().DeletePoint(point))
            return false;
        return Raw()->WriteDeletePoint(id.c_str()) == 1;
    }

    std::string CurrentIdText() const
    {
        CString id;
        app->GetSetupManager()->GetCurrentPointIdText(id);
        return id.str();
    }


    CFeatureList trees;
    CFeatureList* formerList = nullptr;
    static inline CString typed;
};

// Each writer, with the disk full at each of its writes in turn.
TEST_F(FullDiskWritersTest, EveryWriterOnAFullDiskKeepsWhatWasAcknowledgedAndTheNextStoreWorks)
{
    struct Case {
        const char* name;
        const char* file; // the file whose writes fill the disk
        int writes; // the writer's writes to it: each fails in one run
    };
    const Case cases[] = {
        { "store", "Site.dbf", 2 },
        { "edit", "Site.dbf", 2 },
        { "delete", "Site.dbf", 1 },
        { "import", "Site.raw", 2 },
        { "import", "Site.dbf", 2 },
        { "settings", "Site.ini", 1 },
        { "figure node", "Site_figures.dbf", 2 },
        { "attributes", "TREES.dbf", 2 },
        { "attributes again", "TREES.dbf", 2 },
    };
    PointNorthings kept;
    int next = 7;
    for (int i = 0; i < 12; ++i)
        StoreKept(kept, next);
    // A line through two of the points, and the attributes of one: both
    // acknowledged.
    LoadTrees();
    std::vector<std::string> nodes;
    int line = 0;
    for (const char* id : { "7", "8" }) {
        cogo_point_rec r;
        ASSERT_EQ(Points().GetPointRecord(&r, id), 1);
        FigureRecord* figure = app->GetFigureDatabase()->AddPointToFigure(
            &r, 2332, nullptr, app->GetFigureDatabase()->FindFigure(line), 0, 0);
        ASSERT_NE(figure, nullptr) << BoxTexts();
        line = figure->number;
        nodes.push_back(id);
    }
    std::map<std::string, std::string> species;
    typed = "Oak 9";
    trees.EditPointAttributes(1, "9", "");
    trees.StorePointAttributes("9");
    ASSERT_EQ(Species("9"), "Oak 9") << BoxTexts();
    species["9"] = "Oak 9";
    for (const Case& c : cases) {
        for (int nth = 1; nth <= c.writes; ++nth) {
            SCOPED_TRACE(std::string(c.name) + ", write " + std::to_string(nth) + " to " + c.file + " fails");
            boxes->boxes.clear();
            const std::string some = kept.rbegin()->first;
            bool done = false;
            {
                FullDiskOnWrite full(nth, c.file);
                const std::string name = c.name;
                if (name == "store") {
                    const std::string id = std::to_string(next++);
                    done = StoreNew(id, 5.0);
                    if (done)
                        kept[id] = 5.0;
                } else if (name == "edit") {
                    done = Edit(some, 7.0);
                    if (done)
                        kept[some] = 7.0;
                } else if (name == "delete") {
                    done = Delete(some);
                    if (done)
                        kept.erase(some);
                } else if (name == "import") {
                    PointNorthings file;
                    for (int k = 0; k < 3; ++k)
                        file[std::to_string(next++)] = 3.0;
                    const int stored = ImportPoints(file);
                    done = stored == static_cast<int>(file.size());
                    // The points the import reports stored are acknowledged
                    // (a line the table refused was named and passed by).
                    int held = 0;
                    for (const auto& entry : file)
                        if (Points().FindPoint(entry.first.c_str()) != nullptr) {
                            kept.insert(entry);
                            ++held;
                        }
                    EXPECT_EQ(held, stored);
                    if (std::string(c.file) == "Site.raw") {
                        // Where the import stopped and why.
                        EXPECT_EQ(stopReason, "The import stopped at line 1: the raw file could not be written: No "
                                              "space left on device. No point from that line on was stored.");
                    }
                } else if (name == "figure node") {
                    // A point joined to the line (not its last node again).
                    std::string id = kept.begin()->first;
                    if (id == nodes.back())
                        id = std::next(kept.begin())->first;
                    cogo_point_rec r;
                    Points().GetPointRecord(&r, id.c_str());
                    CFigureDatabase* figures = app->GetFigureDatabase();
                    done = figures->AddPointToFigure(&r, 2332, nullptr, figures->FindFigure(line), 0, 0) != nullptr
                        && Nodes(line).size() == nodes.size() + 1;
                    if (done)
                        nodes.push_back(id);
                    EXPECT_EQ(Nodes(line), nodes) << "a refused node is not in the line";
                } else if (name == "attributes" || name == "attributes again") {
                    // A point's first attributes (a record appended), or a
                    // change of a point's attributes (its record written,
                    // then the header that dates the change).
                    const bool first = name == "attributes";
                    auto without = std::find_if(
                        kept.begin(), kept.end(), [&](const auto& entry) { return species.count(entry.first) == 0; });
                    const std::string id = first ? without->first : species.begin()->first;
                    const std::string value = (first ? "Ash " : "Elm ") + id;
                    typed = value.c_str();
                    trees.EditPointAttributes(1, id.c_str(), "");
                    trees.StorePointAttributes(id.c_str());
                    done = Species(id) == value;
                    if (done)
                        species[id] = value;
                    EXPECT_EQ(boxes->boxes.size(), 1u) << "one refusal, one message: " << BoxTexts();
                    EXPECT_TRUE(Told("the attributes of point " + id + " are not stored.")) << BoxTexts();
                } else {
                    done = doc->WriteProjectSettings() == TRUE;
                }
                EXPECT_TRUE(full.Fired());
            }
            EXPECT_FALSE(done) << "the full disk went unnoticed";
            EXPECT_TRUE(Told("No space left on device")) << BoxTexts();
            EXPECT_NE(Points().FindPoint(some.c_str()), nullptr);
            if (Points().FindPoint(some.c_str()) != nullptr) {
                EXPECT_EQ(Points().FindPoint(some.c_str())->GetY(), kept[some]) << "a refused edit changes nothing";
            }
            // With room again, the next store works.
            boxes->boxes.clear();
            StoreKept(kept, next);
            EXPECT_EQ(BoxTexts(), "");
            for (const auto& [id, value] : species) {
                if (kept.count(id) != 0) {
                    EXPECT_EQ(Species(id), value) << "the attributes of point " << id;
                }
            }
            ExpectProjectHolds(kept);
            EXPECT_EQ(Nodes(line), nodes) << "the line as the project opens again";
        }
    }
}

// The project's files deleted while it is open: a store says so and makes
// no file anew (an empty raw file would hold the point before any header of
// the project, and the table's record would go into the nameless file).
TEST_F(FullDiskWritersTest, AStoreIntoAProjectWhoseFilesWereDeletedSaysSoAndMakesNoFile)
{
    ASSERT_TRUE(StoreNew("1", 1000.0));
    std::filesystem::remove_all(folder);
    boxes->boxes.clear();
    EXPECT_FALSE(StoreNew("2", 1001.0));
    EXPECT_TRUE(Told("deleted or replaced while the table was open")) << BoxTexts();
    EXPECT_EQ(Points().FindPoint("2"), nullptr);
    EXPECT_FALSE(Exists(folder)) << "nothing is made anew";
    // The next store says so again.
    boxes->boxes.clear();
    EXPECT_FALSE(StoreNew("3", 1002.0));
    EXPECT_TRUE(Told("deleted or replaced")) << BoxTexts();
}

TEST_F(FullDiskWritersTest, ARawFileDeletedWhileTheProjectIsOpenIsNotMadeAgainWithoutItsHeader)
{
    ASSERT_TRUE(StoreNew("1", 1000.0));
    ASSERT_EQ(::unlink((folder + "Site.raw").c_str()), 0);
    boxes->boxes.clear();
    EXPECT_FALSE(StoreNew("2", 1001.0));
    EXPECT_TRUE(Told("The raw file " + folder + "Site.raw could not be written: the file was deleted while the "
                     "project was open. Records are not being saved."))
        << BoxTexts();
    EXPECT_FALSE(Exists(folder + "Site.raw"));
    // An import takes nothing either, and says why.
    EXPECT_EQ(ImportPoints({ { "3", 1003.0 } }), 0);
    EXPECT_EQ(stopReason, "The import stopped at line 1: the raw file could not be written: the file was deleted "
                          "while the project was open. No point from that line on was stored.");
    EXPECT_EQ(Points().FindPoint("3"), nullptr);
    EXPECT_FALSE(Exists(folder + "Site.raw"));
}

// A store through the store page whose raw record cannot be written is all
// or nothing: the table, the line and the attributes are put back as they
// were, the crew is told why, and the page opens again on the values typed;
// stored again with room, the point is in the table and the raw file.
TEST_F(FullDiskWritersTest, AStoreWhoseRawRecordCannotBeWrittenIsPutBackWhole)
{
    struct Case {
        const char* name;
        const char* id; // typed in the page
        bool replaces;
    };
    const Case cases[] = {
        { "a new point", "19", false },
        { "a store over an existing ID", "18", true },
    };
    PointNorthings kept;
    for (int i = 7; i <= 18; ++i) {
        ASSERT_TRUE(StoreNew(std::to_string(i), 1000.0 + i)) << BoxTexts();
        kept[std::to_string(i)] = 1000.0 + i;
    }
    LoadTrees();
    typed = "Oak";
    trees.EditPointAttributes(1, "18", "");
    trees.StorePointAttributes("18");
    ASSERT_EQ(Species("18"), "Oak");
    app->SetPromptNewDesc(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes->boxes.clear();
        app->SetFeatureListLoaded(1);
        app->SetLineMode(2332);
        CFigureDatabase* figures = app->GetFigureDatabase();
        const int figuresBefore = figures->GetFigureCount();
        const std::string speciesBefore = Species(c.id);
        const std::string idBefore = CurrentIdText();
        typed = "Ash";
        struct Seen {
            bool open = false;
            std::string id, north;
            bool inTable = false;
            double tableNorth = 0.0;
            int figureCount = 0;
            std::string species;
            std::string currentId;
            std::string told;
        } seen;
        RunSteps({ [&c] {
                      auto* page = ActiveDialog<CDlgEditPnts>();
                      page->GetDlgItem(CDlgEditPnts::IdPointId)->SetWindowText(c.id);
                      page->GetDlgItem(CDlgEditPnts::IdAxis1)->SetWindowText("5100");
                      page->GetDlgItem(CDlgEditPnts::IdAxis2)->SetWindowText("2100");
                      page->GetDlgItem(CDlgEditPnts::IdAttributes)->SendMessage(BM_CLICK);
                      page->GetButton1()->SendMessage(BM_CLICK);
                  },
            [&] {
                // The page open again after the refusal.
                auto* page = ActiveDialog<CDlgEditPnts>();
                seen.open = page != nullptr;
                if (page != nullptr) {
                    seen.id = page->GetDlgItem(CDlgEditPnts::IdPointId)->GetWindowTextString().str();
                    seen.north = page->GetDlgItem(CDlgEditPnts::IdAxis1)->GetWindowTextString().str();
                }
                const CCgPoint* point = Points().FindPoint(c.id);
                seen.inTable = point != nullptr;
                seen.tableNorth = point != nullptr ? point->GetY() : 0.0;
                seen.figureCount = figures->GetFigureCount();
                seen.species = Species(c.id);
                seen.currentId = CurrentIdText();
                seen.told = boxes->boxes.empty() ? std::string() : std::string(boxes->boxes.back().text);
                boxes->boxes.clear();
                // With room again, stored as typed (the attributes entered
                // again).
                if (page != nullptr) {
                    page->GetDlgItem(CDlgEditPnts::IdAttributes)->SendMessage(BM_CLICK);
                    page->GetButton1()->SendMessage(BM_CLICK);
                }
            },
            [] {
                if (auto* page = ActiveDialog<CDlgEditPnts>())
                    page->GetButton2()->SendMessage(BM_CLICK);
            } });
        {
            FullDiskOnWrite full(1, "Site.raw");
            CDlgEditPnts dialog;
            EXPECT_EQ(dialog.EnterPoints(), 1);
            EXPECT_TRUE(full.Fired());
        }
        UiPumpUntilIdle();
        EXPECT_EQ(seen.told, "Point " + std::string(c.id) + " is not stored: the raw file " + folder
                + "Site.raw could not be written: No space left on device. The project is as it was before the "
                  "store; the values entered are kept for the next store.");
        EXPECT_TRUE(seen.open);
        EXPECT_EQ(seen.id, c.id);
        EXPECT_EQ(seen.north.rfind("5100.000", 0), 0u) << seen.north;
        EXPECT_EQ(seen.inTable, c.replaces);
        if (c.replaces) {
            EXPECT_EQ(seen.tableNorth, kept[c.id]) << "the point replaced is back";
        }
        EXPECT_EQ(seen.figureCount, figuresBefore) << "no line was begun";
        EXPECT_EQ(seen.species, speciesBefore);
        EXPECT_EQ(seen.currentId, idBefore) << "the ID is not moved on";
        // The store made with room again is whole.
        EXPECT_FALSE(Told("not stored")) << BoxTexts();
        ASSERT_NE(Points().FindPoint(c.id), nullptr);
        EXPECT_DOUBLE_EQ(Points().FindPoint(c.id)->GetY(), 5100.0);
        EXPECT_EQ(Species(c.id), "Ash");
        kept[c.id] = 5100.0;
        ExpectProjectHolds(kept);
    }
}

// Processing the raw file into a point table that refuses every write (a
// full disk) tells the crew once how many points were not stored and why,
// goes on to the end of the file, and leaves the table as it was.
TEST_F(FullDiskWritersTest, ProcessingOnAFullDiskSaysOnceHowManyPointsWereRefused)
{
    PointNorthings kept;
    for (int i = 1; i <= 12; ++i) {
        ASSERT_TRUE(StoreNew(std::to_string(i), 1000.0 + i)) << BoxTexts();
        kept[std::to_string(i)] = 1000.0 + i;
    }
    boxes->boxes.clear();
    SetFileFaultHook([](const std::string& path) {
        return path.find("Site.dbf") != std::string::npos;
    });
    const bool processed = Raw()->OpenAndProcess((folder + "Site.raw").c_str(), CRawFile::kModeRecomputeUpdate);
    SetFileFaultHook(nullptr);
    ASSERT_TRUE(processed);
    ASSERT_EQ(boxes->boxes.size(), 1u) << BoxTexts();
    EXPECT_EQ(BoxTexts(), "12 points of the raw file were not stored: the point table could not be written (the "
                          "record cannot be written: No space left on device): 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 and 2 "
                          "more. Processing went on to the end of the raw file, which keeps every point: process it again "
                          "once the disk has room.\n");
    EXPECT_EQ(Held(Points()), kept);
    ExpectProjectHolds(kept);
}

// A record the disk fills up in the middle of, in the point table and in the
// raw file: the store is refused and says why, the file the disk cut holds
// no torn record (the next record would run into it), the next store works,
// and the raw file rebuilds every point acknowledged.
TEST_F(FullDiskWritersTest, AStoreTheDiskCutsPartWayLeavesNoTornRecordAndTheNextStoreWorks)
{
    PointNorthings kept;
    int next = 7;
    for (int i = 0; i < 12; ++i)
        StoreKept(kept, next);
    for (const std::string file : { "Site.dbf", "Site.raw" }) {
        SCOPED_TRACE(file + " cut part way");
        if (file == "Site.raw") {
            // The disk's limit falls in the raw file's record only while
            // the raw file is the larger of the two.
            const std::string note(200, 'n');
            while (Read(folder + "Site.raw").size() < Read(folder + "Site.dbf").size() + 16384)
                ASSERT_EQ(Raw()->WriteNote(note.c_str()), 1);
        }
        const std::string before = Read(folder + file);
        if (file == "Site.dbf") {
            ASSERT_LT(Read(folder + "Site.raw").size(), before.size());
        }
        boxes->boxes.clear();
        bool done = true;
        {
            DiskFillsMidWrite full(before.size() + 10);
            done = StoreNew(std::to_string(next++), 5.0);
        }
        EXPECT_FALSE(done) << "the cut record went unnoticed";
        EXPECT_TRUE(Told("File too large")) << BoxTexts();
        EXPECT_EQ(Read(folder + file), before) << "a torn record stayed in the file";
        boxes->boxes.clear();
        StoreKept(kept, next);
        EXPECT_EQ(BoxTexts(), "");
        for (const auto& entry : kept)
            EXPECT_NE(Points().FindPoint(entry.first.c_str()), nullptr) << entry.first;
        EXPECT_EQ(Rebuilt(), kept) << "the project rebuilt from its raw file";
        EXPECT_EQ(BoxTexts(), "") << "a record of the raw file could not be read back";
    }
    ExpectHeaderCountsRecords();
}

// Save As Default in Unit Settings with the settings file's disk full: the
// crew is told why each time it is pressed (not only the first time in a
// run), and never that the defaults were saved; with room again it saves.
TEST_F(FullDiskWritersTest, SaveAsDefaultOnAFullDiskSaysWhyEachTimeAndNeverThatItSaved)
{
    const std::string saved = "Default settings have been saved.";
    std::vector<std::string> texts;
    std::unique_ptr<FullDiskOnWrite> full;
    CUnitSettingsDlg dialog;
    auto press = [&](bool diskFull) {
        full.reset();
        if (diskFull)
            full = std::make_unique<FullDiskOnWrite>(1, "Bramcot.ini");
        boxes->boxes.clear();
        UiClickCenter(dialog.GetButton3()->GetSafeHwnd());
    };
    UiQueueIdleAction([&] {
        press(true);
        UiQueueIdleAction([&] {
            texts.push_back(BoxTexts());
            press(true);
            UiQueueIdleAction([&] {
                texts.push_back(BoxTexts());
                press(false);
                UiQueueIdleAction([&] {
                    texts.push_back(BoxTexts());
                    dialog.SendMessage(WM_COMMAND, IDCANCEL, 0);
                });
            });
        });
    });
    dialog.RunModal(0);
    full.reset();
    ASSERT_EQ(texts.size(), 3u);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE("press " + std::to_string(i + 1) + " on a full disk");
        EXPECT_NE(texts[static_cast<size_t>(i)].find("could not be written (No space left on device)"),
            std::string::npos)
            << texts[static_cast<size_t>(i)];
        EXPECT_EQ(texts[static_cast<size_t>(i)].find(saved), std::string::npos) << texts[static_cast<size_t>(i)];
    }
    EXPECT_NE(texts[2].find(saved), std::string::npos) << texts[2];
    EXPECT_EQ(texts[2].find("could not be written"), std::string::npos) << texts[2];
}


// The project opened on a full disk with its automap file gone (the open
// makes it again from the default library): the crew is told which file and
// why, and the project opens with every point.
TEST_F(FullDiskWritersTest, AProjectOpenedOnAFullDiskSaysWhichFileItCouldNotMakeAndWhy)
{
    ASSERT_TRUE(StoreNew("1", 1000.0));
    doc->OnNewDocument();
    ASSERT_EQ(::unlink((folder + "Site_automap.csv").c_str()), 0);
    boxes->boxes.clear();
    {
        FullDiskOnWrite full(1, "Site_automap.csv");
        ASSERT_TRUE(doc->OnOpenDocument(folder.c_str())) << BoxTexts();
        EXPECT_TRUE(full.Fired());
    }
    EXPECT_TRUE(Told("The automap file " + folder + "Site_automap.csv could not be written: No space left on device."))
        << BoxTexts();
    EXPECT_NE(Points().FindPoint("1"), nullptr);
    // With room again the next open makes it.
    doc->OnNewDocument();
    boxes->boxes.clear();
    ASSERT_TRUE(doc->OnOpenDocument(folder.c_str())) << BoxTexts();
    EXPECT_EQ(BoxTexts(), "");
    EXPECT_TRUE(Exists(folder + "Site_automap.csv"));
}

// The project's settings file replaced under the open program (a copy from
// another device, say): the next save of the settings keeps what the new
// file holds beside the program's own keys, and leaves no temporary file.
TEST_F(FullDiskWritersTest, ASettingsFileReplacedUnderTheProgramKeepsWhatItHolds)
{
    const std::string ini = Read(folder + "Site.ini");
    ASSERT_FALSE(ini.empty());
    Write(folder + "Site.ini.new", ini + "\r\n[CREW]\r\nChief=Ana\r\n");
    ASSERT_EQ(::rename((folder + "Site.ini.new").c_str(), (folder + "Site.ini").c_str()), 0);
    boxes->boxes.clear();
    ASSERT_TRUE(doc->WriteProjectSettings()) << BoxTexts();
    const std::string now = Read(folder + "Site.ini");
    EXPECT_NE(now.find("[CREW]\r\nChief=Ana"), std::string::npos) << now;
    EXPECT_NE(now.find("ProjectType=KW2004"), std::string::npos) << now;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos) << entry.path();
}

// A point's attributes taken out of their table (the crew chose no feature)
// while the disk refuses one of the writes: the table keeps the record
// whole and says so once; a take-out that went through leaves no message.
TEST_F(FullDiskWritersTest, AttributesTheDiskKeepsInTheirTableStayWholeAndSaySo)
{
    ASSERT_TRUE(StoreNew("9", 1009.0));
    LoadTrees();
    for (int nth = 1; nth <= 4; ++nth) {
        SCOPED_TRACE("write " + std::to_string(nth) + " to TREES.dbf fails");
        typed = "Oak 9";
        trees.EditPointAttributes(1, "9", "");
        trees.StorePointAttributes("9");
        ASSERT_EQ(Species("9"), "Oak 9") << BoxTexts();
        trees.SetEntryDialogRunner([](CFeatureList* list, const CString&) -> int {
            list->SetSelectedFeature(-1);
            return IDOK;
        });
        boxes->boxes.clear();
        bool fired = false;
        {
            FullDiskOnWrite full(nth, "TREES.dbf");
            trees.EditPointAttributes(1, "9", "");
            trees.StorePointAttributes("9");
            fired = full.Fired();
        }
        if (fired) {
            EXPECT_EQ(Species("9"), "Oak 9") << "the record is whole";
            ASSERT_EQ(boxes->boxes.size(), 1u) << BoxTexts();
            EXPECT_TRUE(Told("The attribute table " + folder + "TREES.dbf cannot be written ("))
                << BoxTexts();
            EXPECT_TRUE(Told("); it still holds the attributes of point 9.")) << BoxTexts();
        } else {
            EXPECT_EQ(Species("9"), "");
            EXPECT_EQ(BoxTexts(), "");
        }
        LoadTrees();
    }
}

// An attribute change whose header the disk refuses and whose record then
// cannot be put back either: the crew is told the values may be stored in
// part, not that nothing was stored.
TEST_F(FullDiskWritersTest, AnAttributeChangeThatCannotBePutBackSaysItMayBeStoredInPart)
{
    ASSERT_TRUE(StoreNew("9", 1009.0));
    LoadTrees();
    typed = "Oak";
    trees.EditPointAttributes(1, "9", "");
    trees.StorePointAttributes("9");
    ASSERT_EQ(Species("9"), "Oak");
    typed = "Elm";
    trees.EditPointAttributes(1, "9", "");
    boxes->boxes.clear();
    static int writes = 0;
    writes = 0;
    // The record goes through; the header and the record's put-back fail.
    SetFileFaultHook([](const std::string& path) {
        if (path.find("TREES.dbf") == std::string::npos)
            return false;
        ++writes;
        return writes == 2 || writes == 3;
    });
    trees.StorePointAttributes("9");
    SetFileFaultHook(nullptr);
    EXPECT_GE(writes, 3);
    ASSERT_EQ(boxes->boxes.size(), 1u) << BoxTexts();
    EXPECT_TRUE(Told("; the attributes of point 9 may be stored in part: check them.")) << BoxTexts();
}

// The project's settings file made unreadable under the open program (a
// folder put in its place, its permissions taken away): a save of the
// settings is refused with the reason and leaves it as it is, rather than
// write it anew from this program's keys alone.
TEST_F(FullDiskWritersTest, ASettingsFileThatCannotBeReadIsNotWrittenOver)
{
    const std::string ini = folder + "Site.ini";
    const std::string held = Read(ini) + "\r\n[CREW]\r\nChief=Ana\r\n";
    for (const bool folderInItsPlace : { true, false }) {
        SCOPED_TRACE(folderInItsPlace ? "a folder in its place" : "no read permission");
        std::filesystem::remove_all(ini);
        if (folderInItsPlace) {
            std::filesystem::create_directory(ini);
        } else {
            Write(ini, held);
            ::chmod(ini.c_str(), 0200);
            if (::access(ini.c_str(), R_OK) == 0) {
                ::chmod(ini.c_str(), 0644);
                continue; // the superuser reads it all the same
            }
        }
        boxes->boxes.clear();
        EXPECT_FALSE(doc->WriteProjectSettings());
        EXPECT_TRUE(Told(ini + " cannot be read ("
            + (folderInItsPlace ? "Is a directory" : "Permission denied") + "); it is left as it is."))
            << BoxTexts();
        if (folderInItsPlace) {
            EXPECT_TRUE(std::filesystem::is_directory(ini));
        } else {
            ::chmod(ini.c_str(), 0644);
            EXPECT_EQ(Read(ini), held);
        }
    }
    std::filesystem::remove_all(ini);
    Write(ini, held);
    boxes->boxes.clear();
    ASSERT_TRUE(doc->WriteProjectSettings()) << BoxTexts();
    EXPECT_NE(Read(ini).find("[CREW]\r\nChief=Ana"), std::string::npos);
}

} // namespace kw_full_disk_writers_test
