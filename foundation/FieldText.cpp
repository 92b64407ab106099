#include "foundation/FieldText.h"

#include "platform/dbf/Field4.h"
#include "platform/dbf/Str4.h"

void FieldToCString(const Field4& field, CString& out)
{
    Str4large work;
    work.assign(field);
    // Taken by length: a field's bytes are not NUL-terminated.
    CString text(work.ptr(), static_cast<int>(work.len()));
    text.TrimRight(' ');
    out = text;
}

void CStringToField(const CString& text, Field4& field)
{
    Str4large work;
    work.setLen(static_cast<size_t>(text.GetLength()));
    work.set(' ');
    // A text beyond the working string's 255 bytes is cut there; no character
    // field is that wide, so the field receives the same text either way.
    for (size_t i = 0; i < work.len(); ++i)
        work[i] = text[static_cast<int>(i)];
    field.assign(work);
}
