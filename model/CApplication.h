// The LandXML "Application" element: names the program that wrote a file.
// The document fills it before every save; reading a file overwrites it
// with the file's, so that a later save can tell who wrote the file.
#pragma once

#include "model/CLandXmlElement.h"

class CApplication : public CLandXmlElement {
public:
    CApplication();

    // "<Application", each set attribute, ">", "</Application>".
    void WriteXml(CLandXmlWriter& writer) override;

    // Get answers the text whether set or not; Set stores it and marks it
    // set; Clear marks it not set and keeps the text.
#define KW_APPLICATION_ATTRIBUTE(Name, slot)                                                                 \
    virtual CString Get##Name() const                                                                        \
    {                                                                                                        \
        return m_values[slot];                                                                               \
    }                                                                                                        \
    virtual void Set##Name(const CString& value)                                                             \
    {                                                                                                        \
        m_values[slot] = value;                                                                              \
        m_has[slot] = true;                                                                                  \
    }                                                                                                        \
    virtual bool Has##Name() const                                                                           \
    {                                                                                                        \
        return m_has[slot];                                                                                  \
    }                                                                                                        \
    virtual void Clear##Name()                                                                               \
    {                                                                                                        \
        m_has[slot] = false;                                                                                 \
    }
    KW_APPLICATION_ATTRIBUTE(Name, 0)
    KW_APPLICATION_ATTRIBUTE(Desc, 1)
    KW_APPLICATION_ATTRIBUTE(Manufacturer, 2)
    KW_APPLICATION_ATTRIBUTE(Version, 3)
    KW_APPLICATION_ATTRIBUTE(ManufacturerURL, 4)
    KW_APPLICATION_ATTRIBUTE(TimeStamp, 5)
#undef KW_APPLICATION_ATTRIBUTE

private:
    CString m_values[6];
    bool m_has[6] = {};
};
