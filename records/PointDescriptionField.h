// The description field of a stored-point record (SP, AP, GS): the point's
// code, then ':' and its note when it has one, as the crew types them.
//
// A code may itself hold a ':' (the Extended import brings such codes).
// Such a code is written with each ':' and '\' of it behind a '\', which
// shows in the first ':' of the field following a '\'; a field whose first
// ':' follows any other character is read as it always was: the code up to
// that ':', the note after it. The only field of an older file that reads
// differently is one whose code ended in '\' and which had a note.
#pragma once

#include <string>
#include <string_view>

// Appends the field's text (without its "--" key).
void AppendPointDescription(std::string& out, std::string_view code, std::string_view note);

struct PointDescription {
    std::string code;
    std::string note;
};
PointDescription ReadPointDescription(std::string_view field);
// The field as the crew reads a description, for texts leaving the program:
// the code, then ':' and the note; a field of the plain form as it is.
std::string PointDescriptionText(std::string_view field);
