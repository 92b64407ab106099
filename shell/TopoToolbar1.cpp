#include "shell/TopoToolbar1.h"

#include "foundation/cogo_fcf.h"
#include "records/CFigureDatabase.h"
#include "shell/KestrelwickApp.h"

CTopoToolbar1::CTopoToolbar1()
    : m_description("<No Desc>")
{
}

CTopoToolbar1::~CTopoToolbar1() = default;

void CTopoToolbar1::UseFigureAsCurrentLine(FigureRecord* figure)
{
    if (figure == nullptr)
        return;
    m_lineText = CFigureDatabase::FormatFigureLabel(figure);
    if (CKestrelwickApp* app = GetApp())
        if (CFigureDatabase* figures = app->GetFigureDatabase())
            figures->SelectCurrentFigure(figure);
    m_description = figure->code != nullptr ? CString(figure->code->name) : CString();
}
