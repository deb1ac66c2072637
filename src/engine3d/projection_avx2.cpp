// projection_avx2.cpp - the AVX2 twin of ProjectMesh's vertex pass: four vertices at a time, each
// lane the scalar steps (ViewTransformOne, then ProjectOne on the stored floats) in the same
// order; AVX doubles round as scalar doubles do and no multiply is fused, so the same bits.
//
// Only the functions of this file are compiled for AVX2 (the region of platform/processor.h,
// after every include); ProjectMesh calls them only at Processor.Level Avx2.
#include "engine3d/projection.h"

#if defined(VANTOREL_AVX2)

#include <immintrin.h>

#include "engine3d/camera.h"
#include "engine3d/fixedmath.h"

VANTOREL_AVX2_BEGIN

namespace {

// A matrix row's four entries, each in all four lanes.
struct Row4 {
    __m256d r[4];
};

inline Row4 SpreadRow(const double r[4]) {
    return {
        {_mm256_set1_pd(r[0]), _mm256_set1_pd(r[1]), _mm256_set1_pd(r[2]), _mm256_set1_pd(r[3])}};
}

// ((r0 * x + r1 * y) + r2 * z) + r3 for the four vertices of x, y, z.
inline __m256d MatrixRow(const Row4& row, __m256d x, __m256d y, __m256d z) {
    const __m256d sum = _mm256_add_pd(_mm256_mul_pd(row.r[0], x), _mm256_mul_pd(row.r[1], y));
    return _mm256_add_pd(_mm256_add_pd(sum, _mm256_mul_pd(row.r[2], z)), row.r[3]);
}

// FastRoundToInt32 of the four x and four y into four screen points: the shifter rounding
// for all when every lane lies inside the int32 range, else lane by lane.
inline void RoundPoints(__m256d x, __m256d y, ScreenPoint* out) {
    const __m256d low = _mm256_set1_pd(-2147483648.5), high = _mm256_set1_pd(2147483647.5);
    const __m256d inside = _mm256_and_pd(
        _mm256_and_pd(_mm256_cmp_pd(x, low, _CMP_GT_OQ), _mm256_cmp_pd(x, high, _CMP_LT_OQ)),
        _mm256_and_pd(_mm256_cmp_pd(y, low, _CMP_GT_OQ), _mm256_cmp_pd(y, high, _CMP_LT_OQ)));
    if (_mm256_movemask_pd(inside) != 15) {
        double xs[4], ys[4];
        _mm256_storeu_pd(xs, x);
        _mm256_storeu_pd(ys, y);
        for (int k = 0; k < 4; ++k) {
            out[k].x = FastRoundToInt32(xs[k]);
            out[k].y = FastRoundToInt32(ys[k]);
        }
        return;
    }
    const __m256d shifter = _mm256_set1_pd(RoundingShifter);
    const __m128i ix = _mm256_cvttpd_epi32(_mm256_sub_pd(_mm256_add_pd(x, shifter), shifter));
    const __m128i iy = _mm256_cvttpd_epi32(_mm256_sub_pd(_mm256_add_pd(y, shifter), shifter));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi32(ix, iy));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2), _mm_unpackhi_epi32(ix, iy));
}

// x, y and z of a view vertex (its flag byte and what follows are not written).
inline void StoreView(Vector3& out, __m128 xy, int half, float z) {
    if (half == 0) {
        _mm_storel_pi(reinterpret_cast<__m64*>(&out.x), xy);
    } else {
        _mm_storeh_pi(reinterpret_cast<__m64*>(&out.x), xy);
    }
    out.z = z;
}

} // namespace

int ViewAndProjectQuads(Mesh& mesh, int count) {
    const auto& vm = Camera.ViewMatrix.m;
    const auto& pm = Camera.ProjectionMatrix.m;
    const Row4 v[4] = {SpreadRow(vm[0]), SpreadRow(vm[1]), SpreadRow(vm[2]), SpreadRow(vm[3])};
    const Row4 p[4] = {SpreadRow(pm[0]), SpreadRow(pm[1]), {}, SpreadRow(pm[3])};
    const Vector3* work = mesh.WorkVertices;
    Vector3* view = mesh.ViewVertices;
    ScreenPoint* screen = mesh.ScreenPoints;
    float* frontZ = Projection.FrontZ;
    const int quads = count / 4 * 4;
    for (int i = 0; i < quads; i += 4) {
        // Four vertices as rows (x, y, z, flag word), turned into columns x, y and z.
        const Vector3* in = work + i;
        __m128 r0 = _mm_loadu_ps(&in[0].x), r1 = _mm_loadu_ps(&in[1].x);
        __m128 r2 = _mm_loadu_ps(&in[2].x), r3 = _mm_loadu_ps(&in[3].x);
        _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
        const __m256d x = _mm256_cvtps_pd(r0), y = _mm256_cvtps_pd(r1), z = _mm256_cvtps_pd(r2);
        const __m256d w = MatrixRow(v[3], x, y, z);
        __m256d vx = MatrixRow(v[0], x, y, z);
        __m256d vy = MatrixRow(v[1], x, y, z);
        __m256d vz = MatrixRow(v[2], x, y, z);
        // As the pairs: all four divided when a w differs from 1 (x / 1 is x for every double).
        if (_mm256_movemask_pd(_mm256_cmp_pd(w, _mm256_set1_pd(1), _CMP_NEQ_UQ)) != 0) {
            vx = _mm256_div_pd(vx, w);
            vy = _mm256_div_pd(vy, w);
            vz = _mm256_div_pd(vz, w);
        }
        const __m128 fx = _mm256_cvtpd_ps(vx), fy = _mm256_cvtpd_ps(vy), fz = _mm256_cvtpd_ps(vz);
        const __m128 xy01 = _mm_unpacklo_ps(fx, fy), xy23 = _mm_unpackhi_ps(fx, fy);
        float zs[4];
        _mm_storeu_ps(zs, fz);
        Vector3* out = view + i;
        StoreView(out[0], xy01, 0, zs[0]);
        StoreView(out[1], xy01, 1, zs[1]);
        StoreView(out[2], xy23, 0, zs[2]);
        StoreView(out[3], xy23, 1, zs[3]);

        // Projection.FrontZ: the stored z widened and compared as the scalar loop compares
        // it, each double lane's mask narrowed to its float lane.
        const __m256d viewZ = _mm256_cvtps_pd(fz);
        const __m256 wide =
            _mm256_castpd_ps(_mm256_cmp_pd(viewZ, _mm256_set1_pd(NearPlaneZ), _CMP_GT_OQ));
        const __m128 inFront = _mm256_castps256_ps128(
            _mm256_permutevar8x32_ps(wide, _mm256_setr_epi32(0, 2, 4, 6, 0, 2, 4, 6)));
        _mm_storeu_ps(frontZ + i, _mm_blendv_ps(_mm_set1_ps(-1.0f), fz, inFront));

        // The projection of the stored view vertices, z + 1 as ProjectOne takes it.
        const __m256d px = _mm256_cvtps_pd(fx), py = _mm256_cvtps_pd(fy);
        const __m256d pz = _mm256_add_pd(viewZ, _mm256_set1_pd(1));
        const __m256d pw = MatrixRow(p[3], px, py, pz);
        RoundPoints(_mm256_div_pd(MatrixRow(p[0], px, py, pz), pw),
                    _mm256_div_pd(MatrixRow(p[1], px, py, pz), pw), screen + i);
    }
    return quads;
}

VANTOREL_AVX2_END

#endif
