// Inputs the fuzz targets found (testdata/fuzz/), read by the project
// records' readers: each once made a reader crash, allocate without bound
// or damage the file it read.
#include "records/tests/FigureFixture.h"

#include "platform/base/FileIo.h"
#include "platform/dbf/Code4.h"
#include "platform/dbf/Data4.h"
#include "platform/dbf/Field4.h"
#include "records/CFeatureList.h"
#include "records/LegacyFigFile.h"
#include "shell/DbfContext.h"

#include <cstring>

namespace kw_reader_fuzz_findings_test {

std::string FuzzData(const char* name)
{
    return std::string(KW_TESTDATA) + "/fuzz/" + name;
}

// The figures table's NODE_ID bytes of every record, by the table's own
// layout (header length, record length, field place).
std::vector<std::string> NodeIds(const std::string& bytes, size_t place, size_t width)
{
    std::vector<std::string> ids;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t count = p[4] | (p[5] << 8) | (p[6] << 16) | (static_cast<size_t>(p[7]) << 24);
    const size_t headerLen = p[8] | (p[9] << 8);
    const size_t recordLen = p[10] | (p[11] << 8);
    for (size_t i = 0; i < count; ++i)
        ids.push_back(bytes.substr(headerLen + i * recordLen + place, width));
    return ids;
}

class FiguresFuzzFindings : public FigureFixture {
protected:
    void SetUp() override
    {
        FigureFixture::SetUp();
        for (int i = 1; i <= 6; ++i) {
            char id[8];
            std::snprintf(id, sizeof id, "%d", i);
            Point(id, i * 10.0, (i % 3) * 5.0, 100.0);
        }
    }
    std::string TablePath() const { return PathOf("JOB_figures.dbf"); }
};

} // namespace kw_reader_fuzz_findings_test
using namespace kw_reader_fuzz_findings_test;

// A figure header whose entry count (65535) runs far past the end of the
// file made the reader allocate room for every entry before reading one.
// The count is now held against what the file still holds: the figure
// before it is read, the damaged one ends the reading, and the file stays
// as it was.
TEST(LegacyFigFuzzFindings, AnEntryCountPastTheEndEndsTheReading)
{
    const std::string path = FuzzData("legacy_fig_entry_count_past_end.fig");
    std::string before;
    ASSERT_TRUE(ReadWholeFile(CString(path.c_str()), before));
    EXPECT_FALSE(legacy_fig_check(path.c_str()));

    ASSERT_TRUE(legacy_fig_open(path.c_str()));
    cogo_figure_rec record {};
    ASSERT_TRUE(legacy_fig_read(&record));
    EXPECT_EQ(record.number, 1);
    EXPECT_STREQ(record.name, "Kerb");
    ASSERT_EQ(cogo_figure_element_count(&record), 1);
    EXPECT_STREQ(record.elements[0].point_id[cogo_slot_start], "1");
    EXPECT_STREQ(record.elements[0].point_id[cogo_slot_end], "2");
    cogo_figure_rec_free(&record);
    cogo_figure_rec damaged {};
    EXPECT_FALSE(legacy_fig_read(&damaged));
    EXPECT_EQ(damaged.elements, nullptr);
    legacy_fig_close();

    std::string after;
    ASSERT_TRUE(ReadWholeFile(CString(path.c_str()), after));
    EXPECT_EQ(after, before);
}

// A left-justified NODE_ID that begins with a zero byte was "repaired" into
// 32 blanks: the text was formatted as a C string, which ends at the zero
// byte, and the row's ID was lost from the file. The repair now pads the
// field's own text by length, so the field keeps every byte of it.
TEST_F(FiguresFuzzFindings, ARepairedNodeIdKeepsEveryByteOfItsText)
{
    std::string fixture;
    ASSERT_TRUE(ReadWholeFile(CString(FuzzData("figure_table_nul_in_node_id.dbf").c_str()), fixture));
    ASSERT_TRUE(WriteFileAtomic(CString(TablePath().c_str()), fixture));
    // NODE_ID lies at byte 35 of a record, 32 bytes wide (the table's
    // fields: FIG_NUM N16, NODE_NUM N16, NODE_TYPE N2, NODE_ID C32, ...).
    std::vector<std::string> old = NodeIds(fixture, 35, 32);
    ASSERT_EQ(old.size(), 6u);
    const std::string zeroOne = std::string(1, '\0') + "1";
    ASSERT_EQ(old[0], zeroOne + std::string(30, ' '));

    OpenProject();
    figures->GetTable().Close();
    std::string now;
    ASSERT_TRUE(ReadWholeFile(CString(TablePath().c_str()), now));
    std::vector<std::string> ids = NodeIds(now, 35, 32);
    ASSERT_EQ(ids.size(), 6u);
    EXPECT_EQ(ids[0], std::string(30, ' ') + zeroOne);
    for (size_t i = 1; i < ids.size(); ++i)
        EXPECT_EQ(ids[i], old[i]) << i; // right-justified already: untouched
    // The figures still load from the other rows.
    EXPECT_EQ(figures->GetFigureCount(), 2);
}

