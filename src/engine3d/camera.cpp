// camera.cpp - the camera matrices: SetCamera and its helpers.
#include "engine3d/camera.h"

#include <cmath>

// Builds the world-to-view and view-to-pixel matrices and keeps them in one global record.
// SetCamera turns an eye point and a target point into a direction and goes through
// SetCameraParameters to BuildCamera, which SetDefaultCamera calls directly with fixed values.
// BuildCamera derives the camera's axes, inverts that frame for the view matrix and chains scales
// around a perspective matrix for the projection. It writes no other field of the record, so the
// view scales must be in place before SetCamera runs.
CameraRecord Camera;

namespace {

struct Vec3d {
    double x, y, z;
};

Vec3d Cross(const Vec3d& a, const Vec3d& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// Unit vector along v; a zero vector stays zero.
Vec3d Normalized(const Vec3d& v) {
    const double length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (length == 0) {
        return v;
    }
    return {v.x / length, v.y / length, v.z / length};
}

void BuildCamera(double width, double height, const Vec3d& eye, const Vec3d& forward,
                 const Vec3d& up, const Vec3d& eyeOffset, double planeWidth, double planeHeight,
                 double nearZ, double farZ) {
    const Vec3d f = Normalized(forward);
    // With forward (0, 0, 1) and up (0, -1, 0), s is (1, 0, 0) and u is (0, -1, 0), so a larger
    // world y gives a smaller view y. When the cross product is exactly zero (up along forward), s
    // and u stay zero and the view matrix becomes all zero.
    const Vec3d s = Normalized(Cross(f, up));
    const Vec3d u = Cross(s, f);
    Matrix4 c;
    MatrixIdentity(c);
    // As columns, the axes and the eye map camera coordinates to world ones; the view needs the
    // inverse.
    const Vec3d columns[4] = {s, u, f, eye};
    for (int k = 0; k < 4; ++k) {
        c.m[0][k] = columns[k].x;
        c.m[1][k] = columns[k].y;
        c.m[2][k] = columns[k].z;
    }
    const Matrix4 r = MatrixInvert(c);
    // Subtracted after the change of axes, so the offset is measured along the camera's axes: eye
    // z -10, forward +z and offset z -15 put world z 0 at view z 10 + 15 = 25.
    MatrixMultiply(Camera.ViewMatrix, r, MatrixTranslate(-eyeOffset.x, -eyeOffset.y, -eyeOffset.z));

    // farZ cancels in the divide by w = z / farZ: width 320, plane 40 and offset z -15 give column
    // 160 + 120 * x / z. A positive offset z would mirror both axes.
    const double a = -2 * eyeOffset.z / (planeWidth * farZ);
    const double b = -2 * eyeOffset.z / (planeHeight * farZ);
    const double cz = 1 / farZ;
    Matrix4 p = {};
    p.m[0][0] = 0.5;
    // Multiplies z, so after the divide by w it is a constant half, which puts x = 0 in the middle
    // of the target.
    p.m[0][2] = 0.5;
    p.m[1][1] = 0.5;
    p.m[1][2] = 0.5;
    // With z already scaled by 1 / farZ, this row gives 0 at nearZ and 1 at farZ, before any
    // divide by w.
    p.m[2][2] = farZ / (farZ - nearZ);
    p.m[2][3] = -nearZ / (farZ - nearZ);
    p.m[3][2] = 1;
    Matrix4 scaled;
    MatrixMultiply(scaled, MatrixScale(a, b, cz), p); // P·S(a, b, c)
    MatrixMultiply(Camera.ProjectionMatrix, scaled, MatrixScale(width, height, 1));
}

} // namespace

void MatrixIdentity(Matrix4& m) {
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            m.m[r][c] = r == c ? 1 : 0;
        }
    }
}

// The second argument is the transform applied last, so chains read left to right in order of
// application.
void MatrixMultiply(Matrix4& dst, const Matrix4& a, const Matrix4& b) {
    // Collected apart from dst, which may be one of the operands still being read.
    Matrix4 result;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            double sum = 0;
            for (int k = 0; k < 4; ++k) {
                sum += b.m[r][k] * a.m[k][c];
            }
            result.m[r][c] = sum;
        }
    }
    dst = result;
}

Matrix4 MatrixScale(double sx, double sy, double sz) {
    Matrix4 m;
    MatrixIdentity(m);
    m.m[0][0] = sx;
    m.m[1][1] = sy;
    m.m[2][2] = sz;
    return m;
}

