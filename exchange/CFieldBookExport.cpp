#include "exchange/CFieldBookExport.h"

CFieldBookExport::CFieldBookExport() = default;

CFieldBookExport::~CFieldBookExport() = default;

int CFieldBookExport::Export(const CString&, const CString&)
{
    return 0;
}
