// testmesh.h - a mesh of a test's own: its arrays are freed when the test's scope ends, so
// that a suite under the leak checker holds nothing it made. Not copyable (the copy would
// share the arrays); pass it as Mesh&.
#pragma once

#include "engine3d/mesh.h"

struct TestMesh : Mesh {
    TestMesh() = default;
    TestMesh(const TestMesh&) = delete;
    TestMesh& operator=(const TestMesh&) = delete;
    ~TestMesh() { FreeMesh(*this); }
};
