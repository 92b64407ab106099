// The project's line work follows its points in every file and measure,
// through the project as the program opens it: after each flow that moves,
// renames or deletes a point (a store over its ID, a coordinate import
// over it, a re-process of the raw file, a save after an edit, a rename, a
// delete), every node of a three-node line, a closed building and an arc
// lies on its point as the point now is in the DXF polylines, the figures
// shapefile and the LandXML chains, and the building's area is the
// shoelace area of its points. The LandXML export writes one Chain per
// figure, read back by an outside XML reader, and validates against the
// published schema.
#include "LineWorkExports.h"
#include "ProjectFixture.h"

#include "exchange/AsciiCoordinateFile.h"
#include "exchange/CImportCoordsDlg.h"
#include "foundation/cogo_fcf.h"
#include "foundation/cogo_point.h"
#include "foundation/cogo_values.h"
#include "model/CCgPoint.h"
#include "model/CCgPoints.h"
#include "model/CLandXmlDocument.h"
#include "model/CPointDatabase.h"
#include "platform/base/tests/CommandOutput.h"
#include "platform/grid/GridCtrl.h"
#include "records/CFigureDatabase.h"
#include "records/CFigureTable.h"
#include "records/CRawFile.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>

namespace kw_figures_follow_points_test {

using line_work_exports::Position;

class FiguresFollowTheirPointsTest : public SiteProjectTest {
protected:
    void SetUp() override
    {
        SiteProjectTest::SetUp();
        points = &doc->m_pointDatabase;
        figures = app->GetFigureDatabase();
        ASSERT_EQ(figures, &doc->m_figureDatabase);
        kerb = Code("KERB");
        building = Code("BLDG");
        edge = Code("EDGE");

        // A kerb of three nodes, a closed 50 x 50 m building and a half
        // circle through a point, at coordinates of UTM size.
        Store("1", 500100, 5400100);
        Store("2", 500150, 5400100);
        Store("3", 500150, 5400150);
        kerbLine = Line({ { "1", LineCommandStraight }, { "2", LineCommandStraight }, { "3", LineCommandStraight } },
            kerb);
        Store("11", 500200, 5400100);
        Store("12", 500250, 5400100);
        Store("13", 500250, 5400150);
        Store("14", 500200, 5400150);
        buildingLine = Line({ { "11", LineCommandStraight }, { "12", LineCommandStraight },
                                { "13", LineCommandStraight }, { "14", LineCommandStraight } },
            building);
        figures->CloseFigure(buildingLine);
        Store("21", 500300, 5400100);
        Store("22", 500310, 5400110);
        Store("23", 500320, 5400100);
        arcLine = Line({ { "21", LineCommandStraight }, { "22", LineCommandArcThroughPoint },
                           { "23", LineCommandStraight } },
            edge);
    }

    fcf_feature_rec* Code(const char* name)
    {
        fcf_feature_rec* last = cogo_fcf_first();
        while (last != nullptr && last->next != nullptr)
            last = last->next;
        fcf_feature_rec* entry = cogo_fcf_insert(last, nullptr);
        std::snprintf(entry->name, sizeof entry->name, "%s", name);
        std::snprintf(entry->summary, sizeof entry->summary, "%s line", name);
        return entry;
    }

    // Stores (or stores over) a point as the crew's store does, with its
    // record in the raw file.
    void Store(const char* id, double east, double north, double elevation = 10.0)
    {
        cogo_point_rec record;
        cogo_point_init(&record);
        std::snprintf(record.id, sizeof record.id, "%s", id);
        record.east = east;
        record.north = north;
        record.elevation = elevation;
        ASSERT_EQ(points->StorePoint(&record, 1, 1, cogo_role_measured(), 0, 0, 1, 0, 0, 1), 1) << id;
        app->GetRawFile()->WriteStorePoint(&record);
    }

    FigureRecord* Line(const std::vector<std::pair<const char*, int>>& steps, fcf_feature_rec* code)
    {
        FigureRecord* figure = nullptr;
        for (const auto& [id, command] : steps) {
            cogo_point_rec record;
            cogo_point_init(&record);
            EXPECT_EQ(points->GetPointRecord(&record, id), 1) << id;
            FigureRecord* made = figures->AddPointToFigure(&record, command, code, figure, 0, 0);
            if (figure == nullptr)
                figure = made;
        }
        return figure;
    }

