// The LandXML "Project" element: the project's name, description and state.
// The project load makes one named after the open project when the document
// holds none.
#pragma once

#include "model/LandXmlCollections.h"

class CProject : public CLandXmlElement {
public:
    CProject();

    // "<Project", the set attributes, ">", the element list, "</Project>".
    void WriteXml(CLandXmlWriter& writer) override;

    virtual CLandXmlElementList<CLandXmlElement>& GetElementList() { return m_elements; }

    // Every setter stores the value and raises the flag (an empty text too).
    virtual CString GetName() const { return m_name; }
    virtual void SetName(const CString& name);
    virtual bool HasName() const { return m_hasName; }
    virtual void ClearName() { m_hasName = false; }
    virtual CString GetDesc() const { return m_desc; }
    virtual void SetDesc(const CString& desc);
    virtual bool HasDesc() const { return m_hasDesc; }
    virtual void ClearDesc() { m_hasDesc = false; }
    virtual int GetState() const { return m_state; }
    virtual void SetState(int state);
    virtual bool HasState() const { return m_hasState; }
    virtual void ClearState() { m_hasState = false; }

private:
    // Written with the project; nothing fills it yet, and it does not own
    // what it lists.
    CLandXmlElementList<CLandXmlElement> m_elements;
    CString m_name;
    bool m_hasName = false;
    CString m_desc;
    bool m_hasDesc = false;
    int m_state = 0;
    bool m_hasState = false;
};
