// Point descriptions, building COGO figures element by element, and loading
// a figure from the figure database with its element stations (distances and
// arc lengths worked out by hand).
#include "foundation/cogo_arc3.h"
#include "foundation/cogo_description.h"
#include "foundation/cogo_figure.h"
#include "foundation/cogo_messages.h"
#include "foundation/cogo_point.h"
#include "foundation/cogo_spiral.h"
#include "foundation/cogo_values.h"
#include "model/CCgPoint.h"
#include "model/CPointDatabase.h"
#include "records/CFigureDatabase.h"
#include "shell/KestrelwickApp.h"

#include "MessageBoxRecorder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace kw_cogo_figure_test {

constexpr double kFigurePi = 3.14159265358979323846;

// --- descriptions ---

struct SplitCase {
    // Passing 0 for either separator selects the default: ':' ends the code and '~' introduces the
    // line number. The expected code, line and note sit beside the input so that one test body
    // serves all the rows.
    const char* text;
    char codeSeparator, lineSeparator;
    const char* code;
    int line;
    const char* note;
};

class CogoDescription : public ::testing::TestWithParam<SplitCase> { };

TEST_P(CogoDescription, Splits)
{
    const SplitCase& c = GetParam();
    // The outputs start with junk and -1, so a splitter that leaves one of them untouched for an
    // empty part fails here instead of passing on a lucky blank.
    char code[80] = "junk", note[80] = "junk";
    int line = -1;
    cogo_split_description(c.text, c.codeSeparator, c.lineSeparator, code, &line, note);
    EXPECT_STREQ(code, c.code) << c.text;
    EXPECT_EQ(line, c.line) << c.text;
    EXPECT_STREQ(note, c.note) << c.text;
}

INSTANTIATE_TEST_SUITE_P(Texts, CogoDescription,
    ::testing::Values(SplitCase { "FENCE~3:north side", 0, 0, "FENCE", 3, "north side" },
        SplitCase { "~3:x", 0, 0, "", 3, "x" }, SplitCase { ":abc", 0, 0, "", 0, "abc" },
        SplitCase { "just a note", 0, 0, "", 0, "just a note" },
        SplitCase { "FENCE~:x", 0, 0, "FENCE", 0, "x" }, SplitCase { "FENCE:", 0, 0, "FENCE", 0, "" },
        SplitCase { "FENCE:a:b~7", 0, 0, "FENCE", 0, "a:b~7" },
        SplitCase { "EP/12;gate", ';', '/', "EP", 12, "gate" },
        SplitCase { "CURB~12x:y", 0, 0, "CURB", 12, "y" }));

TEST(CogoDescriptionEdges, MissingOutputsAndLongTexts)
{
    // Each output is optional, so a call that passes null for all three must simply return.
    cogo_split_description("FENCE~3:north", 0, 0, nullptr, nullptr, nullptr);
    char code[80], note[80];
    int line = 9;
    cogo_split_description(nullptr, 0, 0, code, &line, note);
    EXPECT_STREQ(code, "");
    EXPECT_EQ(line, 0);
    EXPECT_STREQ(note, "");
    // The text is 202 characters long but the buffers hold 80, so reading stops at 79 to leave
    // room for the terminator. Without that limit the note would run past its array.
    std::string longText = "C:" + std::string(200, 'n');
    cogo_split_description(longText.c_str(), 0, 0, code, &line, note);
    EXPECT_STREQ(code, "C");
    EXPECT_EQ(std::strlen(note), 77u); // 79 characters read, two of them "C:"
}

// --- the array insertion ---

