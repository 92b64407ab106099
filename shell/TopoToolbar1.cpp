#include "shell/TopoToolbar1.h"

#include "foundation/cogo_fcf.h"
#include "records/CFigureDatabase.h"
#include "shell/KestrelwickApp.h"

namespace {

DialogTemplate MakeTopoToolbar1Template()
{
    DialogTemplate t;
    t.id = CTopoToolbar1::IDD;
    t.cx = 168;
    t.cy = 39;
    t.style = WS_CHILD | DS_SETFONT;
    t.fontFace = "Tahoma";
    return t;
}
KW_REGISTER_DIALOG_TEMPLATE(MakeTopoToolbar1Template);

} // namespace

IMPLEMENT_DYNCREATE(CTopoToolbar1, CXGToolbar)

CTopoToolbar1::CTopoToolbar1()
    : m_description("<No Desc>")
{
}

CTopoToolbar1::~CTopoToolbar1() = default;

void CTopoToolbar1::PostCommandToBar(UINT command)
{
    CKestrelwickApp* app = GetApp();
    CTopoToolbar1* bar = app != nullptr ? app->GetTopoToolbar1() : nullptr;
    if (bar != nullptr && bar->GetSafeHwnd() != nullptr)
        bar->PostMessage(WM_COMMAND, command, 0);
}

void CTopoToolbar1::SetCurrentFigure(FigureNode* node)
{
    m_activeNode = node;
    if (CKestrelwickApp* app = GetApp())
        if (CFigureDatabase* figures = app->GetFigureDatabase())
            figures->HighlightActiveFigure(node);
}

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
