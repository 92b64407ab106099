// The NTRIP sourcetable dialog: the caster's mount points to choose from.
// Its table and requests come with the NTRIP sourcetable work; until then
// it offers nothing and answers Cancel.
#pragma once

#include "platform/win/WinLayer.h"

class CGPSDlgNTRIP {
public:
    explicit CGPSDlgNTRIP(CWnd* parent = nullptr)
        : m_parent(parent)
    {
    }
    virtual ~CGPSDlgNTRIP() = default;
    virtual int DoModal() { return IDCANCEL; }

private:
    CWnd* m_parent;
};
