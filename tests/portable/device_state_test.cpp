/*
 * Checks the draw-state layer without a real device, by giving it a table of callbacks that write
 * each device call down as text. A test sets state through the public setters or directly in the
 * device record, triggers an apply, flush or scene call, and then compares the recorded calls, the
 * drawn vertices and the cached fields. The global draw state and the recording are shared by the
 * whole program, so the fixture rebuilds both before each test, and table-driven tests rebuild
 * them again for each row. The suite names are aliases of one fixture class. The stage table and
 * the vertex sizes are tested on their own, without a device.
 */
#include "draw3d/device_state.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "draw3d/device_stage_tables.h"
#include "log_fixture.h"

using namespace d3d;

namespace {

// Named stand-ins for the platform's objects.
char g_platformDevice, g_defaultTarget, g_otherTarget, g_graphTexture, g_otherTexture,
    g_blendTexture;

// Every device call in order, as text, and the vertices of each draw.
struct Recording {
  std::vector<std::string> calls;
  std::vector<std::vector<float>> drawnX;  // the x of each vertex drawn, per draw
  // What the recorder answers to a cull mode, render target or viewport call. 0 is success; a test
  // stores -1 to play a device that refuses.
  int cullResult = 0, targetResult = 0, viewportResult = 0;
} g_rec;

// Compares addresses and reads nothing through the pointer. An unknown pointer gives "?", so it
// shows up as a mismatch in the expected text and can't pass for a known object.
std::string Name(const void* p) {
  if (p == nullptr) return "null";
  if (p == &g_graphTexture) return "graph";
  if (p == &g_otherTexture) return "other";
  if (p == &g_blendTexture) return "blend";
  if (p == &g_defaultTarget) return "default";
  if (p == &g_otherTarget) return "target";
  return "?";
}

// The recorder and the expected lists build their text with the same helpers, so the two can't
// drift apart in format.
std::string RS(std::uint32_t state, std::uint32_t value) {
  return "rs " + std::to_string(state) + "=" + std::to_string(value);
}
// The touches lambda in DeviceApply matches the first six characters of this text and of TEX, so a
// change to the layout before the stage separator must be carried over there.
std::string TSS(std::uint32_t stage, std::uint32_t type, std::uint32_t value) {
  return "tss " + std::to_string(stage) + "." + std::to_string(type) + "=" + std::to_string(value);
}
std::string TEX(std::uint32_t stage, const void* texture) {
  return "tex " + std::to_string(stage) + "=" + Name(texture);
}
std::string DRAW(std::uint32_t primitive, std::uint32_t fvf, std::uint32_t count) {
  return "draw " + std::to_string(primitive) + " " + std::to_string(fvf) + " " +
         std::to_string(count);
}

// Stride used to walk the vertices of a draw, kept apart from VertexSize so that a wrong size
// there isn't hidden here. An unknown format gives 0, which makes the recorder read the first
// vertex again and again.
int SizeOfFormat(std::uint32_t fvf) {
  return fvf == FVF_SHAPE ? 20 : fvf == FVF_GRAPH ? 28 : fvf == FVF_BLENDED ? 40 : 0;
}

// Uses EXPECT and not ASSERT, so a call made with the wrong device is reported and still recorded.
void CheckDevice(void* device) { EXPECT_EQ(device, &g_platformDevice); }

// The entries are matched to the members of Device3DOps by position. Begin and end have the same
// signature, so swapping them would still compile. The lambdas capture nothing, which lets them
// become plain function pointers; that is why the recording has to be a global.
const Device3DOps kRecorder = {
    [](void* d, std::uint32_t state, std::uint32_t value) {
      CheckDevice(d);
      g_rec.calls.push_back(RS(state, value));
      // Cull mode is the one render state that can be refused here; the others report success.
      return state == CULLMODE ? g_rec.cullResult : 0;
    },
    [](void* d, std::uint32_t stage, std::uint32_t type, std::uint32_t value) {
      CheckDevice(d);
      g_rec.calls.push_back(TSS(stage, type, value));
    },
    [](void* d, std::uint32_t stage, void* texture) {
      CheckDevice(d);
      g_rec.calls.push_back(TEX(stage, texture));
    },
    [](void* d, std::uint32_t primitive, std::uint32_t fvf, const void* vertices,
       std::uint32_t count) {
      CheckDevice(d);
      g_rec.calls.push_back(DRAW(primitive, fvf, count));
      std::vector<float> xs;
      const auto* bytes = static_cast<const std::uint8_t*>(vertices);
      // The x values are copied during the call because the batch memory is written again once the
      // draw is done. In each format x is the first float of the vertex.
      for (std::uint32_t i = 0; i < count; ++i) {
        float x;
        std::memcpy(&x, bytes + i * SizeOfFormat(fvf), sizeof x);
        xs.push_back(x);
      }
      g_rec.drawnX.push_back(xs);
    },
    [](void* d) {
      CheckDevice(d);
      g_rec.calls.push_back("begin");
    },
    [](void* d) {
      CheckDevice(d);
      g_rec.calls.push_back("end");
    },
    [](void* d, const Viewport3D* v) {
      CheckDevice(d);
      // The depth range is left out of the text, so a test that cares about it has to look at the
      // cached viewport.
      g_rec.calls.push_back("viewport " + std::to_string(v->x) + "," + std::to_string(v->y) + "," +
                            std::to_string(v->width) + "," + std::to_string(v->height));
      return g_rec.viewportResult;
    },
    [](void* d, void* surface) {
      CheckDevice(d);
      g_rec.calls.push_back("target " + Name(surface));
      return g_rec.targetResult;
    },
};

using Calls = std::vector<std::string>;

// Device slot 0 just made on the default target, batching on, with the recording table.
class DeviceTest : public LogFileTest {
 protected:
  void SetUp() override {
    // The base fixture goes first so that its log set-up is done before any device code runs.
    LogFileTest::SetUp();
    Reset();
  }
  // Static and separate from SetUp so that a test can call it for each row of its table. Besides
  // the record it clears the refusal results in g_rec, which would otherwise carry over into the
  // next row.
  static void Reset() {
    // Zeroing makes slot 0 the current one and leaves the other slots marked as not in use.
    std::memset(&g_draw3D, 0, sizeof g_draw3D);
    g_draw3D.pathOn = 1;
    g_draw3D.ops = &kRecorder;
    InitDeviceRecord(&g_draw3D.devices[0], &g_platformDevice, &g_defaultTarget);
    // Has to come after InitDeviceRecord, which sets batching to 0.
    g_draw3D.devices[0].batching = 1;
    g_rec = Recording{};
  }
  static Device3D* Dev() { return &g_draw3D.devices[0]; }
  // Keeps the refusal results, unlike Reset, so it can be used in the middle of a test that has
  // set one.
  static void ClearCalls() {
    g_rec.calls.clear();
    g_rec.drawnX.clear();
  }
  // The state of a graph drawn with a blend graph; vertex type 2.
  static void UseBlendGraph(int threshold, int range, int alphaTest = 0, int alphaChannel = 0) {
    SetTexture3D(&g_graphTexture);
    // Blend mode 0 asks for no blending of its own, so any blending seen afterwards comes from the
    // blend graph or the alpha channel.
    SetBlendState3D(alphaTest, alphaChannel, 0);
    SetBlendGraphSource3D(&g_blendTexture, 64, 32, threshold, range);
  }
  // Reserves and commits one quad whose vertices have x = base, base + 1, base + 2, base + 3.
  static void* AddQuad(float base) {
    // A null pointer is handed back without a commit, since there is no quad to commit.
    void* p = ReserveVertices(4);
    if (p == nullptr) return p;
    // Read after the reserve, so the stride belongs to the vertex type in force when the vertices
    // were handed out.
    const int size = VertexSize(Dev()->vertexType);
    for (int i = 0; i < 4; ++i) {
      const float x = base + static_cast<float>(i);
      // x alone is written; the other bytes of the vertex keep what the batch held, and no test
      // looks at them.
      std::memcpy(static_cast<std::uint8_t*>(p) + i * size, &x, sizeof x);
    }
    CommitQuad(Dev());
    return p;
  }
};

using DeviceRecord = DeviceTest;
using DeviceDrawColor = DeviceTest;
using DeviceApply = DeviceTest;
using DeviceBlendGraph = DeviceTest;
using DeviceBatch = DeviceTest;
using DeviceSetters = DeviceTest;
using DeviceScene = DeviceTest;

// The limit is a multiple of six because a batched quad takes six vertices, so whole quads fill
// the buffer exactly. For type 0 that is 3276 * 20 = 65520 bytes; types 1 and 2 come to the same
// 65520 with 2340 * 28 and 1638 * 40.
TEST(DeviceVertexTypes, SizesAndLimitsAreTheLargestMultipleOfSixThatFits) {
  struct Case {
    int type, size, limit;
  };
  for (const Case c : {Case{0, 20, 3276}, Case{1, 28, 2340}, Case{2, 40, 1638}}) {
    EXPECT_EQ(VertexSize(c.type), c.size) << c.type;
    EXPECT_EQ(VertexLimit(c.type), c.limit) << c.type;
    EXPECT_EQ(c.limit % 6, 0);
    EXPECT_LE(c.limit * c.size, kVertexBatchBytes);
    // One more quad must overflow the buffer, which proves the limit is the largest one and not
    // just one that fits.
    EXPECT_GT((c.limit + 6) * c.size, kVertexBatchBytes);
  }
}

TEST_F(DeviceRecord, NewRecordStartsFromTheCreationCaches) {
  Device3D* d = Dev();
  // Filling the record with a non-zero pattern shows that the initialiser writes each field
  // checked below and doesn't lean on memory that happens to be zero.
  std::memset(d, 0x5A, sizeof *d);
  InitDeviceRecord(d, &g_platformDevice, &g_defaultTarget);
  EXPECT_EQ(d->inUse, 1);
  EXPECT_EQ(d->device, &g_platformDevice);
  EXPECT_EQ(d->defaultTarget, &g_defaultTarget);
  // Null stands for the default target; SetRenderTarget3D(nullptr) brings the record back to this
  // value.
  EXPECT_EQ(d->currentTarget, nullptr);
  EXPECT_EQ(d->texture, nullptr);
  EXPECT_EQ(d->blendGraphTexture, nullptr);
  EXPECT_EQ(d->blendMode, 0);
  EXPECT_EQ(d->borderThreshold, -1);
  // Dirty from the start, so the first apply does its work even if no setter has been called.
  EXPECT_EQ(d->stateDirty, 1);
  EXPECT_EQ(d->forceAll, 0);
  EXPECT_EQ(d->shadeMode, 1);
  EXPECT_EQ(d->addressMode, 3);
  EXPECT_EQ(d->colorKey, 0);
  EXPECT_EQ(d->inScene, 0);
  EXPECT_EQ(d->batching, 0);
  EXPECT_EQ(d->write, d->batch);
  EXPECT_EQ(d->vertexCount, 0);
  EXPECT_EQ(d->vertexType, 1);
  EXPECT_EQ(d->srcBlend, 0);
  EXPECT_EQ(d->viewport.width, 0);
  // These stage values are what later applies compare against. The tests of shapes depend on
  // argument 2 being diffuse and on the operations being disabled here.
  for (const TextureStage3D& s : d->stages) {
    EXPECT_EQ(s.texture, nullptr);
    EXPECT_EQ(s.alphaArg1, TA_TEXTURE);
    EXPECT_EQ(s.colorArg1, TA_TEXTURE);
    EXPECT_EQ(s.alphaArg2, TA_DIFFUSE);
    EXPECT_EQ(s.colorArg2, TA_DIFFUSE);
    EXPECT_EQ(s.alphaOp, TOP_DISABLE);
    EXPECT_EQ(s.colorOp, TOP_DISABLE);
  }
}

TEST_F(DeviceRecord, CurrentDeviceNeedsThePathAndADeviceInUse) {
  EXPECT_EQ(CurrentDevice3D(), Dev());
  g_draw3D.current = 1;
  EXPECT_EQ(CurrentDevice3D(), nullptr);  // slot 1 not in use
  // One past the last slot, so the index has to be refused by its range before it is used to reach
  // a record.
  g_draw3D.current = kDevice3DSlots;
  EXPECT_EQ(CurrentDevice3D(), nullptr);
  g_draw3D.current = 0;
  g_draw3D.pathOn = 0;
  EXPECT_EQ(CurrentDevice3D(), nullptr);
}

TEST_F(DeviceDrawColor, ColourAndFlagsFollowModeParameterAndBrightness) {
  struct Case {
    int mode, param;
    std::uint32_t brightness, color;
    int bright, alphaModulate;
  };
  // The colour is the parameter in the top byte over the brightness: 128 is 0x80, giving
  // 0x80FFFFFF. The bright flag is set when the brightness differs from 0xFFFFFF, even by one as
  // in the last row. The alpha flag needs a mode other than 0 and a parameter below 255.
  const Case cases[] = {
      {1, 255, 0xFFFFFF, 0xFFFFFFFF, 0, 0}, {1, 128, 0xFFFFFF, 0x80FFFFFF, 0, 1},
      {0, 128, 0x123456, 0xFF123456, 1, 0},  // mode 0: opaque whatever the parameter
      {2, 0, 0xFFFFFF, 0x00FFFFFF, 0, 1},   {4, 255, 0xFFFFFE, 0xFFFFFFFE, 1, 0},
  };
  for (const Case& c : cases) {
    Reset();
    // A new record is already dirty, which would hide whether the call below marks it.
    Dev()->stateDirty = 0;
    SetDrawColor3D(c.mode, c.param, c.brightness);
    EXPECT_EQ(g_draw3D.drawColor, c.color) << c.mode << " " << c.param;
    EXPECT_EQ(Dev()->bright, c.bright) << c.mode << " " << c.param;
    EXPECT_EQ(Dev()->alphaModulate, c.alphaModulate) << c.mode << " " << c.param;
    // The state becomes dirty when one of the two flags changes. A call that leaves both at 0, as
    // in the first row, leaves it clean.
    EXPECT_EQ(Dev()->stateDirty, c.bright || c.alphaModulate ? 1 : 0);
  }
  g_draw3D.pathOn = 0;
  SetDrawColor3D(1, 64, 0x00FF00);  // no device: the colour is kept all the same
  // 64 is 0x40, placed in the top byte over the brightness.
  EXPECT_EQ(g_draw3D.drawColor, 0x4000FF00u);
}

// Blend mode 1 at full parameter leaves the texture's alpha alone; at 128 the diffuse alpha
// scales it (for graphs with alpha; plain graphs take the diffuse alpha either way).
TEST_F(DeviceDrawColor, AlphaBlendModulatesTextureAlphaOnlyBelowFullParameter) {
  for (int param : {255, 128}) {
    // Kind 0 is a plain graph, kind 1 has an alpha channel and kind 2 uses the alpha test. This is
    // the same numbering as in the stage table test below.
    for (int kind = 0; kind < 3; ++kind) {
      Reset();
      SetDrawColor3D(1, param, 0xFFFFFF);
      SetTexture3D(&g_graphTexture);
      SetBlendState3D(kind == 2, kind == 1, 1);
      ASSERT_EQ(ApplyDrawState3D(Dev()), 0);
      const TextureStage3D& s = Dev()->stages[0];
      SCOPED_TRACE("param " + std::to_string(param) + " kind " + std::to_string(kind));
      EXPECT_EQ(g_draw3D.drawColor, static_cast<std::uint32_t>(param) << 24 | 0xFFFFFF);
      EXPECT_EQ(Dev()->alphaBlendEnable, 1);
      EXPECT_EQ(s.colorOp, TOP_SELECTARG1);
      EXPECT_EQ(s.colorArg1, TA_TEXTURE);
      if (kind == 0) {
        EXPECT_EQ(s.alphaOp, TOP_SELECTARG2);
        EXPECT_EQ(s.alphaArg2, TA_DIFFUSE);
      } else if (param == 255) {
        EXPECT_EQ(s.alphaOp, TOP_SELECTARG1);
        EXPECT_EQ(s.alphaArg1, TA_TEXTURE);
      } else {
        EXPECT_EQ(s.alphaOp, TOP_MODULATE);
        EXPECT_EQ(s.alphaArg1, TA_TEXTURE);
        EXPECT_EQ(s.alphaArg2, TA_DIFFUSE);
      }
    }
  }
}

// The table checked against the rules it encodes, worked out here on their own.
TEST(DeviceStageTable, EveryEntryFollowsItsAlphaKindModulationBrightnessAndBlendGraph) {
  // One colour or alpha operation with its two arguments. An argument of -1 is unset: the
  // operation doesn't use it, and apply neither caches nor sends it.
  struct Op {
    std::int16_t op, arg1, arg2;
    bool operator==(const Op& o) const { return op == o.op && arg1 == o.arg1 && arg2 == o.arg2; }
  };
  const Op off{TOP_DISABLE, -1, -1};
  const auto select1 = [](std::int16_t a) { return Op{TOP_SELECTARG1, a, -1}; };
  const auto modulate = [](std::int16_t a, std::int16_t b) { return Op{TOP_MODULATE, a, b}; };
  for (int entry = 0; entry < kStageSetupCount3D; ++entry) {
    SCOPED_TRACE("entry " + std::to_string(entry));
    // An entry is kind + 3 * modulated + 6 * bright. Entry 10 gives kind 10 % 3 = 1, modulated 10
    // / 3 % 2 = 1 and bright 10 / 6 % 2 = 1. The same sums serve the blend graph half because the
    // pattern repeats every 12 entries, so that half must start at a multiple of 12.
    const int kind = entry % 3, modulated = entry / 3 % 2, bright = entry / 6 % 2;
    const bool blendGraph = entry >= kBlendGraphSetups3D;
    Op color[4], alpha[4];
    for (int s = 0; s < 4; ++s) {
      const TextureStage3D& t = kStageSetups3D[entry][s];
      // The table holds operations and arguments; the textures are filled in by apply from the
      // device record.
      EXPECT_EQ(t.texture, nullptr);
      color[s] = {t.colorOp, t.colorArg1, t.colorArg2};
      alpha[s] = {t.alphaOp, t.alphaArg1, t.alphaArg2};
    }
    // The colour rule is the same with and without a blend graph; what changes is the stage it
    // sits on.
    const Op graphColor = bright ? modulate(TA_TEXTURE, TA_DIFFUSE) : select1(TA_TEXTURE);
    int last;  // the last enabled stage
    if (!blendGraph) {
      EXPECT_EQ(color[0], graphColor);
      // A plain graph ignores the alpha of its texture and takes the diffuse alpha, so the
      // modulated flag makes no difference here.
      const Op graphAlpha = kind == 0   ? Op{TOP_SELECTARG2, -1, TA_DIFFUSE}
                            : modulated ? modulate(TA_TEXTURE, TA_DIFFUSE)
                                        : select1(TA_TEXTURE);
      EXPECT_EQ(alpha[0], graphAlpha);
      last = 0;
    } else {
      // With a blend graph, stage 0 reads the blend texture for its alpha and passes the diffuse
      // colour through. The add of the texture factor is the default shift; apply may turn it into
      // a subtract for a soft edge.
      EXPECT_EQ(color[0], (Op{TOP_SELECTARG2, -1, TA_DIFFUSE}));
      EXPECT_EQ(alpha[0], (Op{TOP_ADD, TA_TEXTURE, TA_TFACTOR}));
      // A graph with an alpha channel needs stage 1 to multiply in the specular alpha, which moves
      // the graph itself to stage 2. The other kinds have the graph on stage 1.
      const int graphStage = kind == 1 ? 2 : 1;
      if (kind == 1) {
        EXPECT_EQ(color[1], select1(TA_CURRENT));
        EXPECT_EQ(alpha[1], modulate(TA_SPECULAR, TA_CURRENT));
      }
      EXPECT_EQ(color[graphStage], graphColor);
      // A plain graph takes nothing from its texture's alpha, so its alpha operation is free to
      // bring in the diffuse alpha on the same stage.
      if (kind != 0) {
        EXPECT_EQ(alpha[graphStage], modulate(TA_TEXTURE, TA_CURRENT));
      } else {
        EXPECT_EQ(alpha[graphStage],
                  modulated ? modulate(TA_DIFFUSE, TA_CURRENT) : select1(TA_CURRENT));
      }
      last = graphStage;
      // The graph stage has already spent both alpha arguments on the texture and the running
      // alpha, so the diffuse alpha needs one more stage. For kind 1 that is stage 3, the last
      // there is.
      if (kind != 0 && modulated) {
        last = graphStage + 1;
        EXPECT_EQ(color[last], select1(TA_CURRENT));
        EXPECT_EQ(alpha[last], modulate(TA_DIFFUSE, TA_CURRENT));
      }
    }
    for (int s = last + 1; s < 4; ++s) {
      EXPECT_EQ(color[s], off) << "stage " << s;
      EXPECT_EQ(alpha[s], off) << "stage " << s;
    }
  }
}

TEST_F(DeviceApply, NothingToDoWithoutAChangeOrForceAll) {
  Dev()->stateDirty = 0;
  // -1 also means that there was no work to do, so this result can't be read as a failure by
  // itself.
  EXPECT_EQ(ApplyDrawState3D(Dev()), -1);
  EXPECT_TRUE(g_rec.calls.empty());
  Dev()->stateDirty = 1;
  g_draw3D.pathOn = 0;
  EXPECT_EQ(ApplyDrawState3D(Dev()), -1);
  EXPECT_TRUE(g_rec.calls.empty());
}

// Shapes keep the cached stage arguments and only switch stage 0 to the diffuse colour.
TEST_F(DeviceApply, ShapesSendOnlyWhatDiffersFromTheCreationCaches) {
  SetBlendState3D(0, 0, 1);
  ASSERT_EQ(ApplyDrawState3D(Dev()), 0);
  // Blending goes from 0 to 1 and the factors from 0 to their values. On stage 0 the two
  // operations leave TOP_DISABLE, while argument 2 is diffuse since creation; stages 1 to 3 are
  // disabled already. That leaves these five calls.
  EXPECT_EQ(g_rec.calls,
            (Calls{RS(ALPHABLENDENABLE, 1), RS(SRCBLEND, BLEND_SRCALPHA),
                   RS(DESTBLEND, BLEND_INVSRCALPHA), TSS(0, TSS_ALPHAOP, TOP_SELECTARG2),
                   TSS(0, TSS_COLOROP, TOP_SELECTARG2)}));
  EXPECT_EQ(Dev()->vertexType, 0);
  EXPECT_EQ(Dev()->stateDirty, 0);

  ClearCalls();
  Dev()->stateDirty = 1;  // dirty, but every value is already on the device
  EXPECT_EQ(ApplyDrawState3D(Dev()), 0);
  EXPECT_TRUE(g_rec.calls.empty());
}

TEST_F(DeviceApply, AlphaFlagsAndBlendModeGiveTestAndBlendStates) {
  struct Case {
    int alphaTest, alphaChannel, mode;
    int testEnable, ref, func, blendEnable, src, dest;  // src, dest 0: never sent
  };
  // An alpha channel switches the alpha test off and blending on, whatever the mode. Where the
  // mode brings no factors of its own, as with 0 and 6, the channel falls back to source alpha and
  // its inverse.
  const Case cases[] = {
      {0, 0, 0, 0, 0, 0, 0, 0, 0},
      {0, 1, 0, 0, 0, 0, 1, BLEND_SRCALPHA, BLEND_INVSRCALPHA},  // the channel blends alone
      {1, 0, 0, 1, 128, 5, 0, 0, 0},
      {1, 1, 0, 0, 0, 0, 1, BLEND_SRCALPHA, BLEND_INVSRCALPHA},  // the channel drops the test
      {1, 1, 2, 0, 0, 0, 1, BLEND_SRCALPHA, BLEND_ONE},
      {0, 0, 2, 0, 0, 0, 1, BLEND_SRCALPHA, BLEND_ONE},
      {0, 1, 3, 0, 0, 0, 1, BLEND_INVDESTCOLOR, BLEND_ZERO},
      {1, 0, 4, 1, 128, 5, 1, BLEND_ZERO, BLEND_SRCCOLOR},
      {0, 0, 6, 0, 0, 0, 0, 0, 0},  // xor draws without blending
      {0, 1, 6, 0, 0, 0, 1, BLEND_SRCALPHA, BLEND_INVSRCALPHA},
  };
  for (const Case& c : cases) {
    // Without a fresh record the third row would still see the blend factors cached by the second
    // and not the 0 that means they weren't sent.
    Reset();
    SetTexture3D(&g_graphTexture);
    SetBlendState3D(c.alphaTest, c.alphaChannel, c.mode);
    ASSERT_EQ(ApplyDrawState3D(Dev()), 0);
    SCOPED_TRACE(std::to_string(c.alphaTest) + " " + std::to_string(c.alphaChannel) + " " +
                 std::to_string(c.mode));
    EXPECT_EQ(Dev()->alphaTestEnable, c.testEnable);
    EXPECT_EQ(Dev()->alphaRef, c.ref);
    EXPECT_EQ(Dev()->alphaFunc, c.func);
    EXPECT_EQ(Dev()->alphaBlendEnable, c.blendEnable);
    EXPECT_EQ(Dev()->srcBlend, c.src);
    EXPECT_EQ(Dev()->destBlend, c.dest);
    EXPECT_EQ(Dev()->vertexType, 1);
    EXPECT_EQ(Dev()->stages[0].texture, &g_graphTexture);
  }
}

TEST_F(DeviceApply, ForceAllSendsEveryValueInOrderSkippingTheUnsetOnes) {
  struct Case {
    int alphaChannel, mode;
    Calls calls;
  };
  Calls disabledStages;
  // The stages behind a single-stage graph are the same in both cases. Their arguments are unset
  // in the table, so each sends its texture and two operations and no more.
  for (std::uint32_t s = 1; s < 4; ++s)
    for (const std::string& call :
         {TEX(s, nullptr), TSS(s, TSS_ALPHAOP, TOP_DISABLE), TSS(s, TSS_COLOROP, TOP_DISABLE)})
      disabledStages.push_back(call);
  // In the first case argument 2 is missing from stage 0 and in the second alpha argument 1 is,
  // because the chosen operations don't use them.
  const Case cases[] = {
      {1,
       1,
       {RS(ALPHAFUNC, 0), RS(ALPHAREF, 0), RS(ALPHATESTENABLE, 0), RS(ALPHABLENDENABLE, 1),
        RS(TEXTUREFACTOR, 0), RS(SRCBLEND, BLEND_SRCALPHA), RS(DESTBLEND, BLEND_INVSRCALPHA),
        TEX(0, &g_graphTexture), TSS(0, TSS_ALPHAOP, TOP_SELECTARG1),
        TSS(0, TSS_ALPHAARG1, TA_TEXTURE), TSS(0, TSS_COLOROP, TOP_SELECTARG1),
        TSS(0, TSS_COLORARG1, TA_TEXTURE)}},
      // Blend mode 0 leaves the blend factors as they are.
      {0,
       0,
       {RS(ALPHAFUNC, 0), RS(ALPHAREF, 0), RS(ALPHATESTENABLE, 0), RS(ALPHABLENDENABLE, 0),
        RS(TEXTUREFACTOR, 0), TEX(0, &g_graphTexture), TSS(0, TSS_ALPHAOP, TOP_SELECTARG2),
        TSS(0, TSS_ALPHAARG2, TA_DIFFUSE), TSS(0, TSS_COLOROP, TOP_SELECTARG1),
        TSS(0, TSS_COLORARG1, TA_TEXTURE)}},
  };
  for (const Case& c : cases) {
    Reset();
    SetTexture3D(&g_graphTexture);
    SetBlendState3D(0, c.alphaChannel, c.mode);
    ApplyDrawState3D(Dev());  // the caches now hold every value
    ClearCalls();
    // Everything is cached by now, so a plain apply would send nothing; whatever is recorded next
    // is there because of force-all.
    Dev()->forceAll = 1;
    ASSERT_EQ(ApplyDrawState3D(Dev()), 0);
    Calls expected = c.calls;
    expected.insert(expected.end(), disabledStages.begin(), disabledStages.end());
    EXPECT_EQ(g_rec.calls, expected) << c.mode;
  }
}

TEST_F(DeviceApply, LaterStagesAreVisitedOnlyBehindAnEnabledOne) {
  // Alpha channel, modulated, with a blend graph: stages 0 to 3 all in use.
  UseBlendGraph(10, 1, 0, 1);
  SetAlphaModulate3D(1);
  ApplyDrawState3D(Dev());
  ASSERT_EQ(Dev()->stages[3].alphaOp, TOP_MODULATE);
  // True if a recorded call concerns the stage. It looks for a call starting with "tss 2." or "tex
  // 2=", which works while stage numbers have one digit.
  const auto touches = [](std::uint32_t stage) {
    for (const std::string& call : g_rec.calls)
      if (call.rfind(TSS(stage, 0, 0).substr(0, 6), 0) == 0 ||
          call.rfind(TEX(stage, nullptr).substr(0, 6), 0) == 0)
        return true;
    return false;
  };

  // Alpha test instead: stage 2 is switched off, stage 3 behind it is not even looked at.
  ClearCalls();
  SetBlendState3D(1, 0, 0);
  SetAlphaModulate3D(0);
  ApplyDrawState3D(Dev());
  // The graph is now on stage 1, which is enabled, so stage 2 is still compared and gets switched
  // off. The walk ends there.
  EXPECT_TRUE(touches(2));
  EXPECT_EQ(Dev()->stages[2].alphaOp, TOP_DISABLE);
  EXPECT_FALSE(touches(3));
  // The old value stays in the cache and on the device alike. It has no effect on drawing, as
  // Direct3D stops at the first disabled stage.
  EXPECT_EQ(Dev()->stages[3].alphaOp, TOP_MODULATE);

  // Without the blend graph stage 1 is off: stages 2 and 3 stay as they are.
  UseBlendGraph(10, 1, 0, 1);
  ApplyDrawState3D(Dev());
  ClearCalls();
  // A null texture turns the blend graph off, and the two -1 values leave threshold and range as
  // they were.
  SetBlendGraphSource3D(nullptr, 0, 0, -1, -1);
  ApplyDrawState3D(Dev());
  EXPECT_TRUE(touches(1));
  EXPECT_FALSE(touches(2));
  EXPECT_FALSE(touches(3));
  // The cache has to keep this texture, since no call was sent to take it off the device. Clearing
  // the cache alone would make a later comparison wrong.
  EXPECT_EQ(Dev()->stages[2].texture, &g_graphTexture);
}

TEST_F(DeviceBlendGraph, TexturesGoToTheirStagesWithAlphaBlendFactors) {
  for (int alphaChannel : {0, 1}) {
    Reset();
    UseBlendGraph(10, 1, 0, alphaChannel);
    ApplyDrawState3D(Dev());
    EXPECT_EQ(Dev()->vertexType, 2);
    EXPECT_EQ(Dev()->stages[0].texture, &g_blendTexture);
    EXPECT_EQ(Dev()->stages[1].texture, alphaChannel ? nullptr : &g_graphTexture);
    EXPECT_EQ(Dev()->stages[2].texture, alphaChannel ? &g_graphTexture : nullptr);
    EXPECT_EQ(Dev()->stages[3].texture, nullptr);
    // Blend mode 0 still blends through the alpha the blend graph gives.
    EXPECT_EQ(Dev()->srcBlend, static_cast<int>(BLEND_SRCALPHA));
    EXPECT_EQ(Dev()->destBlend, static_cast<int>(BLEND_INVSRCALPHA));
  }
  // Reciprocals of the 64 by 32 size passed in UseBlendGraph. They live in the global state and
  // not in the device record.
  EXPECT_FLOAT_EQ(g_draw3D.blendScaleX, 1.0f / 64);
  EXPECT_FLOAT_EQ(g_draw3D.blendScaleY, 1.0f / 32);
}

TEST_F(DeviceBlendGraph, HardEdgeTestsAlphaAgainstTheThreshold) {
  struct Case {
    int alphaTest, alphaChannel, threshold, ref;
  };
  // The reference is the threshold itself, except that 0 becomes 1 for a graph with an alpha
  // channel or alpha test. With a plain graph, threshold 0 stays 0.
  const Case cases[] = {
      {0, 0, 100, 100}, {0, 0, 0, 0},
      {0, 1, 0, 1},  // a graph with alpha never shows its fully clear pixels
      {1, 0, 0, 1},     {0, 1, 200, 200},
  };
  // Ranges 0 and 1 both mean a hard edge and must give the same state.
  for (int range : {0, 1}) {
    for (const Case& c : cases) {
      Reset();
      UseBlendGraph(c.threshold, range, c.alphaTest, c.alphaChannel);
      ApplyDrawState3D(Dev());
      SCOPED_TRACE(std::to_string(c.threshold) + " " + std::to_string(c.alphaChannel) + " " +
                   std::to_string(c.alphaTest));
      EXPECT_EQ(Dev()->alphaRef, c.ref);
      EXPECT_EQ(Dev()->alphaTestEnable, 1);
      EXPECT_EQ(Dev()->alphaFunc, 7);
      EXPECT_EQ(Dev()->alphaBlendEnable, 0);
      // With alpha 0 in the texture factor the add in stage 0 changes nothing, so the alpha of the
      // blend graph reaches the test unshifted.
      EXPECT_EQ(Dev()->textureFactor, 0x00FFFFFFu);
      EXPECT_EQ(Dev()->stages[0].alphaOp, TOP_ADD);
    }
  }
}

TEST_F(DeviceBlendGraph, SoftEdgeShiftsAndScalesTheBlendGraphAlpha) {
  struct Case {
    int range, threshold;
    std::int16_t scaleOp, shiftOp;
    std::uint32_t factorAlpha;
  };
  // The stage 1 multiplier s is 4 up to range 64, 2 up to 128 and 1 above. The rows fit a = 256(s
  // + 1) - threshold * (s + 1) * 256 / 255. From a = 256s up, stage 0 adds (a - 256s) / s, capped
  // at 255; below that it subtracts 255 - (a / s - 1). For range 64 and threshold 102, a = 1280 -
  // 512 = 768 and a / s = 192, so it subtracts 255 - 191 = 64.
  const Case cases[] = {
      {64, 0, TOP_MODULATE4X, TOP_ADD, 64},
      {64, 255, TOP_MODULATE4X, TOP_SUBTRACT, 255},
      {64, 51, TOP_MODULATE4X, TOP_ADD, 0},         // a = 1280 - 256 = 1024
      {64, 102, TOP_MODULATE4X, TOP_SUBTRACT, 64},  // a = 768: 255 - 191
      {2, 0, TOP_MODULATE4X, TOP_ADD, 64},
      {65, 0, TOP_MODULATE2X, TOP_ADD, 128},
      {128, 100, TOP_MODULATE2X, TOP_SUBTRACT, 23},  // a = 768 - 301 = 467: 255 - 232
      {129, 0, TOP_MODULATE, TOP_ADD, 255},
      {255, 128, TOP_MODULATE, TOP_SUBTRACT, 1},  // a = 512 - 257 = 255: 255 - 254
  };
  for (const Case& c : cases) {
    Reset();
    UseBlendGraph(c.threshold, c.range);
    ApplyDrawState3D(Dev());
    SCOPED_TRACE(std::to_string(c.range) + " " + std::to_string(c.threshold));
    EXPECT_EQ(Dev()->stages[1].alphaOp, c.scaleOp);
    EXPECT_EQ(Dev()->stages[0].alphaOp, c.shiftOp);
    EXPECT_EQ(Dev()->textureFactor, c.factorAlpha << 24 | 0x00FFFFFF);
    EXPECT_EQ(Dev()->alphaTestEnable, 0);
    EXPECT_EQ(Dev()->alphaBlendEnable, 1);
    EXPECT_EQ(Dev()->alphaRef, 0);  // left as it was
    // At threshold 255 nothing of the graph would show, so the record is marked for its batch to
    // be dropped at the flush.
    EXPECT_EQ(Dev()->discard, c.threshold == 255 ? 1 : 0);
  }
}

TEST_F(DeviceBatch, TheQuadThatFillsTheBufferIsDrawnWithItAndTheNextStartsAfresh) {
  struct Case {
    int type, quads;
    std::uint32_t fvf;
  };
  // The quad counts are the vertex limits divided by six: 3276 / 6 = 546, 2340 / 6 = 390 and 1638
  // / 6 = 273.
  for (const Case c :
       {Case{0, 546, FVF_SHAPE}, Case{1, 390, FVF_GRAPH}, Case{2, 273, FVF_BLENDED}}) {
    Reset();
    if (c.type >= 1) SetTexture3D(&g_graphTexture);
    if (c.type == 2) SetBlendGraphSource3D(&g_blendTexture, 16, 16, 0, 1);
    SCOPED_TRACE("type " + std::to_string(c.type));
    // The x values rise by four per quad, so no two corners share one and the last quad can be
    // told from the rest: for type 0 it starts at 4 * 545 = 2180.
    for (int q = 0; q < c.quads - 1; ++q) AddQuad(4.0f * q);
    EXPECT_EQ(Dev()->vertexType, c.type);
    EXPECT_EQ(g_rec.drawnX.size(), 0u);
    AddQuad(4.0f * (c.quads - 1));
    ASSERT_EQ(g_rec.drawnX.size(), 1u);
    // The draw comes from the commit that fills the buffer; no flush has been asked for.
    EXPECT_EQ(g_rec.calls.back(), DRAW(PT_TRIANGLELIST, c.fvf, VertexLimit(c.type)));
    const std::vector<float>& drawn = g_rec.drawnX[0];
    const float last = 4.0f * (c.quads - 1);
    EXPECT_EQ(std::vector<float>(drawn.end() - 6, drawn.end()),
              (std::vector<float>{last, last + 1, last + 2, last + 3, last + 1, last + 2}));
    EXPECT_EQ(Dev()->vertexCount, 0);

    // Getting the start of the buffer back shows that the write position was reset along with the
    // count.
    EXPECT_EQ(AddQuad(-4.0f), Dev()->batch);
    EXPECT_EQ(Dev()->vertexCount, 6);
    EXPECT_EQ(g_rec.drawnX.size(), 1u);
  }
}

TEST_F(DeviceBatch, QuadsBecomeTwoTrianglesSharingTheDiagonal) {
  SetTexture3D(&g_graphTexture);
  AddQuad(0);
  AddQuad(10);
  ASSERT_EQ(FlushVertices(Dev()), 0);
  EXPECT_EQ(g_rec.calls.back(), DRAW(PT_TRIANGLELIST, FVF_GRAPH, 12));
  // The corners 0, 1, 2, 3 are followed by copies of 1 and 2, giving the triangles 0 1 2 and 3 1 2
  // with the edge 1-2 in common. Four reserved vertices thus turn into six on commit.
  EXPECT_EQ(g_rec.drawnX.back(), (std::vector<float>{0, 1, 2, 3, 1, 2, 10, 11, 12, 13, 11, 12}));
  EXPECT_EQ(Dev()->vertexCount, 0);
  EXPECT_EQ(Dev()->write, Dev()->batch);
  ClearCalls();
  EXPECT_EQ(FlushVertices(Dev()), 0);  // empty: nothing drawn
  EXPECT_TRUE(g_rec.calls.empty());
}

TEST_F(DeviceBatch, AQuadWithoutRoomBehindTheBatchStartsANewOne) {
  SetTexture3D(&g_graphTexture);
  // Applied by hand so that the vertex type is settled and the state clean before the count is
  // changed below.
  ApplyDrawState3D(Dev());
  ClearCalls();
  const int limit = VertexLimit(1);
  // The count becomes 2340 - 4 = 2336. Four more vertices just fit, but the commit needs six, and
  // 2336 + 6 = 2342 is past the limit.
  Dev()->vertexCount = limit - 4;  // left by a caller that wrote other than quads
  void* p = ReserveVertices(4);
  // The write pointer was not moved by the test, so the reserve must work out this place from the
  // vertex count.
  ASSERT_EQ(p, Dev()->batch + (limit - 4) * 28);
  for (int i = 0; i < 4; ++i) {
    const float x = 100.0f + i;
    std::memcpy(static_cast<std::uint8_t*>(p) + i * 28, &x, sizeof x);
  }
  CommitQuad(Dev());
  // The older vertices are drawn without the new quad, which is then moved to the start of the
  // buffer as a batch of its own.
  EXPECT_EQ(g_rec.calls, (Calls{DRAW(PT_TRIANGLELIST, FVF_GRAPH, limit - 4)}));
  EXPECT_EQ(Dev()->vertexCount, 6);
  FlushVertices(Dev());
  // The corners written at the end of the buffer have to survive that move.
  EXPECT_EQ(g_rec.drawnX.back(), (std::vector<float>{100, 101, 102, 103, 101, 102}));
}

TEST_F(DeviceBatch, ReservingMoreThanFitsDrawsTheBatchFirst) {
  SetTexture3D(&g_graphTexture);
  AddQuad(0);
  ClearCalls();
  // A request above the limit is refused before the batch is touched, so the six waiting vertices
  // are not drawn for nothing.
  EXPECT_EQ(ReserveVertices(VertexLimit(1) + 1), nullptr);  // never fits
  EXPECT_TRUE(g_rec.calls.empty());
  // 6 + 2338 is more than 2340, so the batch is drawn first; after that the 2338 fit from the
  // start.
  EXPECT_EQ(ReserveVertices(VertexLimit(1) - 2), Dev()->batch);
  EXPECT_EQ(g_rec.calls, (Calls{DRAW(PT_TRIANGLELIST, FVF_GRAPH, 6)}));
  // Reserving doesn't count the vertices; that is left to the commit.
  EXPECT_EQ(Dev()->vertexCount, 0);
}

TEST_F(DeviceBatch, WithoutBatchingEachQuadIsDrawnAtOnceAsAStrip) {
  Dev()->batching = 0;
  SetTexture3D(&g_graphTexture);
  EXPECT_EQ(AddQuad(0), Dev()->batch);
  // A strip forms the same two triangles from the four corners as they are, so nothing is copied
  // and the count is 4 and not 6.
  EXPECT_EQ(g_rec.calls.back(), DRAW(PT_TRIANGLESTRIP, FVF_GRAPH, 4));
  EXPECT_EQ(g_rec.drawnX.back(), (std::vector<float>{0, 1, 2, 3}));
  // Since the first quad has been drawn already, the second may take the same place in the buffer.
  EXPECT_EQ(AddQuad(10), Dev()->batch);
  EXPECT_EQ(Dev()->vertexCount, 0);
}

// Threshold 255 shows nothing: the flush throws the batch away, but a full buffer is drawn.
TEST_F(DeviceBatch, DiscardIsHonouredOnlyByTheFlush) {
  UseBlendGraph(255, 1);
  AddQuad(0);
  ASSERT_EQ(Dev()->discard, 1);
  EXPECT_EQ(FlushVertices(Dev()), 0);
  EXPECT_TRUE(g_rec.drawnX.empty());
  EXPECT_EQ(Dev()->vertexCount, 0);
  // 273 quads of six vertices reach the limit of 1638, and the commit that fills the buffer draws
  // it even though discard is set.
  for (int q = 0; q < 273; ++q) AddQuad(0);
  EXPECT_EQ(g_rec.calls.back(), DRAW(PT_TRIANGLELIST, FVF_BLENDED, 1638));
}

TEST_F(DeviceBatch, AChangeDrawsTheBatchFirstAndAnEqualValueLeavesItAlone) {
  struct Case {
    const char* name;
    std::function<int()> change, same;
  };
  // The second viewport has the area of a new record, all zero, but another depth range. It must
  // count as equal, because the comparison looks at the area alone.
  const Viewport3D other{1, 2, 3, 4, 0, 1}, sameArea{0, 0, 0, 0, 0.5f, 2};
  // Each change differs from the value after Reset and each same repeats it, so the rows depend on
  // the creation values, such as address mode 3. Cull mode has no equal case: it is sent even when
  // asked for on a fresh record.
  const Case cases[] = {
      {"blend state", [] { return SetBlendState3D(0, 0, 2); },
       [] { return SetBlendState3D(0, 0, 0); }},
      {"texture", [] { return SetTexture3D(&g_otherTexture); },
       [] { return SetTexture3D(&g_graphTexture); }},
      {"blend graph", [] { return SetBlendGraphSource3D(&g_blendTexture, 8, 8, 0, 1); },
       [] { return SetBlendGraphSource3D(nullptr, 8, 8, -1, -1); }},
      {"bright", [] { return SetBright3D(1); }, [] { return SetBright3D(0); }},
      {"alpha modulate", [] { return SetAlphaModulate3D(1); },
       [] { return SetAlphaModulate3D(0); }},
      {"filter", [] { return SetFilter3D(1); }, [] { return SetFilter3D(0); }},
      {"z", [] { return SetZEnable3D(1); }, [] { return SetZEnable3D(0); }},
      {"colour key", [] { return SetColorKey3D(1); }, [] { return SetColorKey3D(0); }},
      {"address", [] { return SetAddressMode3D(1); }, [] { return SetAddressMode3D(3); }},
      {"target", [] { return SetRenderTarget3D(&g_otherTarget); },
       [] { return SetRenderTarget3D(nullptr); }},
      {"viewport", [&] { return SetViewport3D(Dev(), &other); },
       [&] { return SetViewport3D(Dev(), &sameArea); }},
      {"cull", [] { return SetCullMode3D(1); }, nullptr},
  };
  // Leaves one quad waiting and an empty recording, so the first call seen afterwards is the
  // answer to the setter under test.
  const auto startBatch = [] {
    Reset();
    SetTexture3D(&g_graphTexture);
    AddQuad(0);
    ClearCalls();
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    startBatch();
    EXPECT_EQ(c.change(), 0);
    ASSERT_FALSE(g_rec.calls.empty());
    // The waiting vertices were made for the old state, so they must be drawn before anything of
    // the new state goes out.
    EXPECT_EQ(g_rec.calls[0], DRAW(PT_TRIANGLELIST, FVF_GRAPH, 6));
    EXPECT_EQ(Dev()->vertexCount, 0);
    if (!c.same) continue;
    startBatch();
    EXPECT_EQ(c.same(), 0);
    EXPECT_TRUE(g_rec.calls.empty());
    EXPECT_EQ(Dev()->vertexCount, 6);
    // Under force-all an equal value is set all the same.
    Dev()->forceAll = 1;
    EXPECT_EQ(c.same(), 0);
    ASSERT_FALSE(g_rec.calls.empty());
    // Force-all treats the equal value as a change, and so the batch has to go out first here too.
    EXPECT_EQ(g_rec.calls[0], DRAW(PT_TRIANGLELIST, FVF_GRAPH, 6));
  }
}

TEST_F(DeviceSetters, EachSetterSendsItsStates) {
  struct Case {
    const char* name;
    std::function<int()> call;
    int result;
    Calls calls;
  };
  // Filters go out from stage 0 up, magnification before minification. The address mode below goes
  // from stage 3 down, and the lists pin both orders.
  Calls linear;
  for (std::uint32_t s = 0; s < 4; ++s) {
    linear.push_back(TSS(s, TSS_MAGFILTER, 2));
    linear.push_back(TSS(s, TSS_MINFILTER, 2));
  }
  // An unknown filter is refused before any call is made. Z flag 2 counts as off, which a new
  // record already is, so it succeeds without a call. A refused cull mode or target has its call
  // recorded and then passes the -1 on.
  const Case cases[] = {
      {"linear filter", [] { return SetFilter3D(1); }, 0, linear},
      {"unknown filter", [] { return SetFilter3D(2); }, -1, {}},
      {"address",
       [] { return SetAddressMode3D(1); },
       0,
       {TSS(3, TSS_ADDRESS, 1), TSS(2, TSS_ADDRESS, 1), TSS(1, TSS_ADDRESS, 1),
        TSS(0, TSS_ADDRESS, 1)}},
      {"z on", [] { return SetZEnable3D(1); }, 0, {RS(ZENABLE, 1)}},
      {"z flag 2 is off", [] { return SetZEnable3D(2); }, 0, {}},
      {"colour key", [] { return SetColorKey3D(1); }, 0, {RS(COLORKEYENABLE, 1)}},
      {"cull", [] { return SetCullMode3D(1); }, 0, {RS(CULLMODE, 3)}},
      {"no cull", [] { return SetCullMode3D(0); }, 0, {RS(CULLMODE, 1)}},
      {"cull refused",
       [] {
         g_rec.cullResult = -1;
         return SetCullMode3D(1);
       },
       -1,
       {RS(CULLMODE, 3)}},
      {"target", [] { return SetRenderTarget3D(&g_otherTarget); }, 0, {"target target"}},
      {"default target",
       [] {
         // The default target is in place after Reset, so without moving away first the null below
         // would be an equal value and send nothing.
         SetRenderTarget3D(&g_otherTarget);
         ClearCalls();
         return SetRenderTarget3D(nullptr);
       },
       0,
       {"target default"}},
      {"target refused",
       [] {
         g_rec.targetResult = -1;
         return SetRenderTarget3D(&g_otherTarget);
       },
       -1,
       {"target target"}},
  };
  for (const Case& c : cases) {
    Reset();
    EXPECT_EQ(c.call(), c.result) << c.name;
    EXPECT_EQ(g_rec.calls, c.calls) << c.name;
  }
}

TEST_F(DeviceSetters, TargetAndBlendGraphKeepWhatTheyWereGiven) {
  EXPECT_EQ(SetRenderTarget3D(&g_otherTarget), 0);
  EXPECT_EQ(Dev()->currentTarget, &g_otherTarget);
  EXPECT_EQ(SetRenderTarget3D(nullptr), 0);
  EXPECT_EQ(Dev()->currentTarget, nullptr);  // back on the default target
  g_rec.targetResult = -1;
  EXPECT_EQ(SetRenderTarget3D(&g_otherTarget), -1);
  // A refused target isn't taken over; the record still names the one the device is really using.
  EXPECT_EQ(Dev()->currentTarget, nullptr);

  SetBlendGraphSource3D(&g_blendTexture, 128, 256, 40, 64);
  // -1 keeps the threshold of 40, while the range is replaced by 100. The two are handled
  // independently.
  SetBlendGraphSource3D(&g_blendTexture, 128, 256, -1, 100);
  EXPECT_EQ(Dev()->borderThreshold, 40);
  EXPECT_EQ(Dev()->borderRange, 100);
  EXPECT_FLOAT_EQ(g_draw3D.blendScaleX, 1.0f / 128);
  EXPECT_FLOAT_EQ(g_draw3D.blendScaleY, 1.0f / 256);
  SetBlendGraphSource3D(nullptr, 0, 0, -1, -1);
  EXPECT_EQ(Dev()->blendGraphTexture, nullptr);
  EXPECT_EQ(Dev()->borderRange, 100);
}

TEST_F(DeviceSetters, EveryCallFailsWithoutThePathOrAnUnusedDevice) {
  const Viewport3D viewport{1, 2, 3, 4, 0, 1};
  // Each entry returns the result of one public call. ReserveVertices gives a pointer, so its null
  // is turned into the -1 the others return.
  const std::function<int()> calls[] = {
      [] { return SetBlendState3D(1, 1, 1); },
      [] { return SetTexture3D(&g_graphTexture); },
      [] { return SetBlendGraphSource3D(&g_blendTexture, 1, 1, 1, 1); },
      [] { return SetBright3D(1); },
      [] { return SetAlphaModulate3D(1); },
      [] { return SetFilter3D(1); },
      [] { return SetZEnable3D(1); },
      [] { return SetColorKey3D(1); },
      [] { return SetAddressMode3D(1); },
      [] { return SetCullMode3D(1); },
      [] { return SetRenderTarget3D(&g_otherTarget); },
      [&] { return SetViewport3D(Dev(), &viewport); },
      [] { return ApplyDrawState3D(Dev()); },
      [] { return FlushVertices(Dev()); },
      [] { return BeginScene3D(Dev()); },
      [] { return EndScene3D(Dev()); },
      [] { return ReserveVertices(4) == nullptr ? -1 : 0; },
  };
  for (int off = 0; off < 2; ++off) {
    for (std::size_t i = 0; i < std::size(calls); ++i) {
      Reset();
      // Force-all makes sure a setter that missed the check would send something and not slip
      // through because its value was unchanged.
      Dev()->forceAll = 1;
      if (off == 0) g_draw3D.pathOn = 0;
      if (off == 1) Dev()->inUse = 0;
      EXPECT_EQ(calls[i](), -1) << "call " << i << (off ? " device unused" : " path off");
      EXPECT_TRUE(g_rec.calls.empty()) << "call " << i;
    }
  }
}

TEST_F(DeviceScene, BeginSendsEverythingAgainInOrder) {
  // Written straight into the record, past the setters, so these values reach the device through
  // the scene start and by no other way.
  Dev()->viewport = Viewport3D{10, 20, 300, 200, 0, 1};
  Dev()->colorKey = 1;
  Dev()->filter = 1;
  Dev()->zEnable = 1;
  Dev()->stateDirty = 0;  // force-all alone makes the state go out
  ASSERT_EQ(BeginScene3D(Dev()), 0);

  // The list is compared as a whole, so it fixes the order as well as the contents. Cull mode and
  // render target aren't in it: a scene start doesn't send them.
  Calls expected = {"begin", "viewport 10,20,300,200", RS(COLORKEYENABLE, 1), RS(LASTPIXEL, 1)};
  for (std::uint32_t s = 0; s < 4; ++s) expected.push_back(TSS(s, TSS_ADDRESS, 3));
  // Stages 1 and 2 are where the graph sits when a blend graph holds stage 0, and they use the
  // second set of coordinates. Stage 0 uses the first.
  const std::uint32_t coordinateSets[4] = {0, 1, 1, 0};
  for (std::uint32_t s = 0; s < 4; ++s)
    expected.push_back(TSS(s, TSS_TEXCOORDINDEX, coordinateSets[s]));
  for (const std::string& call : {RS(TEXTUREPERSPECTIVE, 0), RS(SHADEMODE, 1),
                                  RS(COLORKEYENABLE, 1), RS(LIGHTING, 0), RS(DITHERENABLE, 0)})
    expected.push_back(call);
  for (std::uint32_t s = 0; s < 4; ++s) {
    expected.push_back(TSS(s, TSS_MAGFILTER, 2));
    expected.push_back(TSS(s, TSS_MINFILTER, 2));
  }
  // The state of a shape, over the creation caches.
  for (const std::string& call : {RS(ALPHAFUNC, 0), RS(ALPHAREF, 0), RS(ALPHATESTENABLE, 0),
                                  RS(ALPHABLENDENABLE, 0), RS(TEXTUREFACTOR, 0)})
    expected.push_back(call);
  // A shape keeps the cached arguments, which are all set since creation, so each stage sends both
  // pairs here. In the force-all test above, a graph leaves out the arguments its table entry
  // doesn't set.
  for (std::uint32_t s = 0; s < 4; ++s) {
    const std::uint32_t op = s == 0 ? TOP_SELECTARG2 : TOP_DISABLE;
    for (const std::string& call :
         {TEX(s, nullptr), TSS(s, TSS_ALPHAOP, op), TSS(s, TSS_ALPHAARG1, TA_TEXTURE),
          TSS(s, TSS_ALPHAARG2, TA_DIFFUSE), TSS(s, TSS_COLOROP, op),
          TSS(s, TSS_COLORARG1, TA_TEXTURE), TSS(s, TSS_COLORARG2, TA_DIFFUSE)})
      expected.push_back(call);
  }
  expected.push_back(RS(ZENABLE, 1));
  // Tests s before lowering it, so the unsigned counter runs 3, 2, 1, 0 and the loop ends without
  // using a wrapped value. The address modes were sent once already, near the start of the list.
  for (std::uint32_t s = 4; s-- > 0;) expected.push_back(TSS(s, TSS_ADDRESS, 3));
  EXPECT_EQ(g_rec.calls, expected);
  EXPECT_EQ(Dev()->inScene, 1);
  // Force-all lasts for the start of the scene; left on, it would make each later setter flush and
  // send equal values again.
  EXPECT_EQ(Dev()->forceAll, 0);

  ClearCalls();
  EXPECT_EQ(BeginScene3D(Dev()), 0);  // already in a scene
  EXPECT_TRUE(g_rec.calls.empty());
}

TEST_F(DeviceScene, EndDrawsTheBatchThenEndsTheScene) {
  // Ending without a scene counts as success, and no "end" reaches the device.
  EXPECT_EQ(EndScene3D(Dev()), 0);  // not in a scene: nothing
  BeginScene3D(Dev());
  SetTexture3D(&g_graphTexture);
  AddQuad(0);
  ClearCalls();
  EXPECT_EQ(EndScene3D(Dev()), 0);
  // The batch has to be drawn while the scene is still open, so the draw comes before "end".
  EXPECT_EQ(g_rec.calls, (Calls{DRAW(PT_TRIANGLELIST, FVF_GRAPH, 6), "end"}));
  EXPECT_EQ(Dev()->inScene, 0);
}

TEST_F(DeviceScene, ViewportIsSentOnlyWhenItsAreaChanges) {
  const Viewport3D first{5, 6, 70, 80, 0, 1}, deeper{5, 6, 70, 80, 0.25f, 0.5f};
  EXPECT_EQ(SetViewport3D(Dev(), &first), 0);
  EXPECT_EQ(g_rec.calls, (Calls{"viewport 5,6,70,80"}));
  // Reported as success although nothing is sent, and the new depth range is dropped: minZ stays
  // at the 0 of the first viewport.
  EXPECT_EQ(SetViewport3D(Dev(), &deeper), 0);
  EXPECT_EQ(g_rec.calls.size(), 1u);
  EXPECT_EQ(Dev()->viewport.minZ, 0.0f);
  EXPECT_TRUE(ReadLogLines().empty());
}

TEST_F(DeviceScene, RefusedViewportIsLoggedAndKeptAsAsked) {
  g_rec.viewportResult = -1;
  const Viewport3D viewport{5, 6, 70, 80, 0.25f, 0.5f};
  EXPECT_EQ(SetViewport3D(Dev(), &viewport), -1);
  EXPECT_EQ(ReadLogLines(), (std::vector<std::string>{"T:ビューポートのセットに失敗しました"}));
  // The record takes over the requested values in spite of the refusal, unlike the render target,
  // which keeps its old one. By the area rule tested above, asking for the same area again then
  // counts as no change.
  EXPECT_EQ(Dev()->viewport.x, 5);
  EXPECT_EQ(Dev()->viewport.height, 80);
  EXPECT_EQ(Dev()->viewport.maxZ, 0.5f);
}

}  // namespace