TEST(CogoArrayInsert, GrowsAtTheIndexWithZeroedSlots)
{
    // An empty array is a null pointer with a count of 0, and the first insertion allocates it.
    // The arguments are the index, the number of new slots, the element size, and then the count
    // and array, which are both updated.
    int count = 0;
    void* array = nullptr;
    ASSERT_EQ(cogo_array_insert(0, 2, sizeof(int), &count, &array), 1);
    ASSERT_EQ(count, 2);
    auto* values = static_cast<int*>(array);
    values[0] = 10;
    values[1] = 30;
    ASSERT_EQ(cogo_array_insert(1, 1, sizeof(int), &count, &array), 1);
    // Growing may move the block, so the typed pointer has to be fetched again after each
    // insertion before it is used.
    values = static_cast<int*>(array);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(values[0], 10);
    EXPECT_EQ(values[1], 0);
    EXPECT_EQ(values[2], 30);
    // Inserting zero slots counts as success and changes nothing. A negative index, an index
    // beyond the count (4 with 3 elements) and a negative number of slots are refused, and the
    // count must still be 3 afterwards.
    EXPECT_EQ(cogo_array_insert(1, 0, sizeof(int), &count, &array), 1);
    EXPECT_EQ(cogo_array_insert(-1, 1, sizeof(int), &count, &array), 0);
    EXPECT_EQ(cogo_array_insert(4, 1, sizeof(int), &count, &array), 0);
    EXPECT_EQ(cogo_array_insert(0, -1, sizeof(int), &count, &array), 0);
    EXPECT_EQ(count, 3);
    // The array lives on the C heap and belongs to the caller, so it is released with free and not
    // with delete.
    std::free(array);
}

// --- building and loading ---

class CogoFigure : public ::testing::Test {
protected:
    // The COGO functions keep settings, the current and loaded figure, solver results and messages
    // between calls, so each test starts by clearing them. The application object is then pointed
    // at this fixture's points, where the loader looks them up.
    void SetUp() override
    {
        cogo_point_reset_settings();
        cogo_figure_reset_state();
        cogo_arc_3pt_reset_state();
        cogo_spiral_reset();
        cogo_message_clear();
        m_app.SetPointDatabase(&m_points);
    }
    // Runs before the fixture's members are destroyed, so the shared COGO state is reset while the
    // databases it may refer to still exist.
    void TearDown() override
    {
        cogo_figure_reset_state();
        cogo_arc_3pt_reset_state();
        cogo_spiral_reset();
        cogo_message_clear();
        cogo_point_reset_settings();
    }

    // Adds a point to the database and returns its handle, the value that figure elements store as
    // a point link. A result of 0 means the point was not added.
    int32_t Point(const char* id, double east, double north)
    {
        auto point = std::make_unique<CCgPoint>(CString(id));
        point->SetEasting(east);
        point->SetNorthing(north);
        CCgPoint* stored = m_points.AddPoint(std::move(point));
        return stored != nullptr ? stored->GetHandle() : 0;
    }

    // A database figure whose nodes are (point id, node type).
    FigureRecord* Figure(int number, int type, std::vector<std::pair<const char*, int>> nodes)
    {
        // Builds the record as a doubly linked list of nodes in the order given. The points must
        // already have been added under these ids, because the result of the lookup is used
        // without a check. The sequence of 4 and the description come back from a load as
        // second_value and name.
        FigureRecord* figure = m_figures.NewFigure();
        figure->number = static_cast<int16_t>(number);
        figure->sequence = 4;
        figure->figure_type = static_cast<int16_t>(type);
        std::strcpy(figure->description, "back of walk");
        FigureNode* last = nullptr;
        int16_t n = 0;
        for (auto& [id, nodeType] : nodes) {
            // Zeroed memory leaves the previous link of the first node and the next link of the
            // last one null, which ends the list in both directions.
            auto* node = static_cast<FigureNode*>(std::calloc(1, sizeof(FigureNode)));
            // The node receives its own copy of the point, so later changes in the point database
            // do not alter the record.
            m_points.FindPoint(id)->ToCogoPoint(&node->point);
            node->node_type = static_cast<int16_t>(nodeType);
            node->node_number = ++n;
            node->figure = figure;
            node->previous = last;
            if (last != nullptr)
                last->next = node;
            else
                figure->first_node = node;
            last = node;
        }
        figure->node_count = n;
        return m_figures.AddFigure(figure, false);
    }

    static const cogo_figure_element_rec& Element(int i) { return cogo_figure_loaded()->elements[i]; }

    // Members are destroyed in reverse order, so the application, which holds a pointer to the
    // points, goes last.
    CKestrelwickApp m_app;
    CPointDatabase m_points;
    CFigureDatabase m_figures;
};

TEST_F(CogoFigure, ResetNamesANewFigure)
{
    cogo_figure_rec figure;
    // Filling the record with 0x5A makes each checked field wrong beforehand, including the
    // elements pointer. The reset therefore has to overwrite that pointer without following it,
    // and a record that owns elements needs cogo_figure_rec_free first.
    std::memset(&figure, 0x5A, sizeof figure);
    cogo_figure_reset(&figure);
    EXPECT_STREQ(figure.name, "New Figure");
    EXPECT_EQ(figure.number, 0);
    EXPECT_EQ(figure.flags, 0u);
    EXPECT_EQ(figure.elements, nullptr);
}

