// The feature list: reading ".fea" files, the attribute tables of a point's
// feature, and the shapefile export checked with shapelib's own reader and
// with GDAL's ogrinfo.
#include "records/CFeatureList.h"

#include "platform/base/tests/DiskFillsMidWrite.h"
#include "platform/base/tests/FileFaults.h"
#include "platform/dbf/Field4.h"
#include "records/tests/FigureFixture.h"
#include "shell/DbfContext.h"

#include <shapefil.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>

namespace kw_feature_list_test {

std::string ListFixture(const char* name)
{
    return std::string(KW_TESTDATA) + "/features/" + name;
}

std::string RunCommand(const std::string& command)
{
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        return out;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr)
        out += buffer;
    ::pclose(pipe);
    return out;
}

class FeatureListFixture : public FigureFixture {
protected:
    MessageBoxRecorder boxes;
};

} // namespace kw_feature_list_test
using namespace kw_feature_list_test;

TEST(FeatureListFields, GetFieldAndFieldNames)
{
    CString out;
    EXPECT_STREQ(CFeatureList::GetField(out, "A,", 0), "A");
    EXPECT_STREQ(CFeatureList::GetField(out, "A,B", 1), ""); // no comma after it
    EXPECT_STREQ(CFeatureList::GetField(out, " x ,", 0), " x "); // blanks kept
    EXPECT_EQ(CFeatureList::CountFields(""), 0);
    EXPECT_EQ(CFeatureList::CountFields("a,b,"), 3);
    EXPECT_EQ(CFeatureList::MakeDbfFieldName("3rd Street #"), "RD_STREET_");
    EXPECT_EQ(CFeatureList::MakeDbfFieldName("-1abc"), "1ABC");
    EXPECT_EQ(CFeatureList::MakeDbfFieldName("Trunk Dia"), "TRUNK_DIA");
    for (const char* bad : { "../x", "a/b", "a\\b", "..", "a\x01", "a:b", "a*b", "" })
        EXPECT_FALSE(CFeatureList::IsValidTableName(bad)) << bad;
    EXPECT_TRUE(CFeatureList::IsValidTableName("TREES 2"));
    // The table is a file of the name and ".dbf": 255 bytes at most.
    EXPECT_TRUE(CFeatureList::IsValidTableName(CString(std::string(251, 'A').c_str())));
    EXPECT_FALSE(CFeatureList::IsValidTableName(CString(std::string(252, 'A').c_str())));
    EXPECT_FALSE(CFeatureList::IsValidTableName(CString(std::string(260, 'A').c_str())));
}

