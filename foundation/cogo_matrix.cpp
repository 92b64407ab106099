// Dense double matrices for least-squares work. A matrix is an array of row
// pointers into one contiguous block of rows x cols doubles.
#include "foundation/cogo_matrix.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kAllocationError = 5;
constexpr int kSizeError = 10;
// Pivots and diagonal elements below this magnitude count as zero.
constexpr double kTiny = 1e-12;

// Only prints; the caller still has to return its own failure value. The line break comes first,
// so the text starts on a fresh line but leaves the last line open.
void Report(const char* text, int code)
{
    std::fprintf(stderr, "\n%s\nError: %d", text, code);
}

} // namespace

// The elements come back uninitialised, so zero or fill them before reading. The result takes two
// allocations, which dfree2d releases together.
double** dalloc2d(uint32_t rows, uint32_t cols)
{
    if (rows == 0 || cols == 0) {
        Report("dalloc2d: invalid parameters", kAllocationError);
        return nullptr;
    }
    auto** matrix = static_cast<double**>(std::malloc(sizeof(double*) * rows));
    auto* block = static_cast<double*>(std::malloc(sizeof(double) * static_cast<size_t>(rows) * cols));
    // Either allocation may have failed alone; free ignores null, so both can be released without
    // asking which one it was.
    if (matrix == nullptr || block == nullptr) {
        std::free(matrix);
        std::free(block);
        Report("dalloc2d: memory allocation error", kAllocationError);
        return nullptr;
    }
    // The row index is widened before multiplying: row 70000 of 70000 columns starts at element
    // 4.9e9, which would wrap in 32 bits.
    for (uint32_t i = 0; i < rows; ++i)
        matrix[i] = block + static_cast<size_t>(i) * cols;
    return matrix;
}

// Row 0 must still point at the start of the block, so rows may not be reordered by swapping their
// pointers. The block goes first because its address is read from the pointer array.
void dfree2d(double** matrix)
{
    if (matrix == nullptr)
        return;
    std::free(matrix[0]);
    std::free(matrix);
}

void dzero2d(double** matrix, uint32_t rows, uint32_t cols)
{
    if (matrix == nullptr)
        return;
    for (uint32_t i = 0; i < rows; ++i)
        for (uint32_t j = 0; j < cols; ++j)
            matrix[i][j] = 0.0;
}

// Mode 1 forms AᵀB, mode 2 ABᵀ and any other value AB. With a 5x3 A and a 5x1 B, mode 1 fills a
// 3x1 r. The size of r is not checked, and r must not share storage with a or b, because it is
// zeroed before they are read.
int dmult2d(double** a, uint32_t a_rows, uint32_t a_cols, double** b, uint32_t b_rows, uint32_t b_cols,
    double** r, int mode)
{
    // A missing matrix was already reported when its allocation failed.
    if (a == nullptr || b == nullptr || r == nullptr)
        return kSizeError;
    bool fits = mode == 1 ? a_rows == b_rows : (mode == 2 ? a_cols == b_cols : a_cols == b_rows);
    if (!fits) {
        Report("dmult2d: incompatible array sizes", kSizeError);
        return kSizeError;
    }
    if (mode == 1) {
        dzero2d(r, a_cols, b_cols);
        for (uint32_t i = 0; i < a_cols; ++i)
            for (uint32_t k = 0; k < b_cols; ++k)
                for (uint32_t j = 0; j < a_rows; ++j)
                    r[i][k] += a[j][i] * b[j][k];
    } else if (mode == 2) {
        dzero2d(r, a_rows, b_rows);
        for (uint32_t i = 0; i < a_rows; ++i)
            for (uint32_t k = 0; k < b_rows; ++k)
                for (uint32_t j = 0; j < a_cols; ++j)
                    r[i][k] += a[i][j] * b[k][j];
    } else {
        dzero2d(r, a_rows, b_cols);
        for (uint32_t i = 0; i < a_rows; ++i)
            for (uint32_t k = 0; k < b_cols; ++k)
                for (uint32_t j = 0; j < a_cols; ++j)
                    r[i][k] += a[i][j] * b[j][k];
    }
    return 0;
}