TEST_F(CogoFigure, ElementsCarryTheirPointsAndJoinAtSharedPoints)
{
    int32_t a = Point("A", 0, 0), b = Point("B", 30, 40), c = Point("C", 30, 100), d = Point("D", 0, 100);
    cogo_figure_rec figure {};
    cogo_figure_reset(&figure);
    EXPECT_EQ(cogo_figure_add_element(0, 0, a, b, 0), 0); // no current figure
    cogo_figure_set_current(&figure);
    // Writes into the current figure, so it has to follow cogo_figure_set_current. The leading 3
    // ends up in second_value, not in number.
    cogo_figure_set_header(3, "Curb", "CURB", 10.0, cogo_figure_cubic_spline);
    EXPECT_EQ(figure.second_value, 3);
    EXPECT_STREQ(figure.name, "Curb");
    EXPECT_STREQ(figure.feature_code, "CURB");
    EXPECT_EQ(cogo_figure_kind_of(&figure), cogo_figure_cubic_spline);

    ASSERT_EQ(cogo_figure_add_element(cogo_element_tangent, 0, a, b, 0), 1);
    // A curve takes its points as start, third and end, while a tangent takes start and end. The 1
    // in the second argument turns into the long-way flag checked below.
    ASSERT_EQ(cogo_figure_add_element(cogo_element_curve, 1, b, c, d, 0), 1);
    ASSERT_EQ(cogo_figure_element_count(&figure), 2);
    const cogo_figure_element_rec& tangent = figure.elements[0];
    EXPECT_EQ(tangent.flags, cogo_element_flag_made);
    EXPECT_STREQ(tangent.point_id[cogo_slot_start], "A");
    EXPECT_STREQ(tangent.point_id[cogo_slot_end], "B");
    // A tangent has no third point, and a link of 0 marks the slot as unused.
    EXPECT_EQ(tangent.point_link[cogo_slot_third], 0);
    const cogo_figure_element_rec& curve = figure.elements[1];
    EXPECT_EQ(curve.flags, cogo_element_flag_made | cogo_element_flag_long_way);
    EXPECT_STREQ(curve.point_id[cogo_slot_third], "C");
    EXPECT_STREQ(curve.point_id[cogo_slot_end], "D");
    EXPECT_EQ(curve.point_link[cogo_slot_end], d);

    // An element that does not start where the last one ends pulls that
    // end to its start (the IDs stay as they were).
    ASSERT_EQ(cogo_figure_add_element(cogo_element_tangent, 0, a, c, 0), 1);
    // From here on the link and the id of this end disagree: the link is A's handle while the id
    // still reads "D".
    EXPECT_EQ(figure.elements[1].point_link[cogo_slot_end], a);
    EXPECT_STREQ(figure.elements[1].point_id[cogo_slot_end], "D");
    cogo_figure_rec_free(&figure);
    EXPECT_EQ(cogo_figure_element_count(&figure), 0);
    EXPECT_EQ(figure.elements, nullptr);
}

TEST_F(CogoFigure, ZeroLengthTangents)
{
    int32_t a = Point("A", 0, 0), b = Point("B", 10, 0), c = Point("C", 20, 0);
    cogo_figure_rec figure {};
    cogo_figure_reset(&figure);
    cogo_figure_set_current(&figure);

    // B to B after B to B: the earlier one takes the new end point.
    ASSERT_EQ(cogo_figure_add_element(cogo_element_tangent, 0, b, b, 0), 1);
    // Without the merge there would be two elements of no length at the same point; the count of 1
    // shows that the second call changed the first element instead of appending.
    ASSERT_EQ(cogo_figure_add_element(cogo_element_tangent, 0, b, b, 0), 1);
    EXPECT_EQ(cogo_figure_element_count(&figure), 1);
    // Freeing empties the record but leaves it current, so the next additions build a new list in
    // the same figure.
    cogo_figure_rec_free(&figure);

    // C to C after A to B is joined on: it becomes B to C.
    ASSERT_EQ(cogo_figure_add_element(cogo_element_tangent, 0, a, b, 0), 1);
    ASSERT_EQ(cogo_figure_add_element(cogo_element_tangent, 0, c, c, 0), 1);
    ASSERT_EQ(cogo_figure_element_count(&figure), 2);
    // The new element would run from C to C, but its start is moved back to B, where the previous
    // tangent ends. This closes the gap and gives it a length of 10.
    EXPECT_EQ(figure.elements[1].point_link[cogo_slot_start], b);
    EXPECT_EQ(figure.elements[1].point_link[cogo_slot_end], c);
    cogo_figure_rec_free(&figure);

    // Types outside 0..4 are not made here.
    EXPECT_EQ(cogo_figure_add_element(cogo_element_cross_section, 0, a, b, 0), 0);
    // The figure is a local variable, so the library must let go of it before the test returns.
    cogo_figure_set_current(nullptr);
}