TEST_F(FeatureListFixture, ParsesFeaturesAttributesGapsAndLongLines)
{
    CFeatureList list;
    ASSERT_EQ(list.Parse(ListFixture("trees.fea").c_str()), 1);
    // $F1, $F2, then a gap to $F4 and $F5: the features after the gap stay.
    ASSERT_EQ(list.GetFeatureCount(), 4);
    FeatureDef tree;
    list.GetFeature(tree, 0);
    EXPECT_EQ(tree.description, "Tree");
    EXPECT_EQ(tree.tableName, "TREES");
    EXPECT_EQ(tree.shapeType, 11);
    ASSERT_EQ(tree.attributes->size(), 4u);
    const AttributeDef& species = (*tree.attributes)[0];
    EXPECT_EQ(species.name, "Species Name");
    EXPECT_EQ(species.fieldName, "SPECIES");
    EXPECT_EQ(species.entryType, 1);
    EXPECT_EQ(species.textOptions->front().maximumLength, 20);
    EXPECT_EQ(species.textOptions->front().defaultText, "Oak");
    const NumericOption& dia = (*tree.attributes)[1].numericOptions->front();
    EXPECT_EQ(dia.decimals, 2);
    EXPECT_DOUBLE_EQ(dia.maximum, 150.0);
    EXPECT_DOUBLE_EQ(dia.minimum, 0.0);
    EXPECT_DOUBLE_EQ(dia.defaultValue, 10.0);
    EXPECT_EQ(CFeatureList::NumericFieldWidth(dia), 7); // "150.00" and one
    const auto& menu = *(*tree.attributes)[2].menuItems;
    ASSERT_EQ(menu.size(), 3u);
    EXPECT_EQ(menu[1].text, "Fair");
    EXPECT_EQ(menu[1].isDefault, 1);
    EXPECT_EQ((*tree.attributes)[3].trueFalseOptions->front().defaultValue, 1);

    FeatureDef fence;
    list.GetFeature(fence, 1);
    EXPECT_EQ(fence.shapeType, 13);
    // The 268-character second line is one line: no fake attribute from
    // its tail.
    ASSERT_EQ(fence.attributes->size(), 1u);
    EXPECT_EQ(fence.attributes->front().textOptions->front().defaultText,
        CString(std::string(246, 'd').c_str()) + "1");
    FeatureDef pole;
    list.GetFeature(pole, 2);
    EXPECT_EQ(pole.description, "Pole");
    EXPECT_EQ(pole.tableName, "Pole"); // field 6 empty
    FeatureDef area;
    list.GetFeature(area, 3);
    EXPECT_EQ(area.shapeType, 15);
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(FeatureListFixture, HeaderOnlyAndMissingFiles)
{
    CFeatureList list;
    EXPECT_EQ(list.Parse(ListFixture("header_only.fea").c_str()), 1);
    EXPECT_EQ(list.GetFeatureCount(), 0);
    EXPECT_EQ(list.Parse(PathOf("none.fea").c_str()), 0);
}

TEST_F(FeatureListFixture, TableNameReachingOutsideTheProjectIsRefused)
{
    CFeatureList list;
    ASSERT_EQ(list.Parse(ListFixture("bad_table.fea").c_str()), 1);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_NE(boxes.boxes[0].text.Find("../outside"), -1);
    // Storing a point in the refused feature writes nothing anywhere.
    list.SetSelectedFeature(0);
    list.EditPointAttributes(0, "1", "");
    list.SetSelectedFeature(0);
    list.StorePointAttributes("1");
    std::string parent = std::filesystem::path(folder).parent_path().string();
    EXPECT_FALSE(std::filesystem::exists(parent + "/outside.dbf"));
    EXPECT_FALSE(std::filesystem::exists(PathOf("outside.dbf")));
    // The sound feature beside it still works.
    list.EditPointAttributes(0, "2", "");
    list.SetSelectedFeature(1);
    list.StorePointAttributes("2");
    EXPECT_TRUE(std::filesystem::exists(PathOf("GOODTBL.dbf")));
}

TEST_F(FeatureListFixture, PointMovesBetweenFeatureTables)
{
    CFeatureList list;
    ASSERT_EQ(list.Parse(ListFixture("trees.fea").c_str()), 1);
    // A new point stored as a Tree: the table is made and holds its record.
    list.EditPointAttributes(0, "10", "tree");
    CStringArray texts;
    CArray<int, int> data;
    int selected = -1;
    EXPECT_EQ(list.FillFeatureList(texts, data, selected), 1);
    EXPECT_EQ(selected, 1); // Tree offered first, matched ignoring case
    FeatureDef tree;
    list.GetFeature(tree, 0);
    (*tree.attributes)[0].textOptions->front().value = "Beech";
    (*tree.attributes)[1].numericOptions->front().value = 42.5;
    (*tree.attributes)[2].menuItems->at(2).chosen = 1;
    (*tree.attributes)[3].trueFalseOptions->front().value = 1;
    list.SetSelectedFeature(0);
    list.StorePointAttributes("10");

    ASSERT_EQ(list.FindPointRecord("10"), 1);
    EXPECT_EQ(list.GetCurrentFeature(), 0);
    EXPECT_EQ((*tree.attributes)[0].textOptions->front().value, "Beech");
    EXPECT_DOUBLE_EQ((*tree.attributes)[1].numericOptions->front().value, 42.5);
    EXPECT_EQ((*tree.attributes)[2].menuItems->at(2).chosen, 1);
    std::string dump = RunCommand("dbfdump '" + PathOf("TREES.dbf") + "' 2>&1");
    EXPECT_NE(dump.find("Beech"), std::string::npos) << dump;
    EXPECT_NE(dump.find("42.50"), std::string::npos) << dump;

    // Moved to Pole: Pole's table holds it, Tree's table no longer does.
    list.EditPointAttributes(1, "10", "");
    list.SetSelectedFeature(2);
    list.StorePointAttributes("10");
    ASSERT_EQ(list.FindPointRecord("10"), 1);
    EXPECT_EQ(list.GetCurrentFeature(), 2);
    Data4 trees(app->GetDbfContext()->GetCode4(), PathOf("TREES.dbf").c_str());
    EXPECT_EQ(trees.recCount(), 0);
    trees.close();

    // Set to no feature: the record goes.
    list.EditPointAttributes(1, "10", "");
    list.SetSelectedFeature(-1);
    list.StorePointAttributes("10");
    EXPECT_EQ(list.FindPointRecord("10"), 0);
}

// A point's attributes that cannot be stored are named with the reason; a
// file of the table's name that does not open as a table is never replaced
// (it may hold other points' attributes).
TEST_F(FeatureListFixture, AttributesThatCannotBeStoredAreNamedAndNoFileIsReplaced)
{
    const std::string table = PathOf("TREES.dbf");
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::string message;
    } cases[] = {
        { "another file of the name", [&] { std::ofstream(table) << "my notes\n"; },
            "The attribute table " + table
                + " cannot be opened or made (not a DBF table (its header is missing or gives no fields)); the "
                  "attributes of point 10 are not stored." },
        { "no project folder", [&] { app->SetProjectFolder(CString((folder + "/gone/").c_str())); },
            "The attribute table " + folder
                + "/gone/TREES.dbf cannot be opened or made (the file cannot be written); the attributes of point "
                  "10 are not stored." },
        { "a table of other fields",
            [&] {
                FIELD4INFO fields[] = { { "NAME", 'C', 32, 0 }, { nullptr, 0, 0, 0 } };
                Data4 other;
                ASSERT_GE(other.create(app->GetDbfContext()->GetCode4(), table.c_str(), fields), 0);
                other.close();
            },
            "The attribute table " + table
                + " cannot be written (the table's fields do not match the feature's attributes); the attributes of "
                  "point 10 are not stored." },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(table);
        app->SetProjectFolder(CString((folder + "/").c_str()));
        c.arrange();
        std::string before;
        if (std::filesystem::exists(table))
            before = RunCommand("cat '" + table + "'");
        CFeatureList list;
        ASSERT_EQ(list.Parse(ListFixture("trees.fea").c_str()), 1);
        boxes.boxes.clear();
        list.EditPointAttributes(0, "10", "tree");
        list.SetSelectedFeature(0);
        list.StorePointAttributes("10");
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(std::string(boxes.boxes[0].text), c.message);
        if (!before.empty()) {
            EXPECT_EQ(RunCommand("cat '" + table + "'"), before);
        }
    }
    app->SetProjectFolder(CString((folder + "/").c_str()));
}

