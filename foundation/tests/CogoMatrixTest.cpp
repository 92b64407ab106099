// The matrix kit: products checked element by element against sums worked
// here, inversion checked by multiplying back to the identity.
#include "foundation/cogo_matrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace kw_cogo_matrix_test {

// Owns a matrix for the length of a test.
struct Matrix {
    Matrix(uint32_t rows, uint32_t cols)
        : rows(rows)
        , cols(cols)
        , m(dalloc2d(rows, cols))
    {
    }
    // The delegated constructor allocates first, so m is ready when the values are copied in row
    // by row: with 2 x 3 and 1 to 6, the 4 lands in m[1][0]. The list must hold at least rows *
    // cols values, because the iterator is not checked against its end.
    Matrix(uint32_t rows, uint32_t cols, std::initializer_list<double> values)
        : Matrix(rows, cols)
    {
        auto it = values.begin();
        for (uint32_t i = 0; i < rows; ++i)
            for (uint32_t j = 0; j < cols; ++j)
                m[i][j] = *it++;
    }
    // dfree2d accepts null, so a matrix whose allocation gave nothing can still be destroyed.
    ~Matrix() { dfree2d(m); }
    // A copy would hold the same m, and both destructors would free it.
    Matrix(const Matrix&) = delete;
    Matrix& operator=(const Matrix&) = delete;

    uint32_t rows;
    uint32_t cols;
    double** m;
};

} // namespace kw_cogo_matrix_test
using namespace kw_cogo_matrix_test;

TEST(CogoMatrix, AllocatesRowsOverOneBlock)
{
    Matrix a(3, 4);
    ASSERT_NE(a.m, nullptr);
    // The rows lie end to end in one block: row 2 must start 8 doubles after row 0.
    for (uint32_t i = 0; i < 3; ++i)
        EXPECT_EQ(a.m[i], a.m[0] + i * 4);
    dzero2d(a.m, 3, 4);
    for (uint32_t i = 0; i < 3; ++i)
        for (uint32_t j = 0; j < 4; ++j)
            EXPECT_EQ(a.m[i][j], 0.0);

    double* v = dalloc1d(5);
    ASSERT_NE(v, nullptr);
    // The last element is made nonzero so that clearing one element too few would show.
    v[4] = 3.0;
    dzero1d(v, 5);
    EXPECT_EQ(v[4], 0.0);
    dfree1d(v);
}

TEST(CogoMatrix, ZeroSizesAreReportedAndGiveNothing)
{
    // Capturing has to start before the calls, as each refused size writes its report to stderr.
    testing::internal::CaptureStderr();
    EXPECT_EQ(dalloc2d(0, 3), nullptr);
    EXPECT_EQ(dalloc2d(3, 0), nullptr);
    EXPECT_EQ(dalloc1d(0), nullptr);
    std::string err = testing::internal::GetCapturedStderr();
    // Each report starts with a line feed and ends without one, so three refusals run together
    // into this exact text.
    EXPECT_EQ(err,
        "\ndalloc2d: invalid parameters\nError: 5"
        "\ndalloc2d: invalid parameters\nError: 5"
        "\ndalloc1d: invalid parameters\nError: 5");
    // Freeing null must be harmless, since a refused allocation returns null.
    dfree2d(nullptr);
    dfree1d(nullptr);
}