// The repair right-justified every ID to 32 characters whatever the field's
// width: in a table another program made with a narrower NODE_ID, the text
// was cut to the leading blanks and the ID was lost. It now pads to the
// field's own width.
TEST_F(FiguresFuzzFindings, ARepairFitsANarrowerNodeIdField)
{
    const FIELD4INFO fields[] = {
        { "FIG_NUM", 'N', 16, 0 },
        { "NODE_NUM", 'N', 16, 0 },
        { "NODE_TYPE", 'N', 2, 0 },
        { "NODE_ID", 'C', 10, 0 },
        { "CODE", 'C', 32, 0 },
        { "DESC", 'C', 32, 0 },
        { "GRP_NUM", 'N', 16, 0 },
        { "FIG_TYPE", 'N', 2, 0 },
        { "STATUS", 'N', 1, 0 },
        { nullptr, 0, 0, 0 },
    };
    Code4& cb = app->GetDbfContext()->GetCode4();
    {
        Data4 data;
        ASSERT_EQ(data.create(cb, TablePath().c_str(), fields), 0);
        for (const char* id : { "1", "2" }) {
            ASSERT_EQ(data.appendStart(), 0);
            Field4(data, "FIG_NUM").assignLong(1);
            Field4(data, "NODE_NUM").assignLong(id[0] - '0');
            Field4(data, "NODE_TYPE").assignLong(0);
            Field4(data, "NODE_ID").assign(id); // left-justified, as an older program wrote it
            ASSERT_EQ(data.append(), 0);
        }
        data.close();
    }

    OpenProject();
    ASSERT_EQ(figures->GetFigureCount(), 1);
    EXPECT_EQ(Ids(figures->GetFirstFigure()), (std::vector<std::string> { "1", "2" }));
    figures->GetTable().Close();
    std::string now;
    ASSERT_TRUE(ReadWholeFile(CString(TablePath().c_str()), now));
    // NODE_ID after FIG_NUM, NODE_NUM and NODE_TYPE: byte 35, 10 wide.
    EXPECT_EQ(NodeIds(now, 35, 10), (std::vector<std::string> { "         1", "         2" }));
}

// A menu attribute whose entry count was near the largest int: the check
// against the line's fields computed 4 + 3 * count, which overflowed and let
// the count through, and the reading went on for a billion entries. The
// count is now checked by division: the line's two entries are read.
TEST(FeatureListFuzzFindings, AMenuCountNearTheLargestIntTakesTheEntriesTheLineHolds)
{
    CKestrelwickApp app;
    MessageBoxRecorder boxes;
    CFeatureList list;
    ASSERT_EQ(list.Parse(FuzzData("fea_menu_count_overflow.fea").c_str()), 1);
    ASSERT_EQ(list.GetFeatureCount(), 1);
    FeatureDef tree;
    list.GetFeature(tree, 0);
    ASSERT_EQ(tree.attributes->size(), 1u);
    const AttributeDef& condition = tree.attributes->front();
    EXPECT_EQ(condition.kind, AttributeMenu);
    EXPECT_EQ(condition.fieldName, "CONDITION");
    ASSERT_NE(condition.menuItems, nullptr);
    ASSERT_EQ(condition.menuItems->size(), 2u);
    EXPECT_EQ((*condition.menuItems)[0].text, "Good");
    EXPECT_EQ((*condition.menuItems)[0].isDefault, 0);
    EXPECT_EQ((*condition.menuItems)[1].text, "Fair");
    EXPECT_EQ((*condition.menuItems)[1].isDefault, 1);
}

// A numeric attribute's maximum, minimum and default were read with strtod,
// which takes "inf", "nan" and values beyond a double's range: the default
// "infoE0" became an infinite value for the attribute table. Such a field
// now reads as 0, as text that is no number does.
TEST(FeatureListFuzzFindings, NumericOptionsThatAreNotFiniteReadAsZero)
{
    CKestrelwickApp app;
    MessageBoxRecorder boxes;
    CFeatureList list;
    ASSERT_EQ(list.Parse(FuzzData("fea_numeric_not_finite.fea").c_str()), 1);
    ASSERT_EQ(list.GetFeatureCount(), 1);
    FeatureDef tree;
    list.GetFeature(tree, 0);
    ASSERT_EQ(tree.attributes->size(), 2u);
    const NumericOption& dia = (*tree.attributes)[0].numericOptions->front();
    EXPECT_EQ(dia.maximum, 0.0); // 1e999
    EXPECT_EQ(dia.minimum, 0.0); // -inf
    EXPECT_EQ(dia.defaultValue, 0.0); // nan
    const NumericOption& height = (*tree.attributes)[1].numericOptions->front();
    EXPECT_EQ(height.decimals, 1);
    EXPECT_EQ(height.maximum, 25.5);
    EXPECT_EQ(height.minimum, 0.5);
    EXPECT_EQ(height.defaultValue, 0.0); // "infoE0": strtod read "inf" from it
}
