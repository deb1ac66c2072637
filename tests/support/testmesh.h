// testmesh.h - a mesh of a test's own: its arrays are freed when the test's scope ends, so
// that a suite under the leak checker holds nothing it made. Not copyable (the copy would
// share the arrays); pass it as Mesh&.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine3d/mesh.h"

struct TestMesh : Mesh {
    TestMesh() = default;
    TestMesh(const TestMesh&) = delete;
    TestMesh& operator=(const TestMesh&) = delete;
    ~TestMesh() { FreeMesh(*this); }
};

// A face as a test expects it: its corners' vertex indices and their texture coordinates
// (u, v) in corner order.
struct ExpectedFace {
    int A, B, C;
    int UV[3][2];
};

// Success when face has exactly the expected corners and coordinates; otherwise a message
// naming every field that differs, with both values.
inline ::testing::AssertionResult FaceIs(const Face& face, const ExpectedFace& expected) {
    std::string wrong;
    const auto check = [&wrong](const char* what, int k, int actual, int wanted) {
        if (actual == wanted) return;
        wrong += std::string(" ") + what + (k >= 0 ? "[" + std::to_string(k) + "]" : "") + " is " +
                 std::to_string(actual) + ", not " + std::to_string(wanted) + ";";
    };
    check("A", -1, face.A, expected.A);
    check("B", -1, face.B, expected.B);
    check("C", -1, face.C, expected.C);
    for (int k = 0; k < 3; ++k) {
        check("u", k, face.CornerUV[k][0], expected.UV[k][0]);
        check("v", k, face.CornerUV[k][1], expected.UV[k][1]);
    }
    if (wrong.empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "face:" << wrong;
}