TEST_F(CogoFigure, ThreeTangentsAreStationedByTheirLengths)
{
    Point("A", 0, 0);
    Point("B", 30, 40); // AB 50
    Point("C", 30, 100); // BC 60
    Point("D", 0, 100); // CD 30
    // Nodes of type 0 are plain corners, so four of them give three tangents.
    Figure(7, cogo_figure_alignment, { { "A", 0 }, { "B", 0 }, { "C", 0 }, { "D", 0 } });
    EXPECT_EQ(cogo_figfile_set_database(&m_figures), 1);

    ASSERT_EQ(cogo_figure_load(7), 1);
    const cogo_figure_rec* figure = cogo_figure_loaded();
    ASSERT_NE(figure, nullptr);
    EXPECT_EQ(figure->number, 7);
    EXPECT_EQ(figure->second_value, 4);
    EXPECT_STREQ(figure->name, "back of walk");
    ASSERT_EQ(cogo_figure_element_count(figure), 3);
    // A start station is the sum of the lengths before it: 0, then 50, then 50 + 60 = 110. The 30
    // of the last tangent does not show up, as no element follows it.
    const double expected[] = { 0.0, 50.0, 110.0 };
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(Element(i).start_station, expected[i], 1e-9);
        EXPECT_EQ(Element(i).type, cogo_element_tangent);
        // The element number is stored above the two lowest flag bits, hence the shift by 2 before
        // comparing; bit 0 is tested separately.
        EXPECT_EQ(Element(i).flags >> 2, static_cast<uint32_t>(i + 1)); // numbered from 1
        EXPECT_EQ(Element(i).flags & 1u, 1u);
    }
    cogo_figure_free();
    EXPECT_EQ(cogo_figure_loaded(), nullptr);
}

TEST_F(CogoFigure, ArcsAreStationedByTheirArcLengths)
{
    // Radius 10 about O: a quarter from N to E (15.708), a tangent E to S1
    // (20), a major arc about O2 from S1 round to S2 (three quarters of
    // radius 10: 47.124), and a quarter through a point from S2 to S3.
    Point("N", 0, 10);
    Point("O", 0, 0);
    Point("E", 10, 0);
    Point("S1", 10, -20);
    Point("O2", 0, -20);
    Point("S2", 0, -30);
    // M is about (-2.93, -37.07), halfway along the quarter from S2 to S3. The centre (-10, -30)
    // is not given to the figure, so the arc has to be worked out from its three points.
    Point("M", -10 + 10 / std::sqrt(2.0), -30 - 10 / std::sqrt(2.0)); // on the circle about (-10, -30)
    Point("S3", -10, -40);
    // Types 1 and 2 mark the centre of an arc, taken the short way or the long way round, and type
    // 3 marks a point the arc passes through. Such a node belongs to the arc between its
    // neighbours, so eight nodes give four elements.
    Figure(2, cogo_figure_alignment,
        { { "N", 0 }, { "O", 1 }, { "E", 0 }, { "S1", 0 }, { "O2", 2 }, { "S2", 0 }, { "M", 3 },
            { "S3", 0 } });
    cogo_figfile_set_database(&m_figures);

    ASSERT_EQ(cogo_figure_load(2), 1);
    ASSERT_EQ(cogo_figure_element_count(cogo_figure_loaded()), 4);
    EXPECT_EQ(Element(0).type, cogo_element_curve);
    EXPECT_EQ(Element(2).type, cogo_element_curve);
    // S1 and S2 lie a quarter turn apart about O2, so this flag alone tells the three-quarter arc
    // from the short one.
    EXPECT_EQ(Element(2).flags & cogo_element_flag_long_way, cogo_element_flag_long_way);
    EXPECT_EQ(Element(3).type, cogo_element_three_point);
    const double quarter = 5 * kFigurePi;
    EXPECT_NEAR(Element(0).start_station, 0.0, 1e-9);
    EXPECT_NEAR(Element(1).start_station, quarter, 1e-9);
    EXPECT_NEAR(Element(2).start_station, quarter + 20, 1e-9);
    // Three quarters of the circumference is 0.75 * 2 * pi * 10 = 15 * pi, so the last arc starts
    // at about 15.708 + 20 + 47.124 = 82.832. Taking the short way would give 51.416.
    EXPECT_NEAR(Element(3).start_station, quarter + 20 + 15 * kFigurePi, 1e-9);
}

