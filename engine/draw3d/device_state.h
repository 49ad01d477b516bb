// The Direct3D drawing state and the vertex batch of each device: blend mode, alpha flags,
// brightness and blend graph turned into render states and texture-stage states, sent only
// where they differ from what the device already has, and quads gathered into triangle lists.
// Platform-free: the device is reached through a table of operations (device_ops_win32.cpp on
// Windows, a recording table in the tests), and surfaces and devices are opaque pointers.
#pragma once
#include <cstdint>

// Device constants (the values of Direct3D 7's enumerations).
namespace d3d {
// Render states.
constexpr std::uint32_t ZENABLE = 7;
constexpr std::uint32_t SHADEMODE = 9;
constexpr std::uint32_t LASTPIXEL = 16;
constexpr std::uint32_t SRCBLEND = 19;
constexpr std::uint32_t DESTBLEND = 20;
constexpr std::uint32_t CULLMODE = 22;
constexpr std::uint32_t ALPHAREF = 24;
constexpr std::uint32_t ALPHAFUNC = 25;
constexpr std::uint32_t DITHERENABLE = 26;
constexpr std::uint32_t ALPHABLENDENABLE = 27;
constexpr std::uint32_t TEXTUREPERSPECTIVE = 4;
constexpr std::uint32_t COLORKEYENABLE = 41;
constexpr std::uint32_t ALPHATESTENABLE = 15;
constexpr std::uint32_t TEXTUREFACTOR = 60;
constexpr std::uint32_t LIGHTING = 137;
constexpr std::uint32_t COLORKEYBLENDENABLE = 144;
// Texture-stage states.
constexpr std::uint32_t TSS_COLOROP = 1;
constexpr std::uint32_t TSS_COLORARG1 = 2;
constexpr std::uint32_t TSS_COLORARG2 = 3;
constexpr std::uint32_t TSS_ALPHAOP = 4;
constexpr std::uint32_t TSS_ALPHAARG1 = 5;
constexpr std::uint32_t TSS_ALPHAARG2 = 6;
constexpr std::uint32_t TSS_TEXCOORDINDEX = 11;
constexpr std::uint32_t TSS_ADDRESS = 12;
constexpr std::uint32_t TSS_MAGFILTER = 16;
constexpr std::uint32_t TSS_MINFILTER = 17;
// Texture operations and arguments.
constexpr std::int16_t TOP_DISABLE = 1;
constexpr std::int16_t TOP_SELECTARG1 = 2;
constexpr std::int16_t TOP_SELECTARG2 = 3;
constexpr std::int16_t TOP_MODULATE = 4;
constexpr std::int16_t TOP_MODULATE2X = 5;
constexpr std::int16_t TOP_MODULATE4X = 6;
constexpr std::int16_t TOP_ADD = 7;
constexpr std::int16_t TOP_SUBTRACT = 10;
constexpr std::int16_t TA_DIFFUSE = 0;
constexpr std::int16_t TA_CURRENT = 1;
constexpr std::int16_t TA_TEXTURE = 2;
constexpr std::int16_t TA_TFACTOR = 3;
constexpr std::int16_t TA_SPECULAR = 4;
// Blend factors.
constexpr std::uint32_t BLEND_ZERO = 1;
constexpr std::uint32_t BLEND_ONE = 2;
constexpr std::uint32_t BLEND_SRCCOLOR = 3;
constexpr std::uint32_t BLEND_SRCALPHA = 5;
constexpr std::uint32_t BLEND_INVSRCALPHA = 6;
constexpr std::uint32_t BLEND_INVDESTCOLOR = 10;
// Primitives and vertex formats.
constexpr std::uint32_t PT_LINELIST = 2;
constexpr std::uint32_t PT_TRIANGLELIST = 4;
constexpr std::uint32_t PT_TRIANGLESTRIP = 5;
constexpr std::uint32_t FVF_SHAPE = 0x44;     // XYZRHW | DIFFUSE
constexpr std::uint32_t FVF_GRAPH = 0x144;    // + TEX1
constexpr std::uint32_t FVF_BLENDED = 0x2C4;  // XYZRHW | DIFFUSE | SPECULAR | TEX2
}  // namespace d3d

// Vertex layouts of the three vertex types.
struct ShapeVertex {  // type 0
  float x, y, z, rhw;
  std::uint32_t diffuse;
};
struct GraphVertex {  // type 1
  float x, y, z, rhw;
  std::uint32_t diffuse;
  float u, v;
};
struct BlendedVertex {  // type 2
  float x, y, z, rhw;
  std::uint32_t diffuse, specular;
  float bu, bv;  // in the blend graph
  float u, v;    // in the graph
};
static_assert(sizeof(ShapeVertex) == 20 && sizeof(GraphVertex) == 28 &&
                  sizeof(BlendedVertex) == 40,
              "vertex layouts are fixed by their formats");