    Position Now(const char* id) const
    {
        const CCgPoint* point = points->FindPoint(id);
        EXPECT_NE(point, nullptr) << id;
        return point != nullptr ? Position { point->GetX(), point->GetY() } : Position { 0, 0 };
    }

    // The nodes that lie on the line (an arc's middle point does not), in
    // order, by the figures as they are after the flow.
    static std::vector<std::string> NodeIds(const FigureRecord* figure)
    {
        std::vector<std::string> ids;
        for (const FigureNode* node = figure->first_node; node != nullptr; node = node->next)
            if (node->node_type != FigureNodeOnArc && node->node_type != FigureNodeArcCentre
                && node->node_type != FigureNodeArcCentreMajor)
                ids.push_back(node->point.id);
        return ids;
    }
    static std::vector<std::string> AllIds(const FigureRecord* figure)
    {
        std::vector<std::string> ids;
        for (const FigureNode* node = figure->first_node; node != nullptr; node = node->next)
            ids.push_back(node->point.id);
        return ids;
    }

    std::string SchemaErrors(const std::string& path) const
    {
        // The file declares LandXML 1.0; its content is checked against the
        // 1.0 schema and, under the 1.2 namespace, against the 1.2 schema.
        std::string errors;
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        std::string as12 = s.str();
        for (size_t at; (at = as12.find("LandXML-1.0")) != std::string::npos;)
            as12.replace(at, 11, "LandXML-1.2");
        const std::string path12 = path + ".12.xml";
        std::ofstream(path12, std::ios::binary) << as12;
        for (const auto& [file, schema] : { std::pair { path, "LandXML-1.0.xsd" }, { path12, "LandXML-1.2.xsd" } }) {
            const std::string output = CommandOutput("xmllint --noout --schema '" + std::string(KW_TESTDATA)
                + "/landxml/" + schema + "' '" + file + "' 2>&1; echo \"<exit $?>\"");
            if (output.find("<exit 0>") == std::string::npos)
                errors += output;
        }
        return errors;
    }

    static bool HasArc(const FigureRecord* figure)
    {
        for (const FigureNode* node = figure->first_node; node != nullptr; node = node->next)
            if (node->node_type == FigureNodeOnArc || node->node_type == FigureNodeArcCentre
                || node->node_type == FigureNodeArcCentreMajor)
                return true;
        return false;
    }