Matrix4 MatrixTranslate(double tx, double ty, double tz) {
    Matrix4 m;
    MatrixIdentity(m);
    m.m[0][3] = tx;
    m.m[1][3] = ty;
    m.m[2][3] = tz;
    return m;
}

Matrix4 MatrixInvert(const Matrix4& m) {
    const auto& a = m.m;
    // The first row's cofactors serve twice: for the determinant and as the first column of the
    // inverse.
    const double c00 = a[1][1] * a[2][2] - a[1][2] * a[2][1];
    const double c01 = a[1][2] * a[2][0] - a[1][0] * a[2][2];
    const double c02 = a[1][0] * a[2][1] - a[1][1] * a[2][0];
    const double det = a[0][0] * c00 + a[0][1] * c01 + a[0][2] * c02;
    Matrix4 r = {};
    if (det == 0) {
        return r;
    }
    r.m[0][0] = c00 / det;
    r.m[0][1] = (a[0][2] * a[2][1] - a[0][1] * a[2][2]) / det;
    r.m[0][2] = (a[0][1] * a[1][2] - a[0][2] * a[1][1]) / det;
    r.m[1][0] = c01 / det;
    r.m[1][1] = (a[0][0] * a[2][2] - a[0][2] * a[2][0]) / det;
    r.m[1][2] = (a[0][2] * a[1][0] - a[0][0] * a[1][2]) / det;
    r.m[2][0] = c02 / det;
    r.m[2][1] = (a[0][1] * a[2][0] - a[0][0] * a[2][1]) / det;
    r.m[2][2] = (a[0][0] * a[1][1] - a[0][1] * a[1][0]) / det;
    for (int row = 0; row < 3; ++row) {
        r.m[row][3] = -(r.m[row][0] * a[0][3] + r.m[row][1] * a[1][3] + r.m[row][2] * a[2][3]);
    }
    r.m[3][3] = 1;
    return r;
}

void TransformPoint(const Matrix4& m, const double in[4], double out[4]) {
    // The temporary lets in and out be the same array.
    double result[4];
    for (int r = 0; r < 4; ++r) {
        result[r] = m.m[r][0] * in[0] + m.m[r][1] * in[1] + m.m[r][2] * in[2] + m.m[r][3] * in[3];
    }
    for (int r = 0; r < 4; ++r) {
        out[r] = result[r];
    }
}

void NormalizeVectorExtended(Vector3& v) {
    const long double x = v.x, y = v.y, z = v.z;
    const long double length = std::sqrt(x * x + y * y + z * z);
    if (length == 0) {
        return;
    }
    v.x = static_cast<float>(x / length);
    v.y = static_cast<float>(y / length);
    v.z = static_cast<float>(z / length);
}

void SetCameraParameters(double eyeX, double eyeY, double eyeZ, double forwardX, double forwardY,
                         double forwardZ, double upX, double upY, double upZ, double eyeOffsetX,
                         double eyeOffsetY, double eyeOffsetZ, double planeWidth,
                         double planeHeight, double nearZ, double farZ) {
    // The size is read only now, so a later change of the RenderTarget needs another call.
    BuildCamera(RenderTarget.Width, RenderTarget.Height, {eyeX, eyeY, eyeZ},
                {forwardX, forwardY, forwardZ}, {upX, upY, upZ},
                {eyeOffsetX, eyeOffsetY, eyeOffsetZ}, planeWidth, planeHeight, nearZ, farZ);
}

void SetCamera(const Vector3& position, const Vector3& target, const Vector3& up,
               const Vector3& eyeOffset) {
    // Forward need not be a unit vector, as BuildCamera normalises it. Both view scales must be
    // non-zero, because the plane sizes are divisors there.
    SetCameraParameters(
        position.x, position.y, position.z, static_cast<double>(target.x) - position.x,
        static_cast<double>(target.y) - position.y, static_cast<double>(target.z) - position.z,
        up.x, up.y, up.z, eyeOffset.x, eyeOffset.y, eyeOffset.z, 16 * Camera.ViewScaleX,
        10 * Camera.ViewScaleY, 0.1, 300);
}

void SetDefaultCamera() {
    // One missing dimension replaces both, so a real width is not paired with a stand-by height.
    const bool sized = RenderTarget.Width > 0 && RenderTarget.Height > 0;
    BuildCamera(sized ? RenderTarget.Width : WorkWidth, sized ? RenderTarget.Height : WorkHeight,
                {0, 0, -10}, {0, 0, 1}, {0, -1, 0}, {0, 0, -15}, 40, 25, 0.1, 300);
}

void ResetDepthRange() {
    Camera.DepthMin = 0;
    Camera.DepthMax = 0;
}
