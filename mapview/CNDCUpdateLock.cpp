/*
 * The constructor saves and clears the application's ready flag; the destructor restores it and,
 * if it is then 1, calls Update(1), which also redraws the scale bar.
 */
#include "mapview/CNDCUpdateLock.h"

#include "mapview/CNDCView.h"
#include "shell/KestrelwickApp.h"

CNDCUpdateLock::CNDCUpdateLock()
{
    if (CKestrelwickApp* app = GetApp()) {
        m_savedReady = app->GetReadyFlag();
        app->SetReady(0);
    }
}

CNDCUpdateLock::~CNDCUpdateLock()
{
    CKestrelwickApp* app = GetApp();
    if (app == nullptr)
        return;
    app->SetReady(m_savedReady);
    if (app->IsReady() != 1)
        return;
    CNDCView* view = app->GetMapView();
    if (view != nullptr && m_suppressUpdate == 0)
        view->Update(1);
}