// A store taken back (its point's raw record was refused) whose attribute
// table refuses the take-back too: the message opens with what the table
// now holds, and that is what it holds.
TEST_F(FeatureListFixture, ATakeBackTheTableRefusesSaysWhatTheTableHolds)
{
    const std::string table = PathOf("TREES.dbf");
    auto store = [](CFeatureList& list, int feature, const char* species) {
        list.EditPointAttributes(1, "10", "tree");
        if (feature == 0) {
            FeatureDef tree;
            list.GetFeature(tree, 0);
            (*tree.attributes)[0].textOptions->front().value = species;
        }
        list.SetSelectedFeature(feature);
        list.StorePointAttributes("10");
    };
    struct Case {
        const char* name;
        // The stores before the one taken back, and that one.
        std::function<void(CFeatureList&)> earlier, last;
        std::string told;
        // The feature and species the tables hold for point 10 afterwards
        // (feature -1: none).
        int feature;
        const char* species;
    };
    const Case cases[] = {
        { "first attributes", [](CFeatureList&) {}, [&](CFeatureList& l) { store(l, 0, "Beech"); },
            "The attribute table " + table + " still holds the attributes of point 10 just stored: they could not "
                "be taken back",
            0, "Beech" },
        { "changed attributes", [&](CFeatureList& l) { store(l, 0, "Beech"); },
            [&](CFeatureList& l) { store(l, 0, "Ash"); },
            "The attribute table " + table + " holds the new attributes of point 10, not the earlier ones: those "
                "could not be put back",
            0, "Ash" },
        { "moved to another feature", [&](CFeatureList& l) { store(l, 0, "Beech"); },
            [&](CFeatureList& l) { store(l, 2, ""); },
            "The attribute table " + table + " no longer holds the earlier attributes of point 10: they could not "
                "be put back",
            -1, "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(table);
        CFeatureList list;
        ASSERT_EQ(list.Parse(ListFixture("trees.fea").c_str()), 1);
        c.earlier(list);
        c.last(list);
        boxes.boxes.clear();
        {
            FailingFileOp refuse(FileOp::Write, 1, FailingFileOp::Mode::Sticky, ENOSPC, "TREES");
            EXPECT_EQ(list.TakeBackPointAttributes(), 0);
            EXPECT_TRUE(refuse.Fired());
        }
        ASSERT_EQ(boxes.boxes.size(), 1u);
        const std::string told(boxes.boxes[0].text);
        EXPECT_EQ(told.rfind(c.told, 0), 0u) << told;
        EXPECT_NE(told.find("No space left on device"), std::string::npos) << told;
        EXPECT_EQ(told.substr(told.size() - 33), "Check the attributes of point 10.") << told;
        if (c.feature < 0) {
            EXPECT_EQ(list.FindPointRecord("10"), 0);
        } else {
            ASSERT_EQ(list.FindPointRecord("10"), 1);
            EXPECT_EQ(list.GetCurrentFeature(), c.feature);
            FeatureDef tree;
            list.GetFeature(tree, 0);
            EXPECT_EQ((*tree.attributes)[0].textOptions->front().value, c.species);
        }
    }
}

TEST_F(FeatureListFixture, ArcPiecesFollowTheSweptAngle)
{
    // Centre at the origin, radius 100: start due north, end `sweep`
    // degrees clockwise.
    struct Case {
        double sweep;
        int pieces;
    } cases[] = { { 30.0, 5 }, { 31.0, 6 }, { 6.0, 1 }, { 3.0, 1 } };
    CFeatureList list;
    for (const Case& c : cases) {
        FigureNode start {}, centre {}, end {};
        start.point.north = 100.0;
        start.point.elevation = 10.0;
        double radians = c.sweep * 3.14159265358979323846 / 180.0;
        end.point.east = 100.0 * std::sin(radians);
        end.point.north = 100.0 * std::cos(radians);
        end.point.elevation = 10.0 + c.sweep;
        centre.node_type = FigureNodeArcCentre;
        start.next = &centre;
        centre.previous = &start;
        centre.next = &end;
        end.previous = &centre;
        EXPECT_EQ(list.ArcPointCount(&centre, 6.0), c.pieces) << c.sweep;
        if (c.pieces > 1) {
            double x = 0, y = 0, z = 0;
            list.ArcPoint(&centre, 0, 6.0, &x, &y, &z);
            EXPECT_NEAR(x, 100.0 * std::sin(6.0 * 3.14159265358979323846 / 180.0), 1e-9);
            EXPECT_NEAR(y, 100.0 * std::cos(6.0 * 3.14159265358979323846 / 180.0), 1e-9);
            EXPECT_NEAR(z, 16.0, 1e-9); // 6/sweep of a rise of sweep metres
        }
    }
    FigureNode straight {};
    EXPECT_EQ(list.ArcPointCount(&straight, 6.0), 0);
    EXPECT_EQ(CFeatureList::ToBigEndian(9994u), 0x0A270000u);
}

TEST_F(FeatureListFixture, ShapefileExportOpensInGdalWithGeometryAndAttributes)
{
    OpenProject();
    cogo_point_rec a = Point("1", 1000.0, 2000.0, 50.0);
    cogo_point_rec b = Point("2", 1000.0, 2100.0, 51.0); // arc start
    cogo_point_rec c = Point("3", 1100.0, 2100.0, 52.0); // arc centre
    cogo_point_rec d = Point("4", 1100.0, 2200.0, 53.0); // arc end, 90 degrees clockwise
    Build({ { a, 2332 }, { b, 2332 }, { c, 2336 }, { d, 2332 } }, fence);

    CFeatureList list;
    ASSERT_EQ(list.Parse(ListFixture("trees.fea").c_str()), 1);
    list.EditPointAttributes(0, "99", ""); // a point the database does not hold
    list.SetSelectedFeature(0);
    list.StorePointAttributes("99");
    list.EditPointAttributes(0, "1", "");
    list.SetSelectedFeature(0);
    list.StorePointAttributes("1");

    boxes.boxes.clear();
    list.ExportShapefiles();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "Shapefile export complete.");

    // Point 99 is gone: it leaves the tree table (deleted and packed) and
    // the tree shapefile, whose one shape is point 1, the table's one
    // record.
    SHPHandle trees = SHPOpen(PathOf("TREES").c_str(), "rb");
    ASSERT_NE(trees, nullptr);
    int count = 0, type = 0;
    double minimum[4], maximum[4];
    SHPGetInfo(trees, &count, &type, minimum, maximum);
    EXPECT_EQ(type, SHPT_POINTZ);
    EXPECT_EQ(count, 1);
    SHPObject* first = SHPReadObject(trees, 0);
    EXPECT_DOUBLE_EQ(first->padfX[0], 1000.0);
    EXPECT_DOUBLE_EQ(first->padfY[0], 2000.0);
    EXPECT_DOUBLE_EQ(first->padfZ[0], 50.0);
    SHPDestroyObject(first);
    SHPClose(trees);
    std::string names = RunCommand("/usr/bin/python3 -c \"import dbf; t = dbf.Table('" + PathOf("TREES.dbf")
        + "'); t.open(); print(len(t), [r.name.strip() for r in t], sum(dbf.is_deleted(r) for r in t))\" "
          "2>&1");
    EXPECT_EQ(names, "1 ['1'] 0\n");

    // The figures: one PolyLineZ through 1, 2, the arc's 14 inner points
    // (a quarter circle about (1100, 2100) from due west to due north, in
    // 6-degree pieces) and 4.
    SHPHandle lines = SHPOpen(PathOf("JOB_PolyLine").c_str(), "rb");
    ASSERT_NE(lines, nullptr);
    SHPGetInfo(lines, &count, &type, minimum, maximum);
    EXPECT_EQ(type, SHPT_ARCZ);
    ASSERT_EQ(count, 1);
    SHPObject* line = SHPReadObject(lines, 0);
    ASSERT_EQ(line->nVertices, 2 + 14 + 1);
    EXPECT_DOUBLE_EQ(line->padfX[16], 1100.0);
    EXPECT_DOUBLE_EQ(line->padfY[16], 2200.0);
    // The middle of the quarter circle: 45 degrees from the start, radius
    // 100 about (1100, 2100), heading from west round to north.
    EXPECT_NEAR(line->padfX[9], 1100.0 - 100.0 * std::cos(48.0 * 3.14159265358979323846 / 180.0), 1e-6);
    SHPDestroyObject(line);
    SHPClose(lines);

    std::string info = RunCommand("ogrinfo -ro -al '" + PathOf("JOB_PolyLine.shp") + "' 2>&1");
    EXPECT_NE(info.find("3D Measured Line String"), std::string::npos) << info;
    EXPECT_NE(info.find("NAME (String) = FENCE"), std::string::npos) << info;
    info = RunCommand("ogrinfo -ro -al '" + PathOf("TREES.shp") + "' 2>&1");
    EXPECT_NE(info.find("3D Measured Point"), std::string::npos) << info;
    EXPECT_NE(info.find("POINT ZM (1000 2000 50 0)"), std::string::npos) << info;
    EXPECT_NE(info.find("SPECIES"), std::string::npos) << info;
}