    // Every writer and measure of the line work against the points as they
    // now are, for every figure of two nodes or more.
    void ExpectEveryConsumerFollows(const std::string& flow, bool validate = false)
    {
        SCOPED_TRACE(flow);
        // The figure list runs from the newest figure: the DXF, the
        // shapefile and the LandXML file write them in that order.
        std::vector<const FigureRecord*> listed;
        {
            std::lock_guard<std::recursive_mutex> lock(figures->GetLock());
            for (const FigureRecord* f = figures->GetFirstFigure(); f != nullptr; f = f->next)
                if (CFigureDatabase::CountNodes(f) >= 2)
                    listed.push_back(f);
        }
        ASSERT_GE(listed.size(), 3u);

        ASSERT_TRUE(line_work_exports::WriteDxfLines(folder + "day.dxf"));
        const auto polylines = line_work_exports::ReadDxfPolylines(folder + "day.dxf");
        ASSERT_EQ(polylines.size(), listed.size());

        const auto shapes = line_work_exports::ExportShapes(folder + "Site_PolyLine");
        ASSERT_EQ(shapes.size(), listed.size());

        for (size_t i = 0; i < listed.size(); ++i) {
            const std::vector<std::string> ids = NodeIds(listed[i]);
            const bool arc = HasArc(listed[i]);
            for (const auto* drawn : { &polylines[i], &shapes[i] }) {
                const char* writer = drawn == &polylines[i] ? "DXF" : "shapefile";
                // A straight line has a vertex per node; an arc starts and
                // ends on its end nodes.
                if (!arc) {
                    ASSERT_EQ(drawn->size(), ids.size()) << writer << " figure " << i;
                }
                ASSERT_FALSE(drawn->empty()) << writer << " figure " << i;
                std::vector<std::pair<size_t, std::string>> nodes;
                if (arc)
                    nodes = { { 0, ids.front() }, { drawn->size() - 1, ids.back() } };
                else
                    for (size_t k = 0; k < ids.size(); ++k)
                        nodes.push_back({ k, ids[k] });
                for (const auto& [vertex, id] : nodes) {
                    const Position point = Now(id.c_str());
                    EXPECT_NEAR((*drawn)[vertex].east, point.east, 1e-6) << writer << " node " << id;
                    EXPECT_NEAR((*drawn)[vertex].north, point.north, 1e-6) << writer << " node " << id;
                }
            }
        }

        ASSERT_TRUE(line_work_exports::SaveLandXml(folder + "day.xml"));
        if (validate) {
            EXPECT_EQ(SchemaErrors(folder + "day.xml"), "");
        }
        const line_work_exports::LandXmlContent xml = line_work_exports::ReadLandXml(folder + "day.xml");
        std::vector<const FigureRecord*> all;
        for (const FigureRecord* f = figures->GetFirstFigure(); f != nullptr; f = f->next)
            all.push_back(f);
        ASSERT_EQ(xml.chains.size(), all.size());
        for (size_t i = 0; i < all.size(); ++i) {
            const std::vector<std::string>& chain = xml.chains[i];
            const std::vector<std::string> ids = AllIds(all[i]);
            ASSERT_EQ(chain.size(), 3 + ids.size());
            const char* code = all[i]->code->name;
            EXPECT_EQ(chain[0], std::string(code) + std::to_string(all[i]->sequence));
            EXPECT_EQ(chain[1], code);
            EXPECT_EQ(chain[2], "ground");
            EXPECT_EQ(std::vector<std::string>(chain.begin() + 3, chain.end()), ids);
            for (const std::string& id : ids) {
                auto found = xml.points.find(id);
                ASSERT_NE(found, xml.points.end()) << "chain point " << id;
                EXPECT_NEAR(found->second.east, Now(id.c_str()).east, 1e-6) << id;
                EXPECT_NEAR(found->second.north, Now(id.c_str()).north, 1e-6) << id;
            }
        }

        // A closed figure's area and perimeter from its points as they are.
        for (const FigureRecord* figure : listed) {
            if (figure->closed == 0)
                continue;
            const std::vector<std::string> corners = NodeIds(figure);
            double twice = 0.0, around = 0.0;
            for (size_t k = 0; k + 1 < corners.size(); ++k) {
                const Position a = Now(corners[k].c_str());
                const Position b = Now(corners[k + 1].c_str());
                twice += (a.east - 500000) * (b.north - 5400000) - (b.east - 500000) * (a.north - 5400000);
                around += std::hypot(b.east - a.east, b.north - a.north);
            }
            double area = 0.0, perimeter = 0.0;
            ASSERT_TRUE(CFigureDatabase::GetFigureArea(figure, &area, &perimeter));
            EXPECT_NEAR(area, std::fabs(twice) / 2.0, 1e-6);
            EXPECT_NEAR(perimeter, around, 1e-6);
        }
    }

    CPointDatabase* points = nullptr;
    CFigureDatabase* figures = nullptr;
    fcf_feature_rec* kerb = nullptr;
    fcf_feature_rec* building = nullptr;
    fcf_feature_rec* edge = nullptr;
    FigureRecord* kerbLine = nullptr;
    FigureRecord* buildingLine = nullptr;
    FigureRecord* arcLine = nullptr;
};

} // namespace kw_figures_follow_points_test
using namespace kw_figures_follow_points_test;

