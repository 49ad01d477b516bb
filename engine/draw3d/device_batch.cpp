// The vertex batch of a device: quads gathered as triangle lists in one 64 KB buffer and drawn
// when the buffer is full, when the state changes, or at a flush.
#include <cstring>

#include "draw3d/device_state.h"

namespace {

struct VertexTypeInfo {
  int size, limit;  // limit: the largest multiple of six vertices that fits in the buffer
  std::uint32_t format;
};

constexpr VertexTypeInfo kVertexTypes[] = {
    {sizeof(ShapeVertex), kVertexBatchBytes / sizeof(ShapeVertex) / 6 * 6, d3d::FVF_SHAPE},
    {sizeof(GraphVertex), kVertexBatchBytes / sizeof(GraphVertex) / 6 * 6, d3d::FVF_GRAPH},
    {sizeof(BlendedVertex), kVertexBatchBytes / sizeof(BlendedVertex) / 6 * 6, d3d::FVF_BLENDED},
};
constexpr int kVertexTypeCount = sizeof(kVertexTypes) / sizeof(kVertexTypes[0]);

const VertexTypeInfo* TypeOf(int type) {
  return type >= 0 && type < kVertexTypeCount ? &kVertexTypes[type] : nullptr;
}

void Draw(Device3D* device, std::uint32_t primitive, int count) {
  const VertexTypeInfo* type = TypeOf(device->vertexType);
  if (type == nullptr) return;
  g_draw3D.ops->drawPrimitive(device->device, primitive, type->format, device->batch,
                              static_cast<std::uint32_t>(count));
}

void DrawBatch(Device3D* device) {
  if (device->vertexCount > 0) Draw(device, d3d::PT_TRIANGLELIST, device->vertexCount);
}

void EmptyBatch(Device3D* device) {
  device->vertexCount = 0;
  device->write = device->batch;
}

}  // namespace

int VertexSize(int type) { return TypeOf(type) ? TypeOf(type)->size : 0; }
int VertexLimit(int type) { return TypeOf(type) ? TypeOf(type)->limit : 0; }

void* ReserveVertices(int count) {
  Device3D* device = CurrentDevice3D();
  if (device == nullptr) return nullptr;
  ApplyDrawState3D(device);
  const VertexTypeInfo* type = TypeOf(device->vertexType);
  if (type == nullptr || count < 0 || count > type->limit) return nullptr;
  if (!device->batching) {
    EmptyBatch(device);
    return device->batch;
  }
  if (device->vertexCount + count > type->limit) {
    DrawBatch(device);
    EmptyBatch(device);
  }
  device->write = device->batch + device->vertexCount * type->size;
  return device->write;
}

// The quad's vertices are top-left, top-right, bottom-left, bottom-right; the batch takes it as
// the triangles (0, 1, 2) and (3, 1, 2).
void CommitQuad(Device3D* device) {
  if (!DeviceUsable3D(device)) return;
  const VertexTypeInfo* type = TypeOf(device->vertexType);
  if (type == nullptr) return;
  if (!device->batching) {
    Draw(device, d3d::PT_TRIANGLESTRIP, 4);
    EmptyBatch(device);
    return;
  }
  const int size = type->size;
  if (device->vertexCount + 6 > type->limit) {
    // Too little room behind the batch: draw it and start again with this quad.
    DrawBatch(device);
    std::memmove(device->batch, device->write, 4 * size);
    EmptyBatch(device);
  }
  std::memcpy(device->write + 4 * size, device->write + size, 2 * size);
  device->vertexCount += 6;
  if (device->vertexCount == type->limit) {
    DrawBatch(device);
    EmptyBatch(device);
  } else {
    device->write += 6 * size;
  }
}

int FlushVertices(Device3D* device) {
  if (!DeviceUsable3D(device)) return -1;
  if (!device->discard) DrawBatch(device);
  EmptyBatch(device);
  return 0;
}
