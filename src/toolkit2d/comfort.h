// comfort.h - the comfort presentation's view of the frame being drawn and shown: whether it
// is on, how strongly the scenes' eyes are set apart, and how far the right eye is moved.
//
// Off (the default), every frame is what the scenes make, bit for bit. On (--comfort, the C
// key), for a frame of the schedule:
//   Strength  multiplies the x of every scene eye offset as it reaches the camera
//             (SetSceneCamera, scenes.h); 0 < Strength <= 1, so each eye's view moves
//             towards the middle and every depth difference shrinks by that factor
//   Shift     screen pixels (of the 640-wide frame) by which the right eye's picture (the
//             frame's blue layer) moves against the left eye's (red): positive to the right,
//             which moves the whole scene back, towards the screen plane; the band it leaves
//             is black (StereoComposeComfort, stereoout.h)
// The shell writes Strength and Shift from its table at the top of every frame (shell/comfort.h)
// and On from Enabled; the set-ups run with On false.
#pragma once

struct ComfortRecord {
    bool Enabled;   // --comfort, toggled by the C key
    bool On;        // the frame being drawn and shown uses Strength and Shift
    float Strength; // eye offset factor, 0 < Strength <= 1
    int Shift;      // right eye against the left, screen pixels, positive to the right
};
extern ComfortRecord Comfort;