TEST(CogoMatrix, ProductsInTheirThreeModes)
{
    Matrix a(2, 3, { 1, 2, 3, 4, 5, 6 });
    Matrix b(3, 2, { 7, 8, 9, 10, 11, 12 });
    // Filled with 99 to show that the product overwrites the result: adding to it would give 157
    // instead of 58 in the first element.
    Matrix r(2, 2, { 99, 99, 99, 99 });
    // The last argument picks the mode. Mode 0 multiplies as written and needs the columns of the
    // first matrix to equal the rows of the second, here 3 and 3.
    ASSERT_EQ(dmult2d(a.m, 2, 3, b.m, 3, 2, r.m, 0), 0);
    // [1 2 3; 4 5 6]·[7 8; 9 10; 11 12] = [58 64; 139 154]
    EXPECT_EQ(r.m[0][0], 58.0);
    EXPECT_EQ(r.m[0][1], 64.0);
    EXPECT_EQ(r.m[1][0], 139.0);
    EXPECT_EQ(r.m[1][1], 154.0);

    // Aᵀ·B with a 3 x 2 A and a 3 x 4 B is 2 x 4.
    Matrix c(3, 2, { 1, 2, 3, 4, 5, 6 });
    Matrix d(3, 4, { 1, 0, 2, 1, 0, 1, 1, 2, 1, 1, 0, 3 });
    Matrix ctd(2, 4);
    ASSERT_EQ(dmult2d(c.m, 3, 2, d.m, 3, 4, ctd.m, 1), 0);
    // Element [0][3] is column 0 of c times column 3 of d: 1*1 + 3*2 + 5*3 = 22. Small whole
    // numbers are exact in a double, so the comparison needs no tolerance.
    const double expected_ctd[2][4] = { { 6, 8, 5, 22 }, { 8, 10, 8, 28 } };
    for (int i = 0; i < 2; ++i)
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(ctd.m[i][k], expected_ctd[i][k]) << i << "," << k;

    // A·Bᵀ: [1 2 3; 4 5 6]·[1 0 2; 0 1 1]ᵀ = [7 5; 16 11]
    Matrix e(2, 3, { 1, 0, 2, 0, 1, 1 });
    Matrix aet(2, 2);
    // Mode 2 transposes the second matrix, so the column counts must agree. Element [1][0] is 4*1
    // + 5*0 + 6*2 = 16.
    ASSERT_EQ(dmult2d(a.m, 2, 3, e.m, 2, 3, aet.m, 2), 0);
    EXPECT_EQ(aet.m[0][0], 7.0);
    EXPECT_EQ(aet.m[0][1], 5.0);
    EXPECT_EQ(aet.m[1][0], 16.0);
    EXPECT_EQ(aet.m[1][1], 11.0);

    // Any other mode is the plain product.
    ASSERT_EQ(dmult2d(a.m, 2, 3, b.m, 3, 2, r.m, 7), 0);
    EXPECT_EQ(r.m[1][1], 154.0);
}

TEST(CogoMatrix, MismatchedSizesAreReportedAndNoProductIsFormed)
{
    Matrix a(2, 3, { 1, 2, 3, 4, 5, 6 });
    Matrix d(3, 4);
    // The fives are a marker: a refused product must leave the result as it was.
    Matrix r(2, 4, { 5, 5, 5, 5, 5, 5, 5, 5 });
    testing::internal::CaptureStderr();
    EXPECT_EQ(dmult2d(a.m, 2, 3, d.m, 3, 4, r.m, 1), 10); // Aᵀ·B needs equal row counts
    // The plain product fails here because 3 columns meet 2 rows.
    EXPECT_EQ(dmult2d(a.m, 2, 3, a.m, 2, 3, r.m, 0), 10);
    // Mode 2 compares column counts, 3 against 4.
    EXPECT_EQ(dmult2d(a.m, 2, 3, d.m, 3, 4, r.m, 2), 10);
    double x[2] = { 1, 1 };
    double y[2] = { 9, 9 };
    EXPECT_EQ(dmult2d1d(a.m, 2, 3, x, 2, y), 10);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err,
        "\ndmult2d: incompatible array sizes\nError: 10"
        "\ndmult2d: incompatible array sizes\nError: 10"
        "\ndmult2d: incompatible array sizes\nError: 10"
        "\ndmult2d1d: incompatible array sizes\nError: 10");
    EXPECT_EQ(r.m[0][0], 5.0);
    EXPECT_EQ(y[0], 9.0);
    // A matrix whose allocation failed stops the product too.
    EXPECT_EQ(dmult2d(nullptr, 2, 3, d.m, 3, 4, r.m, 0), 10);
    // The vector length 3 fits the matrix, so the code 10 can only come from the null matrix.
    EXPECT_EQ(dmult2d1d(nullptr, 2, 3, x, 3, y), 10);
}

TEST(CogoMatrix, MatrixTimesVector)
{
    Matrix a(2, 3, { 1, 2, 3, 4, 5, 6 });
    double x[3] = { 1, -1, 2 };
    double y[2] = { 99, 99 };
    // Row by row: 1*1 + 2*(-1) + 3*2 = 5 and 4*1 + 5*(-1) + 6*2 = 11.
    ASSERT_EQ(dmult2d1d(a.m, 2, 3, x, 3, y), 0);
    EXPECT_EQ(y[0], 5.0);
    EXPECT_EQ(y[1], 11.0);
}