TEST_F(CogoFigure, OnlyAlignmentsCrossSectionsAndSplinesGetElements)
{
    Point("A", 0, 0);
    Point("B", 30, 40);
    Figure(3, cogo_figure_vertical, { { "A", 0 }, { "B", 0 } });
    Figure(4, cogo_figure_cubic_spline, { { "A", 6 }, { "B", 6 } });
    cogo_figfile_set_database(&m_figures);
    ASSERT_EQ(cogo_figure_load(3), 1);
    // Loading a vertical figure succeeds and keeps its kind; it just has no elements, so a result
    // of 1 does not promise a non-empty list.
    EXPECT_EQ(cogo_figure_element_count(cogo_figure_loaded()), 0);
    EXPECT_EQ(cogo_figure_kind_of(cogo_figure_loaded()), cogo_figure_vertical);
    // The second load replaces the first as the loaded figure. Its two spline nodes, type 6, are
    // joined by one element.
    ASSERT_EQ(cogo_figure_load(4), 1);
    EXPECT_EQ(cogo_figure_element_count(cogo_figure_loaded()), 1);
}

TEST_F(CogoFigure, UnknownFiguresAndNoDatabaseLoadNothing)
{
    // No figure database has been set yet in this test, and the load has to report that as a plain
    // failure.
    EXPECT_EQ(cogo_figure_load(1), 0);
    cogo_figfile_set_database(&m_figures);
    EXPECT_EQ(cogo_figure_load(99), 0);
    // 70000 does not fit the 16-bit number of a record. Cut down to 16 bits it would be 4464,
    // which is not stored here either.
    EXPECT_EQ(cogo_figure_load(70000), 0);
    EXPECT_EQ(cogo_figure_loaded(), nullptr);
}

TEST_F(CogoFigure, AFigureOverADeletedPointFailsToLoad)
{
    Point("A", 0, 0);
    Point("B", 30, 40);
    Point("C", 30, 100);
    Figure(5, cogo_figure_alignment, { { "A", 0 }, { "B", 0 }, { "C", 0 } });
    cogo_figfile_set_database(&m_figures);
    // The node still holds its copy of B, so the failure below shows that loading looks each point
    // up again in the point database.
    ASSERT_TRUE(m_points.RemovePoint("B"));

    // Must exist before the load, so that the message is recorded for the checks below.
    MessageBoxRecorder boxes;
    EXPECT_EQ(cogo_figure_load(5), 0);
    // A failure in the middle of the nodes must not leave a partly built figure loaded.
    EXPECT_EQ(cogo_figure_loaded(), nullptr);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_STREQ(boxes.boxes[0].text, "Point NOT FOUND");
}

TEST_F(CogoFigure, AThreePointArcOnALineFailsToLoad)
{
    Point("A", 0, 0);
    Point("M", 5, 5);
    Point("B", 10, 10);
    // The three points lie on the line from (0, 0) to (10, 10), so no circle passes through them
    // and the arc has no radius or length to station by.
    Figure(6, cogo_figure_alignment, { { "A", 0 }, { "M", 3 }, { "B", 0 } });
    cogo_figfile_set_database(&m_figures);
    MessageBoxRecorder boxes;
    EXPECT_EQ(cogo_figure_load(6), 0);
    EXPECT_TRUE(boxes.boxes.empty()); // the solver is asked without messages
}

} // namespace kw_cogo_figure_test
using namespace kw_cogo_figure_test;
