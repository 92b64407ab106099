#include "measure/CInstrumentSelectDlg.h"

#include "gnss/CGnssController.h"
#include "platform/base/WinTypes.h"
#include "shell/KestrelwickApp.h"
#include "totalstation/CT2Instrument.h"

CInstrumentSelectDlg::CInstrumentSelectDlg(CWnd*) { }

CInstrumentSelectDlg::~CInstrumentSelectDlg() = default;

int CInstrumentSelectDlg::IsConnected() const
{
    CKestrelwickApp* app = GetApp();
    if (app == nullptr)
        return 0;
    const int type = app->GetInstrumentType();
    if (type == 1 || type == 2 || type == 3)
        return app->GetInstrument()->IsConnected();
    if (type == 4 || type == 16 || type == 32)
        return app->GetGnssController()->IsConnected();
    return 0;
}

int CInstrumentSelectDlg::DoModal()
{
    return IDCANCEL;
}
