// The feature list file (".fea") as Quorrin writes and reads it: plain
// Windows-1252 text with CR LF line ends; every record line is a list of
// comma-terminated fields, texts written as they stand.
#pragma once

#include "featureeditor/FeatureItem.h"

#include <string>
#include <string_view>
#include <vector>

namespace quorrin {

// Field helpers over one line (without its line end).
// Number of commas plus one; 0 for an empty line.
int CountFields(std::string_view line);
// Field n: the text between comma n and comma n+1 (field 0: before the
// first comma); empty when no comma follows it.
std::string_view ExtractField(std::string_view line, int n);
// Leading sign and digits of field n (anything else stops the number; a
// value beyond an int is held at its end); empty gives 0.
int FieldAsInt(std::string_view line, int n);
// Field n scanned as a real number; empty, no number or no finite number
// gives 0.
double FieldAsDouble(std::string_view line, int n);

// The whole file's text for a list.
std::string WriteFeatureListText(const FeatureList& list);
// Reads a file's bytes (Windows-1252, or UTF-8 or UTF-16 of another
// program): the features read up to anything it cannot follow. `notWhole`,
// when given, says why the file was not read whole (empty when it was): a
// character the program's text cannot hold, a feature heading out of order
// (that feature skipped), no end mark (the file was cut short).
FeatureList ReadFeatureListText(std::string_view bytes, std::string* notWhole = nullptr);

// The ways the list breaks the rule of what a feature list may hold
// (featurelist::CheckFeatureList): each a sentence; empty when it keeps to it.
std::vector<std::string> FeatureListProblems(const FeatureList& list);

// Writes the file whole (temporary file, sync, rename); false, with any
// earlier file untouched, when it could not be written.
bool SaveFeatureListFile(const CString& path, const FeatureList& list);
// False (and an empty list) when the file cannot be read; `notWhole` as
// ReadFeatureListText gives it.
bool LoadFeatureListFile(const CString& path, FeatureList& list, std::string* notWhole = nullptr);

} // namespace quorrin
