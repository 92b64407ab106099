// A small dense-matrix kit for least-squares work: row-pointer matrices over
// one contiguous block, vectors, products and the in-place inversion of a
// symmetric positive-definite matrix through its Cholesky factor. No state.
//
// Failures (a zero size, memory refused, sizes that do not fit) are written
// to the standard error stream as "\n<text>\nError: <code>"; the allocation
// then returns null and the product is not formed (its result says so), so a
// computation can stop instead of using a missing or mismatched matrix.
#pragma once

#include <cstdint>

// rows x cols doubles, element (i, j) at m[i][j]; contents undefined. Null
// on failure. Free with dfree2d.
double** dalloc2d(uint32_t rows, uint32_t cols);
void dfree2d(double** matrix);
void dzero2d(double** matrix, uint32_t rows, uint32_t cols);

// R = A·B (mode 0 and any mode other than 1 and 2), Aᵀ·B (mode 1) or A·Bᵀ
// (mode 2). R must already have the result's size; it is zeroed first.
// 0, or 10 when the sizes do not fit or a matrix is missing.
int dmult2d(double** a, uint32_t a_rows, uint32_t a_cols, double** b, uint32_t b_rows, uint32_t b_cols,
    double** r, int mode);
// y = A·x, with x of n = A cols and y of A rows elements; y is zeroed first.
// 0, or 10 when the sizes do not fit or an argument is missing.
int dmult2d1d(double** a, uint32_t a_rows, uint32_t a_cols, const double* x, uint32_t n, double* y);

// Inverts the n x n symmetric positive-definite matrix in place. 0 inverted;
// 10 empty; 20 a negative diagonal element; 21 a diagonal element below
// 1e-12 in magnitude; 22 not positive definite (a negative or non-numeric
// pivot square); 23 a pivot below 1e-12 in magnitude (singular). A failed
// inversion leaves the matrix partly overwritten.
int dinvert2d(double** matrix, uint32_t n);

// n doubles; null on failure. Free with dfree1d.
double* dalloc1d(uint32_t n);
void dzero1d(double* vector, uint32_t n);
void dfree1d(double* vector);