// Line work through points stored without an elevation, read back by GDAL:
// a shapefile has no mark for a missing Z, so such a vertex lies at 0 (the
// export's message names the points) and no vertex has a height between 0
// and the site's; an arc to such a point has no heights along it.
TEST_F(FeatureListFixture, ShapefilesHoldNoHeightThePointsDoNotHave)
{
    OpenProject();
    cogo_point_rec a = Point("1", 1000.0, 2000.0, 50.0);
    cogo_point_rec b = Point("2", 1000.0, 2100.0); // no elevation; arc start
    cogo_point_rec c = Point("3", 1100.0, 2100.0, 52.0); // arc centre
    cogo_point_rec d = Point("4", 1100.0, 2200.0, 53.0); // arc end
    cogo_point_rec e = Point("5", 1200.0, 2200.0); // no elevation
    Build({ { a, 2332 }, { b, 2332 }, { c, 2336 }, { d, 2332 }, { e, 2332 } }, fence);

    CFeatureList list;
    boxes.boxes.clear();
    list.ExportShapefiles();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text,
        "Shapefile export complete.\nThese points have no elevation: 2, 5.\nThe shapefiles hold them at elevation 0.");

    {
        const std::string info = RunCommand("ogrinfo -ro -al -q '" + PathOf("JOB_PolyLine.shp") + "' 2>&1");
        if (info.find("not found") != std::string::npos)
            GTEST_SKIP() << "ogrinfo (gdal-bin) is not installed";
        int vertices = 0;
        for (size_t at = info.find(" Z"); at != std::string::npos; at = info.find(" Z", at + 1)) {
            size_t open = info.find('(', at);
            const size_t close = info.find(')', open);
            ASSERT_NE(close, std::string::npos) << info;
            std::istringstream coordinates(info.substr(open + 1, close - open - 1));
            std::string tuple;
            while (std::getline(coordinates, tuple, ',')) {
                double x = 0, y = 0, z = 0;
                ASSERT_GE(std::sscanf(tuple.c_str(), "%lf %lf %lf", &x, &y, &z), 3) << tuple;
                ++vertices;
                EXPECT_TRUE(z == 0.0 || (z >= 50.0 && z <= 53.0)) << tuple;
                EXPECT_EQ(z == 0.0, (x == 1000.0 && y == 2100.0) || (x == 1200.0 && y == 2200.0) || (x > 1000.0 && x < 1100.0))
                    << tuple;
            }
        }
        EXPECT_GT(vertices, 3) << info;
    }
}

