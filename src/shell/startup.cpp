// startup.cpp - start order, the start-up loader and the shut-down.
#include "shell/startup.h"

#include <cstring>

#include "engine3d/lighting.h"
#include "engine3d/pdoreader.h"
#include "engine3d/rasterizer.h"
#include "images/imagefiles.h"
#include "images/textures.h"
#include "platform/console.h"
#include "platform/interrupts.h"
#include "platform/runtime.h"
#include "scenes/scenes.h"
#include "shell/music.h"
#include "toolkit2d/buffers.h"

// The console comes first because the banner below is written to it, and its restore is registered
// straight after it is set up, before any later step can end the program.
void StartModules() {
    InitConsole();
    AddExitProcedure(RestoreConsole);
    // Memory module: the screen buffer, all black.
    Buffers.ScreenBuffer = static_cast<Pixel*>(AllocateMemory(ScreenPixels * sizeof(Pixel)));
    // Engine: banner after an empty line, then the saturating-add table.
    ConsoleEndLine();
    ConsoleWrite("Korvane Blazmoor Demo Engine v0.7");
    ConsoleEndLine();
    BuildSaturatingAddTable();
    StartRasterizer();
}

// Widens count before the multiplication, so the byte size is not computed in int. A negative
// count would wrap to a huge size.
static Pixel* AllocatePixels(int count) {
    return static_cast<Pixel*>(AllocateMemory(std::size_t(count) * sizeof(Pixel)));
}

// destination row y := source row (height - 1 - y): TGA pictures are stored bottom row first.
static void CopyUpright(Pixel* destination, const Pixel* source, int width, int height) {
    // With height 480, row 0 comes from source row 479 and row 479 from row 0. The two buffers
    // must not overlap: flipping in place would overwrite rows still to be read.
    for (int y = 0; y < height; ++y)
        std::memcpy(destination + std::size_t(y) * width,
                    source + std::size_t(height - 1 - y) * width,
                    std::size_t(width) * sizeof(Pixel));
}

void StartupLoad() {
    Buffers.LoadingPicture = AllocatePixels(ScreenPixels);
    Buffers.EndPicture = AllocatePixels(ScreenPixels);
    ReadRawFile("data\\images\\open.tga", TgaHeaderSize, ScreenPixels * 4, Buffers.EndPicture);
    CopyUpright(Buffers.LoadingPicture, Buffers.EndPicture, ScreenWidth, ScreenHeight);
    ReadRawFile("data\\images\\close.tga", TgaHeaderSize, ScreenPixels * 4, Buffers.EndPicture);
    ReadRawFile("data\\images\\target.raw", 0, sizeof Textures.TargetImage, Textures.TargetImage);

    Textures.Tac01Texture = AllocatePixels(TexturePixels);
    Textures.TextureSlots[7] = AllocatePixels(TexturePixels);
    Textures.TextureSlots[8] = AllocatePixels(TexturePixels);
    Buffers.TextureScratch = Textures.TextureSlots[7];
    ReadPpmTexture("data\\images\\tac01.ppm", Textures.Tac01Texture);
    Textures.Tac02Texture = AllocatePixels(TexturePixels);
    ReadPpmTexture("data\\images\\tac02.ppm", Textures.Tac02Texture);
    Textures.TextureSlots[19] = AllocatePixels(TexturePixels);
    ReadPpmTexture("data\\images\\ashc.ppm", Textures.TextureSlots[19]);
    Textures.TextureSlots[20] = AllocatePixels(TexturePixels);
    ReadPpmTexture("data\\images\\volcrck.ppm", Textures.TextureSlots[20]);

    // The two PDO meshes, read here rather than by their scenes' set-ups as every other mesh
    // is, because the start-up's order depends on it: a missing or short mesh file ends the
    // program before the music is opened and the display made (no "Finding Console Window
    // Handle" on the log), and ReadPdoMesh takes each face's texture from TextureSlots as it
    // reads, when slots 7, 8, 19 and 20 are the only filled ones (the image set-up fills the
    // others later). Their blocks come before the music's and the work buffers' and outside
    // the set-ups that a seek runs again, so a seek reads no mesh file.
    ReadPdoMesh("data\\3d\\fighter.pdo", 128, FighterMesh, Textures.TextureSlots);
    AddLight(FighterMesh, 0, 1, 0, 255, 255, 255, LightDirectional, 1);
    ReadPdoMesh("data\\3d\\rock.pdo", 128, RockMesh, Textures.TextureSlots);
    AddLight(RockMesh, 0, 0, 1, 255, 255, 255, LightDirectional, 1);
    // The reader parks the texture coordinates in BaseVertexNormals; keep the normals.
    for (Mesh* mesh : {&FighterMesh, &RockMesh})
        for (int v = 0; v < mesh->VertexCount; ++v)
            mesh->BaseVertexNormals[v] = mesh->VertexNormals[v];

    InitMusic(MusicPath);

    Pixel** workBuffers[] = {&Buffers.WorkBuffer, &Buffers.ScratchBuffer, &Buffers.HoldBuffer,
                             &Buffers.TitleBackdrop};
    for (Pixel** buffer : workBuffers) {
        *buffer = AllocatePixels(WorkPixels);
        RenderTarget = {WorkWidth, WorkHeight};
    }
    ReadRawFile("data\\images\\alakul.tga", TgaHeaderSize, WorkPixels * 4, Buffers.TitleBackdrop);
    std::memcpy(Buffers.WorkBuffer, Buffers.TitleBackdrop, WorkPixels * sizeof(Pixel));
    CopyUpright(Buffers.TitleBackdrop, Buffers.WorkBuffer, WorkWidth, WorkHeight);
    FillBuffer(Buffers.WorkBuffer, 0);
    FillBuffer(Buffers.ScratchBuffer, BlackEmpty); // the empty canvas of a stereo frame
    SetRasterTarget(WorkWidth, WorkHeight, 32, Buffers.WorkBuffer);
    CreateDemoClock(100);
}

// Also reached when the user quits during the opening picture, before StartMusic has run, so
// StopMusic must cope with music that was opened but never started. ExitProgram has to stay last.
void ShutDown() {
    FreeMemory(Textures.Tac01Texture);
    FreeMemory(Textures.Tac02Texture);
    Textures.Tac01Texture = nullptr;
    Textures.Tac02Texture = nullptr;
    StopMusic();
    // 0, or 128 + the signal's number when Ctrl-C or SIGTERM ended the frame loop.
    ExitProgram(InterruptExitCode());
}
