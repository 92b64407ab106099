// The calculator's stack file ("CalcStack.bin", CCalculatorDlg::LoadStack):
// any bytes as the file. A file that is not a sound stack leaves the stack
// as it was (after a message); a stack loaded holds finite values with
// known units, is saved, and loads back bit for bit. The file read is
// never written by the load.
// fuzz-options: -max_len=512
#include "FuzzSupport.h"

#include "cogotools/CCalculatorDlg.h"

#include <cmath>
#include <cstring>
#include <string>

extern "C" int KW_FUZZ_INITIALIZE(calc_stack_fuzz)(int*, char***)
{
    kwfuzz::QuietMessageBoxes();
    return 0;
}

extern "C" int KW_FUZZ_TEST_ONE_INPUT(calc_stack_fuzz)(const uint8_t* data, size_t size)
{
    const std::string path = kwfuzz::WriteInput("CalcStack.bin", data, size);
    const std::string folder = path.substr(0, path.size() - std::strlen("CalcStack.bin"));
    CCalculatorDlg calculator;
    calculator.SetStackFile(1, CString(folder.c_str()));
    double before[CCalculatorDlg::kLevels];
    int beforeUnits[CCalculatorDlg::kLevels];
    for (int level = 1; level <= CCalculatorDlg::kLevels; ++level) {
        before[level - 1] = calculator.Value(level);
        beforeUnits[level - 1] = calculator.Unit(level);
    }
    calculator.LoadStack();
    kwfuzz::ExpectFileUnchanged(path, data, size);
    bool changed = false;
    for (int level = 1; level <= CCalculatorDlg::kLevels; ++level) {
        const double value = calculator.Value(level);
        const int unit = calculator.Unit(level);
        if (!std::isfinite(value) || unit < CCalculatorDlg::UnitEmpty || unit > CCalculatorDlg::UnitGon)
            kwfuzz::Fail("a stack loaded with a value that is no number or an unknown unit");
        if (std::memcmp(&value, &before[level - 1], sizeof value) != 0 || unit != beforeUnits[level - 1])
            changed = true;
    }
    if (changed && size != static_cast<size_t>(CCalculatorDlg::kStackFileSize))
        kwfuzz::Fail("a stack file of the wrong size changed the stack");

    // Saved and loaded again: the same stack, bit for bit.
    calculator.SaveStack();
    CCalculatorDlg again;
    again.SetStackFile(1, CString(folder.c_str()));
    again.LoadStack();
    for (int level = 1; level <= CCalculatorDlg::kLevels; ++level) {
        const double a = calculator.Value(level);
        const double b = again.Value(level);
        if (std::memcmp(&a, &b, sizeof a) != 0 || calculator.Unit(level) != again.Unit(level))
            kwfuzz::Fail("a saved stack loads back different");
    }
    kwfuzz::RemoveTemp("CalcStack.bin");
    return 0;
}
