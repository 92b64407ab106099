// The application's holder of the one DBF engine context through which every
// table of the program is opened (the point table, the figures table, the
// attribute tables). Made on first use, closed at shut-down.
#pragma once

#include "platform/dbf/Code4.h"

class CDbfContext {
public:
    // With `initialise`, Init at once.
    explicit CDbfContext(bool initialise = true);
    ~CDbfContext();
    CDbfContext(const CDbfContext&) = delete;
    CDbfContext& operator=(const CDbfContext&) = delete;

    // Closes the context first when it is initialised, then initialises it
    // (every table closed, the options at their defaults).
    void Init();
    // Closes every table of the context, also those opened after an
    // earlier Close.
    void Close();
    bool IsInitialised() const { return m_initialised; }

    Code4& GetCode4() { return m_code4; }

private:
    Code4 m_code4;
    bool m_initialised = false;
};
