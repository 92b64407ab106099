#include "records/CFigureDatabase.h"

#include "foundation/cogo_fcf.h"
#include "foundation/cogo_figure.h"

#include <cstdlib>

CFigureDatabase::~CFigureDatabase()
{
    DeleteAll();
}

FigureRecord* CFigureDatabase::NewFigure()
{
    return static_cast<FigureRecord*>(std::calloc(1, sizeof(FigureRecord)));
}

FigureRecord* CFigureDatabase::AddFigure(FigureRecord* figure, bool /*draw*/)
{
    if (figure == nullptr)
        return nullptr;
    figure->next = m_firstFigure;
    m_firstFigure = figure;
    ++m_figureCount;
    FigureNode* first = figure->first_node;
    FigureNode* last = first;
    while (last != nullptr && last->next != nullptr)
        last = last->next;
    if (first != nullptr && last != first && last->point.link == first->point.link)
        figure->closed = 1;
    return figure;
}

FigureRecord* CFigureDatabase::FindFigure(int number) const
{
    if (number == 0)
        return nullptr;
    for (FigureRecord* figure = m_firstFigure; figure != nullptr; figure = figure->next)
        if (figure->number == number)
            return figure;
    return nullptr;
}

void CFigureDatabase::DeleteAll()
{
    while (m_firstFigure != nullptr) {
        FigureRecord* figure = m_firstFigure;
        m_firstFigure = figure->next;
        while (figure->first_node != nullptr) {
            FigureNode* node = figure->first_node;
            figure->first_node = node->next;
            std::free(node);
        }
        std::free(figure);
    }
    m_figureCount = 0;
}

int CFigureDatabase::BuildCogoFigure(cogo_figure_rec* record)
{
    if (record == nullptr)
        return 0;
    const FigureRecord* figure = FindFigure(record->number);
    if (figure == nullptr)
        return 0;
    const int16_t number = record->number;
    cogo_figure_reset(record);
    record->number = number;
    cogo_figure_set_current(record);
    cogo_figure_set_header(figure->sequence, figure->description,
        figure->code != nullptr ? figure->code->name : "", 0.0, figure->figure_type);
    if (figure->closed != 0)
        record->flags |= cogo_figure_flag_closed;

    const int type = figure->figure_type;
    if (type != cogo_figure_alignment && type != cogo_figure_cross_section
        && type != cogo_figure_cubic_spline)
        return 1;

    // The segment that starts at a node is decided by the next node: an arc
    // centre or arc point makes an arc to the node after it; anything else a
    // straight segment. A partial arc (no end yet) ends the figure.
    const FigureNode* node = figure->first_node;
    while (node != nullptr && node->next != nullptr) {
        const FigureNode* next = node->next;
        int added = 0;
        if (next->node_type == FigureNodeArcCentre || next->node_type == FigureNodeArcCentreMajor
            || next->node_type == FigureNodeOnArc) {
            const FigureNode* end = next->next;
            if (end == nullptr)
                break;
            const int elementType
                = next->node_type == FigureNodeOnArc ? cogo_element_three_point : cogo_element_curve;
            const int longWay = next->node_type == FigureNodeArcCentreMajor ? 1 : 0;
            added = cogo_figure_add_element(
                elementType, longWay, node->point.link, next->point.link, end->point.link, 0);
            node = end;
        } else {
            added = cogo_figure_add_element(cogo_element_tangent, 0, node->point.link, next->point.link, 0);
            node = next;
        }
        if (added != 1)
            return 0;
    }
    const int count = cogo_figure_element_count(record);
    for (int i = 0; i < count; ++i)
        record->elements[i].flags = (record->elements[i].flags & 0x3u) | (static_cast<uint32_t>(i + 1) << 2);
    return 1;
}
