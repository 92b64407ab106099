// The line selection tool bar of the map: the line (figure) chosen for
// staking. This is the share the line tool reaches today (the chosen line);
// the bar's window and picking come with the map's tools.
#pragma once

struct FigureRecord;

class CSelectLineToolbar {
public:
    CSelectLineToolbar() = default;
    virtual ~CSelectLineToolbar() = default;
    CSelectLineToolbar(const CSelectLineToolbar&) = delete;
    CSelectLineToolbar& operator=(const CSelectLineToolbar&) = delete;

    // Stores the figure as the bar's chosen line (none clears it).
    void SetChosenFigure(FigureRecord* figure) { m_chosenFigure = figure; }
    FigureRecord* GetChosenFigure() const { return m_chosenFigure; }

private:
    FigureRecord* m_chosenFigure = nullptr;
};
