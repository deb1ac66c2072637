// camera.h - the one global camera: its view and projection matrices, the matrix helpers
// behind them, and the depth range the projection leaves for the renderer.
//
// Spaces: world (model) space in floats; view space after ViewMatrix, in which the camera
// looks along +z and a positive y points down the screen; pixel space of the current
// RenderTarget (toolkit2d), columns and rows of the 320x200 WorkBuffer. Matrices are 4x4
// doubles, row-major, acting on column vectors (M·v).
//
// DepthMin/DepthMax hold the view-z range (widened by 1 on both sides) of the visible faces
// of the last mesh projected (ProjectMesh, projection.h); RenderMesh of the same mesh reads
// them. The projection (projection.h) and the rotations (rotations.h) are modules of their own.
#pragma once

#include "engine3d/mesh.h"

struct Matrix4 {
    double m[4][4]; // m[row][column]
};

struct CameraRecord {
    Matrix4 ViewMatrix;       // world -> view
    Matrix4 ProjectionMatrix; // view (z + 1) -> homogeneous pixels; rows 0, 1, 3 used
    double ViewScaleX;        // SetCamera's view plane is 16 * ViewScaleX wide
    double ViewScaleY;        // and 10 * ViewScaleY high
    double DepthMin;          // view-z range of the last ProjectMesh
    double DepthMax;
    Vector3 OriginVector; // all zero: the pivot scenes rotate about
};
extern CameraRecord Camera;

void MatrixIdentity(Matrix4& m);
// dst = B·A (dst may be A or B).
void MatrixMultiply(Matrix4& dst, const Matrix4& a, const Matrix4& b);
Matrix4 MatrixScale(double sx, double sy, double sz);
Matrix4 MatrixTranslate(double tx, double ty, double tz);
// Affine inverse: 3x3 block by cofactors, translation -(inverse)·t, bottom row (0,0,0,1).
// A determinant of exactly 0 gives the all-zero matrix.
Matrix4 MatrixInvert(const Matrix4& m);
// out = M·(x, y, z, w).
void TransformPoint(const Matrix4& m, const double in[4], double out[4]);

// Divides v by its Euclidean length in long double (x87 extended) arithmetic, components
// stored as floats; a vector of length exactly 0 is left unchanged. The flag byte is kept.
// (NormalizeVectorDouble, lighting.h, is the double one.)
void NormalizeVectorExtended(Vector3& v);

// Rebuilds ViewMatrix and ProjectionMatrix from the current RenderTarget size; see the
// file header for what each parameter does. eyeOffset's z sets the focal length.
void SetCameraParameters(double eyeX, double eyeY, double eyeZ, double forwardX, double forwardY,
                         double forwardZ, double upX, double upY, double upZ, double eyeOffsetX,
                         double eyeOffsetY, double eyeOffsetZ, double planeWidth,
                         double planeHeight, double nearZ, double farZ);

// SetCameraParameters with eye = position, forward = target - position, the view plane
// 16 * ViewScaleX by 10 * ViewScaleY, near 0.1, far 300. Flag bytes are ignored.
void SetCamera(const Vector3& position, const Vector3& target, const Vector3& up,
               const Vector3& eyeOffset);

// The start-up camera: eye (0, 0, -10), forward (0, 0, 1), up (0, -1, 0), eye offset
// (0, 0, -15), plane 40 x 25, near 0.1, far 300, which on a 320x200 target maps a view
// point to (160 + 120 x / (z + 1), 100 + 120 y / (z + 1)). While the RenderTarget has no
// size yet (the rasterizer starts before the buffers exist) it is built for 320x200.
void SetDefaultCamera();

// DepthMin := 0, DepthMax := 0.
void ResetDepthRange();