constexpr int kVertexBatchBytes = 65536;
constexpr int kDevice3DSlots = 4;

struct Viewport3D {
  int x, y, width, height;
  float minZ, maxZ;
};

// One texture stage as cached and as the tables give it; -1 leaves a value as it is.
struct TextureStage3D {
  void* texture;
  std::int16_t alphaArg1, alphaArg2, alphaOp;
  std::int16_t colorArg1, colorArg2, colorOp;
};

struct Device3D {
  int inUse;
  void* device;              // the platform's device
  void* defaultTarget;       // the surface the device was created on
  void* currentTarget;       // null until changed
  void* texture;             // current texture, null for shapes
  void* blendGraphTexture;   // null for none
  int bright, alphaModulate, blendMode, borderThreshold, borderRange, alphaChannel, alphaTest;
  int stateDirty, discard, forceAll;
  // Cached render states.
  int alphaTestEnable, alphaRef, alphaFunc, alphaBlendEnable;
  std::uint32_t textureFactor;
  int srcBlend, destBlend;
  TextureStage3D stages[4];
  int inScene;
  int filter;  // 0 point, 1 linear
  int zEnable, shadeMode, addressMode, perspective, lighting, colorKey;
  alignas(16) std::uint8_t batch[kVertexBatchBytes];
  std::uint8_t* write;
  int batching, vertexCount, vertexType;
  Viewport3D viewport;
};

// What the drawing state needs of the device; every call goes through the table.
struct Device3DOps {
  // 0 or -1; only the cull mode looks at it.
  int (*setRenderState)(void* device, std::uint32_t state, std::uint32_t value);
  void (*setTextureStageState)(void* device, std::uint32_t stage, std::uint32_t type,
                               std::uint32_t value);
  void (*setTexture)(void* device, std::uint32_t stage, void* texture);
  void (*drawPrimitive)(void* device, std::uint32_t primitive, std::uint32_t fvf,
                        const void* vertices, std::uint32_t count);
  void (*beginScene)(void* device);
  void (*endScene)(void* device);
  int (*setViewport)(void* device, const Viewport3D* viewport);  // 0 or -1
  int (*setRenderTarget)(void* device, void* surface);           // 0 or -1
};

// The drawing side of the 3D context.
struct Draw3DState {
  int pathOn;  // the Direct3D object exists
  const Device3DOps* ops;
  Device3D devices[kDevice3DSlots];
  int current;                  // the device drawing uses
  std::uint32_t drawColor;      // ARGB
  float blendScaleX, blendScaleY;  // 1 / the blend graph texture's width and height
  int endSceneAfterDraw;
  int targetUnusable;
};

extern Draw3DState g_draw3D;

// The Direct3D path is on: its object exists. The set-up changes it together with the object.
inline bool Direct3DPathOn() { return g_draw3D.pathOn != 0; }

// Vertex size and batch limit of a vertex type (0, 1 or 2).
int VertexSize(int type);
int VertexLimit(int type);

// A zeroed record with the caches of a new device (Direct3D set-up calls it after creating the
// device and sending the initial states). The batch stays off.
void InitDeviceRecord(Device3D* device, void* platformDevice, void* target);
Device3D* CurrentDevice3D();  // null when the path is off or the device is not in use
bool DeviceUsable3D(const Device3D* device);  // the path is on and the device in use

int ApplyDrawState3D(Device3D* device);
void* ReserveVertices(int count);
void CommitQuad(Device3D* device);
int FlushVertices(Device3D* device);
int BeginScene3D(Device3D* device);
int EndScene3D(Device3D* device);

// Draw colour, bright flag and alpha-modulate flag from the blend mode, its parameter and the
// brightness (0xRRGGBB).
void SetDrawColor3D(int blendMode, int blendParam, std::uint32_t brightness);
int SetBlendState3D(int alphaTest, int alphaChannel, int blendMode);
int SetTexture3D(void* texture);
// blendTexture null: no blend graph. threshold and range of -1 keep the stored values.
int SetBlendGraphSource3D(void* blendTexture, int textureWidth, int textureHeight, int threshold,
                          int range);
int SetBright3D(int flag);
int SetAlphaModulate3D(int flag);
int SetFilter3D(int mode);
int SetZEnable3D(int flag);
int SetColorKey3D(int flag);
int SetAddressMode3D(int mode);
int SetCullMode3D(int flag);
int SetRenderTarget3D(void* surface);
int SetViewport3D(Device3D* device, const Viewport3D* viewport);
