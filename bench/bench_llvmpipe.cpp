// The peer of BM_StereoRoomFrame: the same stereo room frame drawn through OpenGL ES 3 by
// Mesa's llvmpipe with one rasterizer thread, off screen (EGL on the surfaceless platform).
// The same 972 triangles (the room of stereoroom.h, per corner: position, lit colour, texture
// coordinates), the same two eye cameras (SetRoomEyeCamera's matrices), the same 320x200
// target and 256x256 texture; textured, colour-modulated, depth-tested (less or equal), no
// culling, near plane at the engine's. Each eye has its own framebuffer; each frame ends
// with glFinish, so its work is done when the frame's time stops. Built only when CMake
// finds EGL and GLESv2; at run time it is skipped, with the reason, when no llvmpipe
// context can be made.
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES3/gl3.h>
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine3d/camera.h"
#include "engine3d/projection.h"
#include "stereoroom.h"

namespace {

// One corner of one face, as the vertex shader reads it.
struct PeerVertex {
    float Position[3];      // model space, as the engine's WorkVertices
    float TexelUV[2];       // texels of the 256x256 texture
    std::uint8_t Colour[4]; // the face's corner colour (red, green, blue), alpha 255
};

struct PeerContext {
    std::string Failure;  // empty when the context below is ready
    std::string Renderer; // GL_RENDERER and the rasterizer threads asked for
    GLuint Program = 0;
    GLint EyeMatrix = -1;
    GLuint Framebuffers[RoomEyes] = {};
    GLsizei VertexCount = 0;
};

const char* const VertexShader = R"(#version 300 es
uniform mat4 EyeMatrix;
layout(location = 0) in vec3 Position;
layout(location = 1) in vec2 TexelUV;
layout(location = 2) in vec4 Colour;
out vec2 UV;
out vec3 Shade;
void main() {
    gl_Position = EyeMatrix * vec4(Position, 1.0);
    UV = TexelUV / 256.0;
    Shade = Colour.rgb;
}
)";

const char* const FragmentShader = R"(#version 300 es
precision mediump float;
uniform sampler2D Picture;
in vec2 UV;
in vec3 Shade;
out vec4 Colour;
void main() {
    Colour = vec4(texture(Picture, UV).rgb * Shade, 1.0);
}
)";

// Compiles one shader into program; false (and failure set) when it does not compile.
bool AttachShader(GLuint program, GLenum kind, const char* source, std::string& failure) {
    const GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint compiled = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (!compiled) {
        char log[512] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        failure = std::string("shader does not compile: ") + log;
        return false;
    }
    glAttachShader(program, shader);
    return true;
}

// An EGL display on the surfaceless platform and a current ES 3 context without a surface,
// on llvmpipe with one thread; false (and failure set) when any step fails.
bool MakeCurrentContext(std::string& failure) {
    // Read by Mesa when the display starts: software rendering, llvmpipe, one rasterizer
    // thread unless LP_NUM_THREADS says otherwise (0: rasterize in the calling thread).
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    setenv("GALLIUM_DRIVER", "llvmpipe", 1);
    setenv("LP_NUM_THREADS", "1", 0);
    const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (clientExtensions == nullptr ||
        std::string(clientExtensions).find("EGL_MESA_platform_surfaceless") == std::string::npos) {
        failure = "EGL has no surfaceless platform (EGL_MESA_platform_surfaceless; Mesa's EGL "
                  "missing?)";
        return false;
    }
    const EGLDisplay display =
        eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr)) {
        failure = "no EGL display on the surfaceless platform";
        return false;
    }
    const EGLint configAttributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE,
                                       EGL_OPENGL_ES3_BIT, EGL_NONE};
    EGLConfig config;
    EGLint configs = 0;
    if (!eglBindAPI(EGL_OPENGL_ES_API) ||
        !eglChooseConfig(display, configAttributes, &config, 1, &configs) || configs < 1) {
        failure = "no EGL configuration for OpenGL ES 3";
        return false;
    }
    const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_NONE};
    const EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
    if (context == EGL_NO_CONTEXT ||
        !eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
        failure = "no current OpenGL ES 3 context without a surface";
        return false;
    }
    return true;
}

