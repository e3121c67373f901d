#pragma once
// Inverse of a 4 x 4 matrix by LU decomposition with implicit partial pivoting:
// pivots are chosen after scaling each row by the reciprocal of its largest
// absolute element, a zero pivot is replaced by 1e-100 so that a singular
// matrix still yields (huge) finite numbers, and the inverse is solved column
// by column from the four unit vectors. A matrix with an all-zero row has no
// decomposition; its inverse is the zero matrix.
#include "Matrix44.h"

namespace korm {

Matrix44d inverseLU(const Matrix44d &m);

}
