// Value writers of the LandXML elements: every attribute value and every
// number of element content goes through one of these.
#pragma once

#include "platform/base/CString.h"

class CLandXmlWriter;

// The text as it is held (Windows-1252), escaped for XML; nothing for an
// empty text. Texts of any length are written whole.
void WriteXmlText(const CString& text, CLandXmlWriter& writer);
// "%.8lf " : eight decimals and one trailing blank, which separates the
// coordinates of element content. Values of any magnitude are written whole.
void WriteXmlDouble(double value, CLandXmlWriter& writer);
// "%d " : the decimal value and one trailing blank (kept also inside an
// attribute value).
void WriteXmlInt(int value, CLandXmlWriter& writer);
// "true" or "false".
void WriteXmlBool(bool value, CLandXmlWriter& writer);

// One attribute: a blank, the name, '=', and the value (WriteXmlText)
// between double quotes.
void WriteXmlAttribute(const char* name, const CString& value, CLandXmlWriter& writer);

// The same number texts, for callers and tests that need the text itself.
CString FormatXmlDouble(double value);