TEST_F(FiguresFollowTheirPointsTest, EveryWriterAndTheAreaFollowEachFlowThatMovesAPoint)
{
    ExpectEveryConsumerFollows("as measured");
    // One node of each figure moves in each flow: the kerb's middle, the
    // building's third corner, the arc's end.
    struct Flow {
        const char* name;
        std::function<void(const char* id, Position to)> move;
    };
    const std::vector<Flow> flows = {
        { "a store over the point's ID",
            [this](const char* id, Position to) { Store(id, to.east, to.north); } },
        { "a coordinate import over the point",
            [this](const char* id, Position to) {
                const std::string file = folder + "moved.csv";
                std::ofstream(file) << id << "," << std::fixed << to.north << "," << to.east << ",10,,,,,,,,\r\n";
                CImportCoordsDlg import;
                import.SetInputPath(file.c_str());
                import.SetLayout(AsciiCoordinateFormat::kExtended);
                import.SetDelimiter(',');
                import.SetOverwrite(1);
                import.SetWriteRawRecords(1);
                ASSERT_EQ(import.ReadCoordinateFile(), 1);
            } },
        { "a re-process of the raw file",
            [this](const char* id, Position to) {
                // The raw file says where the point lies; the project's
                // table does not know yet.
                cogo_point_rec record;
                cogo_point_init(&record);
                std::snprintf(record.id, sizeof record.id, "%s", id);
                record.east = to.east;
                record.north = to.north;
                record.elevation = 10.0;
                app->GetRawFile()->WriteStorePoint(&record);
                ASSERT_EQ(app->GetRawFile()->Process(CRawFile::kModeRecomputeUpdate, CString(), 1), 1);
            } },
        { "a save after an edit or a transformation",
            [this](const char* id, Position to) {
                CCgPoint* point = points->FindPoint(id);
                point->SetX(to.east);
                point->SetY(to.north);
                ASSERT_EQ(points->GetCollection()->SavePoint(point), 1);
            } },
    };
    for (const Flow& flow : flows) {
        for (const char* id : { "2", "13", "23" }) {
            const Position from = Now(id);
            flow.move(id, { from.east + 0.25, from.north + 0.5 });
            const Position to = Now(id);
            EXPECT_NEAR(to.east, from.east + 0.25, 1e-9) << flow.name << " " << id;
            EXPECT_NEAR(to.north, from.north + 0.5, 1e-9) << flow.name << " " << id;
        }
        ExpectEveryConsumerFollows(flow.name, &flow == &flows.back());
    }
    // The 50 x 50 m building no longer has the area it had.
    double area = 0.0, perimeter = 0.0;
    ASSERT_TRUE(CFigureDatabase::GetFigureArea(buildingLine, &area, &perimeter));
    EXPECT_GT(std::fabs(area - 2500.0), 1.0);
}

TEST_F(FiguresFollowTheirPointsTest, ARenameAndADeleteReachTheFiguresAndTheirTable)
{
    ASSERT_EQ(points->RenamePoint("2", "2A"), 1);
    EXPECT_EQ(AllIds(kerbLine), (std::vector<std::string> { "1", "2A", "3" }));
    ASSERT_TRUE(points->DeletePoint(points->FindPoint("13")));
    ExpectEveryConsumerFollows("after the rename and the delete", true);

    // The table on disk says what the figures in memory say: the project
    // opened again has the same line work.
    std::vector<std::vector<std::string>> before;
    for (const FigureRecord* f = figures->GetFirstFigure(); f != nullptr; f = f->next)
        before.push_back(AllIds(f));
    doc->OnNewDocument();
    ASSERT_TRUE(doc->OnOpenDocument(folder.c_str())) << BoxTexts();
    std::vector<std::vector<std::string>> after;
    for (const FigureRecord* f = app->GetFigureDatabase()->GetFirstFigure(); f != nullptr; f = f->next)
        after.push_back(AllIds(f));
    std::sort(before.begin(), before.end());
    std::sort(after.begin(), after.end());
    EXPECT_EQ(after, before);
    bool renamed = false;
    for (const auto& ids : after) {
        renamed |= std::find(ids.begin(), ids.end(), "2A") != ids.end();
        EXPECT_EQ(std::find(ids.begin(), ids.end(), "13"), ids.end());
        EXPECT_EQ(std::find(ids.begin(), ids.end(), "2"), ids.end());
    }
    EXPECT_TRUE(renamed);
}

namespace kw_figures_follow_points_test {

// The point IDs of every row of the project's figures table, read from the
// file with the project closed.
std::vector<std::string> TableIds(const CString& path)
{
    std::vector<std::string> ids;
    CFigureTable table;
    if (table.Open(path) != 1) {
        ADD_FAILURE() << "the figures table cannot be opened";
        return ids;
    }
    FigureRow row;
    for (bool more = table.First(); more; more = table.Next()) {
        table.ReadRow(row);
        std::string id = static_cast<const char*>(row.pointId);
        id.erase(0, id.find_first_not_of(' '));
        ids.push_back(id);
    }
    table.Close();
    return ids;
}

} // namespace kw_figures_follow_points_test