// y needs room for a_rows values and must not overlap x, which is read after y has been zeroed.
int dmult2d1d(double** a, uint32_t a_rows, uint32_t a_cols, const double* x, uint32_t n, double* y)
{
    if (a == nullptr || x == nullptr || y == nullptr)
        return kSizeError;
    if (a_cols != n) {
        Report("dmult2d1d: incompatible array sizes", kSizeError);
        return kSizeError;
    }
    dzero1d(y, a_rows);
    for (uint32_t i = 0; i < a_rows; ++i)
        for (uint32_t j = 0; j < n; ++j)
            y[i] += a[i][j] * x[j];
    return 0;
}

// Inverts a symmetric positive definite matrix in place, reading only its diagonal and lower
// triangle. Codes 10, 20 and 21 leave m untouched; 22 and 23 come after factoring has begun, so
// its contents are then lost.
int dinvert2d(double** m, uint32_t n)
{
    if (n == 0 || m == nullptr)
        return 10;
    for (uint32_t j = 0; j < n; ++j) {
        if (m[j][j] < 0.0)
            return 20;
        if (std::fabs(m[j][j]) < kTiny)
            return 21;
    }

    // Cholesky factor L (M = L·Lᵀ) into the lower triangle.
    for (uint32_t j = 0; j < n; ++j) {
        // For rows (4, 2) and (2, 3) the pivots are 4 and 3 - 1 = 2, giving L the rows (2) and (1,
        // √2).
        double pivot = m[j][j];
        for (uint32_t k = 0; k < j; ++k)
            pivot -= m[j][k] * m[j][k];
        // Written to refuse a pivot that is not a number as well.
        if (!(pivot >= 0.0))
            return 22;
        m[j][j] = std::sqrt(pivot);
        // Checked for every column, the last included: a zero last pivot
        // means a singular matrix, and its reciprocal below would be infinite.
        if (std::fabs(m[j][j]) < kTiny)
            return 23;
        for (uint32_t k = j + 1; k < n; ++k) {
            double sum = m[k][j];
            for (uint32_t l = 0; l < j; ++l)
                sum -= m[k][l] * m[j][l];
            m[k][j] = sum / m[j][j];
        }
    }

    // L⁻¹ in place, column by column.
    for (uint32_t j = 0; j < n; ++j) {
        // Going down column j, the entries above row k are already inverse while row k right of
        // column j still holds L, so no second matrix is needed. The example becomes 0.5, -0.354
        // and 0.707.
        m[j][j] = 1.0 / m[j][j];
        for (uint32_t k = j + 1; k < n; ++k) {
            m[k][j] = -m[j][j] / m[k][k] * m[k][j];
            for (uint32_t l = j + 1; l < k; ++l)
                m[k][j] -= m[k][l] * m[l][j] / m[k][k];
        }
    }

    // M⁻¹ = (L⁻¹)ᵀ·L⁻¹ into the lower triangle.
    for (uint32_t j = 0; j < n; ++j) {
        // Each sum reads only rows k and below, so entries already overwritten in column j are not
        // needed again. The example ends as 0.375, -0.25 and 0.5.
        for (uint32_t k = j; k < n; ++k) {
            double sum = m[k][j] * m[k][k];
            for (uint32_t l = k + 1; l < n; ++l)
                sum += m[l][k] * m[l][j];
            m[k][j] = sum;
        }
    }

    // The upper triangle has kept the input values until now; copying the lower one across makes
    // the result a full symmetric matrix.
    for (uint32_t j = 0; j < n; ++j)
        for (uint32_t k = 0; k < j; ++k)
            m[k][j] = m[j][k];
    return 0;
}

double* dalloc1d(uint32_t n)
{
    if (n == 0) {
        Report("dalloc1d: invalid parameters", kAllocationError);
        return nullptr;
    }
    auto* vector = static_cast<double*>(std::malloc(sizeof(double) * n));
    if (vector == nullptr)
        Report("dalloc1d: memory allocation error", kAllocationError);
    // Still null here if the allocation failed; the report does not stop the caller.
    return vector;
}

void dzero1d(double* vector, uint32_t n)
{
    if (vector == nullptr)
        return;
    for (uint32_t i = 0; i < n; ++i)
        vector[i] = 0.0;
}

void dfree1d(double* vector)
{
    std::free(vector);
}
