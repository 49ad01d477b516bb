// The blend modes of the drawing state. Platform-free: the software blitters read them too.
#pragma once

constexpr int BlendNone = 0;       // copy
constexpr int BlendAlpha = 1;      // mix source and destination by the parameter
constexpr int BlendAdd = 2;        // destination + source x parameter, saturating
constexpr int BlendSub = 3;        // destination - source x parameter, clamped at 0
constexpr int BlendMul = 4;        // destination x source
constexpr int BlendSubHelper = 5;  // the 3D side's emulation of BlendSub; 2D draws nothing
constexpr int BlendXor = 6;        // destination XOR source (16-bit screens)