// The export over the files of an earlier one, with the disk refusing a
// step of it (a sync or a rename of the new files, or a write that fills
// the disk part way): the ".shp" and ".shx" files are both the earlier
// export's, byte for byte, or both this one's; the message says which;
// nothing is left beside them; and the next export writes them.
TEST_F(FeatureListFixture, AShapefileExportTheDiskRefusesLeavesTheLastExportsFilesAndSaysSo)
{
    OpenProject();
    Build({ { Point("1", 1000.0, 2000.0, 50.0), 2332 }, { Point("2", 1000.0, 2100.0, 51.0), 2332 },
              { Point("3", 1100.0, 2100.0, 52.0), 2336 }, { Point("4", 1100.0, 2200.0, 53.0), 2332 } },
        fence);
    auto bytes = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    const std::string shp = PathOf("JOB_PolyLine.shp"), shx = PathOf("JOB_PolyLine.shx");
    CFeatureList list;
    list.ExportShapefiles();
    const std::string newShapes = bytes(shp), newIndex = bytes(shx);
    ASSERT_GT(newShapes.size(), 300u);

    struct Case {
        const char* what;
        std::function<void()> run;
    };
    const Case cases[] = {
        { "the new shapes' sync fails", [&] { FailingFileOp f(FileOp::Sync, 1, FailingFileOp::Mode::Once, EIO, "tmp-shp"); list.ExportShapefiles(); } },
        { "the new index's sync fails", [&] { FailingFileOp f(FileOp::Sync, 2, FailingFileOp::Mode::Once, EIO, "tmp-shp"); list.ExportShapefiles(); } },
        { "the index's rename fails", [&] { FailingFileOp f(FileOp::Rename, 1, FailingFileOp::Mode::Once, ENOSPC, "JOB_PolyLine"); list.ExportShapefiles(); } },
        { "the shapes' rename fails", [&] { FailingFileOp f(FileOp::Rename, 2, FailingFileOp::Mode::Once, ENOSPC, "JOB_PolyLine"); list.ExportShapefiles(); } },
        { "the disk fills part way", [&] { DiskFillsMidWrite full(300); list.ExportShapefiles(); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(shp, std::ios::binary) << "the last export's shapes";
        std::ofstream(shx, std::ios::binary) << "the last export's index";
        boxes.boxes.clear();
        c.run();
        EXPECT_EQ(bytes(shp), "the last export's shapes");
        EXPECT_EQ(bytes(shx), "the last export's index");
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(boxes.boxes[0].text,
            "The shapefiles of these features could not be written; their \".shp\" and \".shx\" files hold what they "
            "held before the export:\nFigures");
        for (const auto& entry : std::filesystem::directory_iterator(PathOf("")))
            EXPECT_EQ(entry.path().filename().string().find("-tmp-shp"), std::string::npos) << entry.path();
        boxes.boxes.clear();
        list.ExportShapefiles();
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(boxes.boxes[0].text, "Shapefile export complete.");
        EXPECT_EQ(bytes(shp), newShapes);
        EXPECT_EQ(bytes(shx), newIndex);
    }
}

// A list the attribute tables cannot keep whole is named in one message at
// load, before any point is taken: each kind of duplicate, each name and
// limit a table refuses, and a file cut short.
TEST_F(FeatureListFixture, WhatTheTablesCannotKeepIsNamedOnceAtLoad)
{
    const std::string path = PathOf("awkward.fea");
    std::ofstream(path, std::ios::binary) << "$Kestrelwick Feature File\r\n$F1\r\nPipe,,1,,,,PIPES,\r\n"
                                             "1,Pipe diameter inner,20,\r\n100,PIPE_DIAMETER_IN,0,,\r\n"
                                             "1,Pipe diameter outer,20,\r\n100,PIPE_DIAMETER_OUT,0,,\r\n"
                                             "$F2\r\nPipe,,1,,,,PIPES2,\r\n"
                                             "$F3\r\nOak,,1,,,,TREES,\r\n$F4\r\nAsh,,1,,,,TREES,\r\n"
                                             "$F5\r\nGate,,1,,,,GATES,\r\n1,Owner's name,300,\r\n100,OWNER'S_NA,0,,\r\n"
                                             "2,Depth,6,1000000000000000.000000,0.000000,0.000000,-1,\r\n200,DEPTH,0,\r\n";
    CFeatureList list;
    ASSERT_EQ(list.Parse(path.c_str()), 1);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    const std::string text = boxes.boxes[0].text.str();
    for (const char* named : { "it was cut short", "\"Pipe\" is in the list twice",
             "\"Oak\" and \"Ash\" share the database file TREES", "share the database field PIPE_DIAME",
             "OWNER'S_NA, which a table cannot take", "takes up to 300 characters",
             "needs 24 characters for its range" })
        EXPECT_NE(text.find(named), std::string::npos) << named << " in\n" << text;
    // Nothing longer than its field is ever typed in.
    FeatureDef gate;
    list.GetFeature(gate, 4);
    EXPECT_EQ((*gate.attributes)[0].textOptions->front().maximumLength, 254);
}

// A list made elsewhere with field names longer than a table's: the table
// is made and written under the same cut names, and the point's values come
// back whole.
TEST_F(FeatureListFixture, LongFieldNamesOfAListMadeElsewhereStoreEveryValue)
{
    const std::string path = PathOf("long names.fea");
    std::ofstream(path, std::ios::binary) << "$Other Feature File\r\n$F1\r\nTree,,1,,,,TREES,\r\n"
                                             "1,Species,20,\r\n100,species_name_long,0,,\r\n"
                                             "2,Trunk,2,150.00,0.00,10.00,-1,\r\n200,TRUNK_DIAMETER,0,\r\n"
                                             "500,Protected,PROTECTED_BY_LAW,0,TRUE,\r\n$End of File\r\n";
    CFeatureList list;
    ASSERT_EQ(list.Parse(path.c_str()), 1);
    EXPECT_TRUE(boxes.boxes.empty());
    list.EditPointAttributes(0, "10", "Tree");
    FeatureDef tree;
    list.GetFeature(tree, 0);
    (*tree.attributes)[0].textOptions->front().value = "Beech";
    (*tree.attributes)[1].numericOptions->front().value = 42.5;
    (*tree.attributes)[2].trueFalseOptions->front().value = 1;
    list.SetSelectedFeature(0);
    list.StorePointAttributes("10");
    EXPECT_TRUE(boxes.boxes.empty());
    (*tree.attributes)[0].textOptions->front().value = "";
    (*tree.attributes)[1].numericOptions->front().value = 0;
    (*tree.attributes)[2].trueFalseOptions->front().value = 0;
    ASSERT_EQ(list.FindPointRecord("10"), 1);
    EXPECT_EQ((*tree.attributes)[0].textOptions->front().value, "Beech");
    EXPECT_DOUBLE_EQ((*tree.attributes)[1].numericOptions->front().value, 42.5);
    EXPECT_EQ((*tree.attributes)[2].trueFalseOptions->front().value, 1);
}

// A list another program saved as UTF-16 reads as the same list.
TEST_F(FeatureListFixture, AUtf16ListReadsAsItsText)
{
    std::ifstream in(ListFixture("attribute_types.fea"), std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string utf16 = "\xFF\xFE";
    for (char c : text) {
        utf16 += c;
        utf16 += '\0';
    }
    const std::string path = PathOf("utf16.fea");
    std::ofstream(path, std::ios::binary) << utf16;
    CFeatureList plain;
    ASSERT_EQ(plain.Parse(ListFixture("attribute_types.fea").c_str()), 1);
    CFeatureList wide;
    ASSERT_EQ(wide.Parse(path.c_str()), 1);
    EXPECT_TRUE(boxes.boxes.empty());
    ASSERT_EQ(wide.GetFeatureCount(), plain.GetFeatureCount());
    ASSERT_EQ(wide.GetFeatureCount(), 2);
    for (int f = 0; f < plain.GetFeatureCount(); ++f) {
        EXPECT_EQ(wide.Features()[f].description, plain.Features()[f].description);
        ASSERT_EQ(wide.Features()[f].attributes->size(), plain.Features()[f].attributes->size());
        for (size_t a = 0; a < plain.Features()[f].attributes->size(); ++a)
            EXPECT_EQ((*wide.Features()[f].attributes)[a].fieldName, (*plain.Features()[f].attributes)[a].fieldName);
    }
}