// The room's faces as corners: three per face, in face order.
std::vector<PeerVertex> RoomCorners(const Mesh& room) {
    std::vector<PeerVertex> corners;
    for (int f = 0; f < room.FaceCount; ++f) {
        const Face& face = room.Faces[f];
        const std::int32_t indices[3] = {face.A, face.B, face.C};
        for (int k = 0; k < 3; ++k) {
            const Vector3& p = room.WorkVertices[indices[k]];
            corners.push_back(
                {{p.x, p.y, p.z},
                 {static_cast<float>(face.CornerUV[k][0]), static_cast<float>(face.CornerUV[k][1])},
                 {face.CornerColours[k][0], face.CornerColours[k][1], face.CornerColours[k][2],
                  255}});
        }
    }
    return corners;
}

// The context, the program, the room in a vertex buffer, the texture and one framebuffer
// (RGBA8 colour, 24-bit depth) per eye, made on the first call.
PeerContext& Peer() {
    static PeerContext peer = [] {
        PeerContext c;
        if (!MakeCurrentContext(c.Failure)) {
            return c;
        }
        c.Renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
        if (c.Renderer.find("llvmpipe") == std::string::npos) {
            c.Failure = "the renderer is " + c.Renderer + ", not llvmpipe";
            return c;
        }
        c.Renderer += std::string(", LP_NUM_THREADS=") + std::getenv("LP_NUM_THREADS");
        c.Program = glCreateProgram();
        if (!AttachShader(c.Program, GL_VERTEX_SHADER, VertexShader, c.Failure) ||
            !AttachShader(c.Program, GL_FRAGMENT_SHADER, FragmentShader, c.Failure)) {
            return c;
        }
        glLinkProgram(c.Program);
        glUseProgram(c.Program);
        c.EyeMatrix = glGetUniformLocation(c.Program, "EyeMatrix");
        glUniform1i(glGetUniformLocation(c.Program, "Picture"), 0);

        const std::vector<PeerVertex> corners = RoomCorners(Room());
        c.VertexCount = static_cast<GLsizei>(corners.size());
        GLuint array = 0, buffer = 0;
        glGenVertexArrays(1, &array);
        glBindVertexArray(array);
        glGenBuffers(1, &buffer);
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(corners.size() * sizeof(PeerVertex)),
                     corners.data(), GL_STATIC_DRAW);
        const GLsizei stride = sizeof(PeerVertex);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(offsetof(PeerVertex, Position)));
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(offsetof(PeerVertex, TexelUV)));
        glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                              reinterpret_cast<const void*>(offsetof(PeerVertex, Colour)));
        for (GLuint attribute = 0; attribute < 3; ++attribute) {
            glEnableVertexAttribArray(attribute);
        }

        // The bench texture, 0xAARRGGBB pixels, as bytes red, green, blue, alpha.
        std::vector<std::uint8_t> texels;
        for (Pixel p : Bench().Texture) {
            texels.insert(texels.end(),
                          {static_cast<std::uint8_t>(p >> 16), static_cast<std::uint8_t>(p >> 8),
                           static_cast<std::uint8_t>(p), 255});
        }
        GLuint texture = 0;
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 256, 256, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     texels.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);

        for (GLuint& framebuffer : c.Framebuffers) {
            GLuint buffers[2] = {};
            glGenRenderbuffers(2, buffers);
            glBindRenderbuffer(GL_RENDERBUFFER, buffers[0]);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, WorkWidth, WorkHeight);
            glBindRenderbuffer(GL_RENDERBUFFER, buffers[1]);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, WorkWidth, WorkHeight);
            glGenFramebuffers(1, &framebuffer);
            glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                      buffers[0]);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                                      buffers[1]);
            if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
                c.Failure = "an eye's framebuffer is incomplete";
                return c;
            }
        }
        glViewport(0, 0, WorkWidth, WorkHeight);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDisable(GL_CULL_FACE);
        glClearColor(0, 0, 0, 1);
        glClearDepthf(1);
        if (glGetError() != GL_NO_ERROR) {
            c.Failure = "OpenGL error while setting up";
        }
        return c;
    }();
    return peer;
}

