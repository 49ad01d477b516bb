/*
 * Holds the shared drawing state and gives a device record its starting values. InitDeviceRecord
 * fills the caches, and CurrentDevice3D hands out the selected record only while DeviceUsable3D
 * accepts it.
 */
#include "draw3d/device_state.h"

#include <cstring>

Draw3DState g_draw3D;

void InitDeviceRecord(Device3D* device, void* platformDevice, void* target) {
  // Zero: blend mode 0, no texture, outside a scene, batching off, colour key off.
  std::memset(device, 0, sizeof(*device));
  device->inUse = 1;
  device->device = platformDevice;
  device->defaultTarget = target;
  device->borderThreshold = -1;
  device->stateDirty = 1;
  for (TextureStage3D& stage : device->stages) {
    stage.alphaArg1 = stage.colorArg1 = d3d::TA_TEXTURE;
    stage.alphaArg2 = stage.colorArg2 = d3d::TA_DIFFUSE;
    stage.alphaOp = stage.colorOp = d3d::TOP_DISABLE;
  }
  device->shadeMode = 1;    // flat
  device->addressMode = 3;  // clamp
  // Points into this record's own batch, so a bytewise copy in another slot would still write
  // here.
  device->write = device->batch;
  device->vertexType = 1;
}

bool DeviceUsable3D(const Device3D* device) {
  return Direct3DPathOn() && device != nullptr && device->inUse && device->device != nullptr;
}

Device3D* CurrentDevice3D() {
  // The index is checked before it reaches the array.
  if (g_draw3D.current < 0 || g_draw3D.current >= kDevice3DSlots) return nullptr;
  Device3D* device = &g_draw3D.devices[g_draw3D.current];
  return DeviceUsable3D(device) ? device : nullptr;
}