// A point deleted while it also stands alone in a newer figure of one node
// (a line begun on it and left): every line loses it, not only the newest.
// The building, cut at the corner, no longer bends through it in the DXF,
// the shapefile or the LandXML chains; the crew is told the line was cut;
// its rows are gone from the table, so neither the project opened again nor
// a new point of the ID brings it back into the building.
TEST_F(FiguresFollowTheirPointsTest, ADeletedPointLeavesEveryLineThoughALineOfItsOwnComesFirst)
{
    FigureRecord* alone = Line({ { "13", LineCommandStraight } }, building);
    ASSERT_NE(alone, nullptr);
    ASSERT_EQ(figures->GetFirstFigure(), alone);
    boxes->boxes.clear();
    ASSERT_TRUE(points->DeletePointWithRecord(points->FindPoint("13"), "Delete Point")) << BoxTexts();
    ASSERT_EQ(points->FindPoint("13"), nullptr);
    EXPECT_EQ(BoxTexts().find("Point 13 is deleted: line BLDG:1 is cut where it stood."), 0u) << BoxTexts();
    EXPECT_EQ(boxes->boxes.size(), 1u) << BoxTexts();
    auto lines = [this] {
        std::vector<std::vector<std::string>> all;
        for (const FigureRecord* f = app->GetFigureDatabase()->GetFirstFigure(); f != nullptr; f = f->next)
            all.push_back(AllIds(f));
        std::sort(all.begin(), all.end());
        return all;
    };
    const std::vector<std::vector<std::string>> expected { { "1", "2", "3" }, { "11", "12" }, { "14", "11" },
        { "21", "22", "23" } };
    EXPECT_EQ(lines(), expected);
    ExpectEveryConsumerFollows("after the delete", true);

    const CString tablePath = figures->GetTablePath();
    doc->OnNewDocument();
    const std::vector<std::string> rows = TableIds(tablePath);
    EXPECT_EQ(std::find(rows.begin(), rows.end(), "13"), rows.end());
    ASSERT_TRUE(doc->OnOpenDocument(folder.c_str())) << BoxTexts();
    points = &doc->m_pointDatabase;
    figures = app->GetFigureDatabase();
    EXPECT_EQ(lines(), expected);
    // A new point 13, measured where the corner stood: the building does not
    // take it back when the project is opened again.
    Store("13", 500250, 5400150);
    doc->OnNewDocument();
    ASSERT_TRUE(doc->OnOpenDocument(folder.c_str())) << BoxTexts();
    EXPECT_EQ(lines(), expected);
}

// A DP record in the raw file (a deletion the raw editor keeps, a point
// deleted in another session) re-processed: the point leaves its figures as
// a deletion takes it, in every writer, in the figures table on disk and in
// the project opened again; the building, untouched, keeps the shoelace
// area of its points.
// Points deleted together from the point list: the crew reads which lines
// they cut in one message at the end, not one box per point to press.
TEST_F(FiguresFollowTheirPointsTest, PointsDeletedTogetherTellTheLinesTheyCutInOneMessage)
{
    CWnd host;
    host.CreateEx(0, AfxRegisterWndClass(0), "host", WS_POPUP | WS_VISIBLE, 0, 0, 760, 400, nullptr, nullptr);
    CGridCtrl grid;
    grid.Create(CRect(0, 0, 760, 400), &host, 1150);
    CCgPoints* list = points->GetCollection();
    list->FillGrid(&grid, 0);
    // The rows of 2 and 13, inner nodes of the kerb and the building, and
    // of 21, the end of the arc's line: only shortened.
    std::vector<int> rows;
    for (int row = 1; row < grid.GetRowCount(); ++row) {
        const std::string id(grid.GetItemText(row, 0));
        if (id == "2" || id == "13" || id == "21")
            rows.push_back(row);
    }
    ASSERT_EQ(rows.size(), 3u);
    for (int row : rows)
        grid.SetItemState(row, 1, grid.GetItemState(row, 1) | GVIS_SELECTED);
    boxes->boxes.clear();
    list->DeleteSelectedRows(&grid);
    for (const char* id : { "2", "13", "21" })
        EXPECT_EQ(points->FindPoint(id), nullptr) << id;
    ASSERT_EQ(boxes->boxes.size(), 1u) << BoxTexts();
    const std::string text = BoxTexts();
    EXPECT_NE(text.find("Point 13 is deleted: line BLDG:1 is cut where it stood."), std::string::npos) << text;
    EXPECT_NE(text.find("Point 2 is deleted: line KERB:1 is cut where it stood."), std::string::npos) << text;
    EXPECT_EQ(text.find("Point 21"), std::string::npos) << text;
    host.DestroyWindow();
}

