#include "shell/DbfContext.h"

CDbfContext::CDbfContext(bool initialise)
{
    if (initialise)
        Init();
}

CDbfContext::~CDbfContext()
{
    Close();
}

void CDbfContext::Init()
{
    if (m_initialised)
        Close();
    m_code4.init();
    m_initialised = true;
}

void CDbfContext::Close()
{
    // Tables opened through GetCode4 after an earlier Close are the
    // context's as much as any: they are closed whatever the flag says.
    m_code4.closeAll();
    m_initialised = false;
}
