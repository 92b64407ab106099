// Text between CString and the character fields of DBF tables (the engine's
// Field4, bound to a field of an open table). A field's text fills its width
// with blanks; these functions hide that padding, so a value read back equals
// the value written, cut to the field's width, without trailing blanks.
#pragma once

#include "platform/base/CString.h"

class Field4;

// The field's text without its trailing blanks.
void FieldToCString(const Field4& field, CString& out);
// Stores the text in the field, padded with blanks to its width or cut to
// it.
void CStringToField(const CString& text, Field4& field);
