#include "shell/KestrelwickDoc.h"

IMPLEMENT_DYNCREATE(CKestrelwickDoc, CDocument)

CKestrelwickDoc::CKestrelwickDoc() = default;

CKestrelwickDoc::~CKestrelwickDoc() = default;

BOOL CKestrelwickDoc::OnOpenDocument(LPCSTR)
{
    return FALSE;
}

int CKestrelwickDoc::CreateProject(const CString&)
{
    return 0;
}