TEST_F(FiguresFollowTheirPointsTest, ADeleteRecordReprocessedTakesThePointOutOfItsFigures)
{
    for (const char* id : { "3", "13" }) {
        SCOPED_TRACE(id);
        ASSERT_EQ(app->GetRawFile()->WriteDeletePoint(id), 1);
        ASSERT_EQ(app->GetRawFile()->Process(CRawFile::kModeRecomputeUpdate, CString(), 1), 1) << BoxTexts();
        ASSERT_EQ(points->FindPoint(id), nullptr);
        for (const FigureRecord* f = figures->GetFirstFigure(); f != nullptr; f = f->next) {
            const std::vector<std::string> ids = AllIds(f);
            EXPECT_EQ(std::find(ids.begin(), ids.end(), id), ids.end());
        }
        ExpectEveryConsumerFollows(std::string("after re-processing DP ") + id, std::string(id) == "13");
    }
    // The kerb lost its end; the building, cut at its corner, is no longer
    // closed; the arc is whole.
    std::vector<std::vector<std::string>> before;
    for (const FigureRecord* f = figures->GetFirstFigure(); f != nullptr; f = f->next)
        before.push_back(AllIds(f));
    std::sort(before.begin(), before.end());
    EXPECT_EQ(before,
        (std::vector<std::vector<std::string>> { { "1", "2" }, { "11", "12" }, { "14", "11" },
            { "21", "22", "23" } }));

    const CString tablePath = figures->GetTablePath();
    doc->OnNewDocument();
    const std::vector<std::string> rows = TableIds(tablePath);
    EXPECT_EQ(rows.size(), 9u);
    EXPECT_EQ(std::find(rows.begin(), rows.end(), "3"), rows.end());
    EXPECT_EQ(std::find(rows.begin(), rows.end(), "13"), rows.end());
    ASSERT_TRUE(doc->OnOpenDocument(folder.c_str())) << BoxTexts();
    std::vector<std::vector<std::string>> after;
    for (const FigureRecord* f = app->GetFigureDatabase()->GetFirstFigure(); f != nullptr; f = f->next)
        after.push_back(AllIds(f));
    std::sort(after.begin(), after.end());
    EXPECT_EQ(after, before);
}

// A point deleted and measured again under its ID, and then put in the
// line again: a re-process replays the store, the DP record and the new
// store in order, and the line keeps the point where it now lies.
TEST_F(FiguresFollowTheirPointsTest, APointDeletedAndStoredAgainKeepsItsPlaceWhenReprocessed)
{
    ASSERT_EQ(app->GetRawFile()->WriteDeletePoint("2"), 1);
    // The new point 2 is stored over the point the table still holds: the
    // kerb's node follows it there.
    Store("2", 500160, 5400090);
    ASSERT_EQ(AllIds(kerbLine), (std::vector<std::string> { "1", "2", "3" }));
    ASSERT_EQ(app->GetRawFile()->Process(CRawFile::kModeRecomputeUpdate, CString(), 1), 1) << BoxTexts();
    ASSERT_NE(points->FindPoint("2"), nullptr);
    EXPECT_NEAR(Now("2").east, 500160, 1e-9);
    EXPECT_NEAR(Now("2").north, 5400090, 1e-9);
    EXPECT_EQ(AllIds(kerbLine), (std::vector<std::string> { "1", "2", "3" }));
    ExpectEveryConsumerFollows("after re-processing a delete and a new store");

    // A store over the new point later still moves the line.
    Store("2", 500165, 5400095);
    ExpectEveryConsumerFollows("after a store over the point stored again");
}
