// The project's figures (line work): numbered figures, each an ordered list
// of nodes that refer to stored points. This is the share that the COGO
// library reaches today (the figure list and the building of a COGO figure);
// adding points, editing, the figures table and drawing join it when the
// project records are built.
#pragma once

#include "foundation/cogo_point.h"

#include <cstdint>

struct FigureRecord;
struct fcf_feature_rec;
struct cogo_figure_rec;

// Node types: how the figure arrives at a node.
enum FigureNodeType : int16_t {
    FigureNodeStraight = 0, // straight from the previous node; also every arc end
    FigureNodeArcCentre = 1, // centre of a minor arc from the previous to the next node
    FigureNodeArcCentreMajor = 2, // as 1, the long way round
    FigureNodeOnArc = 3, // a point on an arc from the previous node to the next
    FigureNodeSpline = 6, // on a smooth curve through the run of spline nodes
};

// One node. Nodes and figures are zero-filled blocks from std::calloc; the
// database frees them with std::free.
struct FigureNode {
    FigureNode* previous;
    FigureNode* next;
    FigureRecord* figure;
    void* reserved;
    cogo_point_rec point; // a full copy of the point record
    int16_t node_type;
    int16_t arc_kind; // 0 straight, 1 arc by centre, 2 arc through a point
    int16_t node_number; // 1-based position in the figure
    int32_t map_key;
};

// One figure.
struct FigureRecord {
    FigureRecord* next;
    int16_t number; // 1 to 32766, unique in the database
    int16_t sequence; // running number within the feature code; 0 without a code
    int16_t figure_type; // 0 for figures made here; 5 smooth, 6 from a DXF layer
    int16_t reserved;
    int32_t reserved_words[2];
    fcf_feature_rec* code;
    char description[33];
    int32_t created;
    int32_t status; // 0 active, 1 finished
    int32_t closed; // 1 when the figure ends on the point it starts with
    int32_t node_count;
    FigureNode* first_node;
};

class CFigureDatabase {
public:
    CFigureDatabase() = default;
    ~CFigureDatabase();
    CFigureDatabase(const CFigureDatabase&) = delete;
    CFigureDatabase& operator=(const CFigureDatabase&) = delete;

    // A zero-filled figure, not linked (none when memory is short).
    FigureRecord* NewFigure();
    // Links the figure at the front of the list and counts it; marks it
    // closed when its last node is not its first and both refer to the same
    // stored point. Drawing joins when the map view is built.
    FigureRecord* AddFigure(FigureRecord* figure, bool draw);
    FigureRecord* GetFirstFigure() const { return m_firstFigure; }
    int GetFigureCount() const { return m_figureCount; }
    // The first figure in the list with this number; none for 0.
    FigureRecord* FindFigure(int number) const;
    // Frees every node and figure and empties the list.
    void DeleteAll();

    // Fills a COGO figure from the database figure of the record's number:
    // the header (sequence, description, code name, start station 0, type,
    // closed flag) and, for alignments (0), cross-sections (3) and cubic
    // splines (5), one element per segment of its nodes, numbered from 1.
    // 0 when no record is given or no figure has that number.
    int BuildCogoFigure(cogo_figure_rec* record);

private:
    FigureRecord* m_firstFigure = nullptr;
    int m_figureCount = 0;
};
