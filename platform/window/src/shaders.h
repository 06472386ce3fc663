// The GPU's shaders the window shares with the page (platform/image/shaders,
// made into a source by the build), each without its #version line.
#pragma once

namespace machine::shaders {

extern const char* const kPicture;             // every fragment shader's declarations
extern const char* const kScaledMain;          // a scaling's main(), after its Scaled()
extern const char* const kFullScreenTriangle;  // the vertex shader
extern const char* const kCrtCommon;           // the monitor's declarations, after kPicture
extern const char* const kCrtAcross;           // its passes, each with a main()
extern const char* const kCrtCells;
extern const char* const kCrtBlur;  // after FROM, STEP, RADIUS and KERNEL are defined
extern const char* const kCrtDown;  // its Scaled()
// The longest radius of the glow's kernels the shaders take.
extern const int kCrtMostRadius;

}  // namespace machine::shaders
