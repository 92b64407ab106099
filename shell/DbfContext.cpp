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
    if (!m_initialised)
        return;
    m_code4.closeAll();
    m_initialised = false;
}