// The current camera (SetCamera) as one clip-space matrix, column-major for glUniform.
// The engine maps a model point p to view v = ViewMatrix p, then pixels sx = (P0 q) / (P3 q),
// sy = (P1 q) / (P3 q) with q = v + (0, 0, 1) and P = ProjectionMatrix (rows 0, 1, 3). Clip
// x and y give normalised coordinates 2 sx / width - 1 and 2 sy / height - 1, so that the
// framebuffer's row 0 is the engine's row 0; clip w is P3 q = cz (v.z + 1); clip z maps
// view z from NearPlaneZ to the far plane (300) onto depths -1 to 1, so the near clip is the
// engine's.
void EyeClipMatrix(float out[16]) {
    Matrix4 shifted, pixels;
    MatrixMultiply(shifted, Camera.ViewMatrix, MatrixTranslate(0, 0, 1)); // q = T · View
    MatrixMultiply(pixels, shifted, Camera.ProjectionMatrix);             // P · q
    const auto& m = pixels.m;
    const double cz = Camera.ProjectionMatrix.m[3][2];
    const double zn = 1 + NearPlaneZ, zf = 1 + 300.0;
    const double beta = 2 * cz * zn * zf / (zn - zf);
    const double alpha = -cz - beta / zn;
    for (int column = 0; column < 4; ++column) {
        const double rows[4] = {
            2.0 / WorkWidth * m[0][column] - m[3][column],
            2.0 / WorkHeight * m[1][column] - m[3][column],
            alpha * shifted.m[2][column] + (column == 3 ? beta : 0),
            m[3][column],
        };
        for (int row = 0; row < 4; ++row) {
            out[column * 4 + row] = static_cast<float>(rows[row]);
        }
    }
}

void BM_StereoRoomFrameLlvmpipe(benchmark::State& state) {
    Bench();
    PeerContext& peer = Peer();
    if (!peer.Failure.empty()) {
        state.SkipWithError(peer.Failure.c_str());
        return;
    }
    long frames = 0;
    for (auto _ : state) {
        for (int eye = 0; eye < RoomEyes; ++eye) {
            SetRoomEyeCamera(eye);
            float matrix[16];
            EyeClipMatrix(matrix);
            glBindFramebuffer(GL_FRAMEBUFFER, peer.Framebuffers[eye]);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            glUniformMatrix4fv(peer.EyeMatrix, 1, GL_FALSE, matrix);
            glDrawArrays(GL_TRIANGLES, 0, peer.VertexCount);
        }
        glFinish();
        ++frames;
    }
    // The right eye's picture: pixels left black were not drawn.
    std::vector<std::uint8_t> picture(WorkPixels * 4);
    glReadPixels(0, 0, WorkWidth, WorkHeight, GL_RGBA, GL_UNSIGNED_BYTE, picture.data());
    long drawn = 0;
    for (int i = 0; i < WorkPixels; ++i) {
        drawn += picture[4 * i] | picture[4 * i + 1] | picture[4 * i + 2] ? 1 : 0;
    }
    state.counters["frames/s"] =
        benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
    state.counters["faces"] = peer.VertexCount / 3;
    state.counters["covered%"] = 100.0 * static_cast<double>(drawn) / WorkPixels;
    state.SetLabel(peer.Renderer);
}
// Wall-clock time: llvmpipe rasterizes in threads of its own, whose time the process's
// main-thread CPU time would leave out (pinned to one core, wall clock is all of it).
BENCHMARK(BM_StereoRoomFrameLlvmpipe)->Name("BM_StereoRoomFrame/llvmpipe")->UseRealTime();

} // namespace
