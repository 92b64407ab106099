/*
 * Inverts a 4 x 4 matrix by row operations, giving the identity and false when no usable pivot is
 * left.
 */
#include "platform/scene/SceneMath.h"

namespace scene_detail {

// Gauss-Jordan elimination with partial pivoting on a copy.
bool Matrix::inverse(Matrix& out) const
{
    // The left half starts as this matrix and the right half as the identity; once the left is
    // reduced to the identity, the right holds the inverse.
    double a[4][8];
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            a[i][j] = m[i * 4 + j];
            a[i][j + 4] = (i == j) ? 1.0 : 0.0;
        }
    }
    for (int col = 0; col < 4; ++col) {
        int pivot = col;
        for (int r = col + 1; r < 4; ++r) {
            if (std::fabs(a[r][col]) > std::fabs(a[pivot][col]))
                pivot = r;
        }
        // Checked before out is filled and before the division by the pivot below. The source was
        // copied first, so out may be this same matrix.
        if (std::fabs(a[pivot][col]) < 1e-300) {
            out = Matrix {};
            return false;
        }
        if (pivot != col) {
            for (int j = 0; j < 8; ++j) {
                double t = a[col][j];
                a[col][j] = a[pivot][j];
                a[pivot][j] = t;
            }
        }
        double inv = 1.0 / a[col][col];
        for (int j = 0; j < 8; ++j)
            a[col][j] *= inv;
        for (int r = 0; r < 4; ++r) {
            if (r == col || a[r][col] == 0.0)
                continue;
            double f = a[r][col];
            for (int j = 0; j < 8; ++j)
                a[r][j] -= f * a[col][j];
        }
    }
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j)
            out.m[i * 4 + j] = a[i][j + 4];
    }
    return true;
}

} // namespace scene_detail