TEST(CogoMatrix, InvertsASymmetricPositiveDefiniteMatrix)
{
    // The determinant is 4*3 - 2*2 = 8, so the inverse is [3 -2; -2 4] / 8. It replaces the matrix
    // in place.
    Matrix m(2, 2, { 4, 2, 2, 3 });
    ASSERT_EQ(dinvert2d(m.m, 2), 0);
    EXPECT_NEAR(m.m[0][0], 0.375, 1e-15);
    EXPECT_NEAR(m.m[0][1], -0.25, 1e-15);
    EXPECT_NEAR(m.m[1][0], -0.25, 1e-15);
    EXPECT_NEAR(m.m[1][1], 0.5, 1e-15);
}

TEST(CogoMatrix, InverseTimesMatrixIsTheIdentity)
{
    // Bᵀ·B of a full-rank B is symmetric positive definite.
    Matrix b(5, 4, { 2, -1, 0, 3, 1, 4, 1, 0, 0, 2, 5, 1, 3, 0, 1, 2, 1, 1, 1, 1 });
    Matrix n(4, 4);
    Matrix inverse(4, 4);
    ASSERT_EQ(dmult2d(b.m, 5, 4, b.m, 5, 4, n.m, 1), 0);
    // The same product is formed twice because dinvert2d overwrites its input; n keeps the
    // original for the multiplication back.
    ASSERT_EQ(dmult2d(b.m, 5, 4, b.m, 5, 4, inverse.m, 1), 0);
    ASSERT_EQ(dinvert2d(inverse.m, 4), 0);
    Matrix product(4, 4);
    ASSERT_EQ(dmult2d(inverse.m, 4, 4, n.m, 4, 4, product.m, 0), 0);
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            EXPECT_NEAR(product.m[i][j], i == j ? 1.0 : 0.0, 1e-12) << i << "," << j;
            // The two halves must match exactly, not just within a tolerance.
            EXPECT_EQ(inverse.m[i][j], inverse.m[j][i]);
        }
    }
}

TEST(CogoMatrix, InversionFailuresGiveTheirCodes)
{
    {
        Matrix m(1, 1, { 0 });
        EXPECT_EQ(dinvert2d(m.m, 1), 21);
    }
    {
        Matrix m(1, 1, { -1 });
        EXPECT_EQ(dinvert2d(m.m, 1), 20);
    }
    {
        // The diagonal is positive but the matrix is indefinite: after the first pivot 1, the
        // second is 1 - 2*2 = -3.
        Matrix m(2, 2, { 1, 2, 2, 1 });
        EXPECT_EQ(dinvert2d(m.m, 2), 22);
    }
    {
        // A diagonal element of 1e-13 is positive, yet gets the same code as a zero.
        Matrix m(2, 2, { 1, 0, 0, 1e-13 });
        EXPECT_EQ(dinvert2d(m.m, 2), 21);
    }
    {
        Matrix m(1, 1, { 1 });
        // Order 0 and a null matrix share code 10 with the size mismatches of the products.
        EXPECT_EQ(dinvert2d(m.m, 0), 10);
        EXPECT_EQ(dinvert2d(nullptr, 3), 10);
    }
}

TEST(CogoMatrix, SingularMatrixIsRefusedInsteadOfFilledWithInfinities)
{
    // Singular in the last pivot: [1 1; 1 1] and [1 2; 2 4], and a 3 x 3
    // whose third row is the sum of the first two.
    {
        // The first pivot is 1 and leaves 1 - 1*1 = 0 for the second, so the failure only appears
        // during elimination.
        Matrix m(2, 2, { 1, 1, 1, 1 });
        EXPECT_EQ(dinvert2d(m.m, 2), 23);
    }
    {
        Matrix m(2, 2, { 1, 2, 2, 4 });
        EXPECT_EQ(dinvert2d(m.m, 2), 23);
    }
    {
        Matrix m(3, 3, { 2, 1, 3, 1, 2, 3, 3, 3, 6 });
        // Exact arithmetic gives pivots 2, 1.5 and 0. Rounding can leave the last one slightly off
        // zero, so either code is accepted.
        int code = dinvert2d(m.m, 3);
        EXPECT_TRUE(code == 22 || code == 23) << code;
    }
    {
        // NaN makes ordered comparisons false, so a test for "too small" alone would let it
        // through.
        Matrix m(2, 2, { std::numeric_limits<double>::quiet_NaN(), 0, 0, 1 });
        EXPECT_EQ(dinvert2d(m.m, 2), 22);
    }
}
