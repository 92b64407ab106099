// The line selection tool bar of the map: the line (figure) chosen for
// staking. This is the share the line tool and the main frame reach today
// (the chosen line, its window among the frame's bars); picking comes with
// the map's tools.
#pragma once

#include "ui/XGToolbar.h"

struct FigureRecord;

class CSelectLineToolbar : public CXGToolbar {
    DECLARE_DYNCREATE(CSelectLineToolbar)
public:
    enum : UINT { IDD = 2905 };

    CSelectLineToolbar() = default;
    virtual ~CSelectLineToolbar() = default;
    CSelectLineToolbar(const CSelectLineToolbar&) = delete;
    CSelectLineToolbar& operator=(const CSelectLineToolbar&) = delete;

    void Start() { m_chosenFigure = nullptr; }
    // Stores the figure as the bar's chosen line (none clears it).
    void SetChosenFigure(FigureRecord* figure) { m_chosenFigure = figure; }
    FigureRecord* GetChosenFigure() const { return m_chosenFigure; }

private:
    FigureRecord* m_chosenFigure = nullptr;
};
