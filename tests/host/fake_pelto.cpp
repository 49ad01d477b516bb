/*
 * Replaces the library's calls with fakes that draw nothing, so a program's main loop can run
 * inside a test. Drawing, setup and message calls append their name and arguments as text to
 * record.calls, in call order, and answer with fixed values or with ones taken from script.
 * ProcessMessage advances record.passes, and that count selects the mouse state and decides when
 * the key goes down. Both globals outlive a test, so Reset has to run before the next script is
 * filled in.
 */
#include "fake_pelto.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>

#include "pelto.h"

namespace fake {

Script script;
Record record;

namespace {

// A loop that never ends would hang the suite; end it as if the window had closed.
constexpr int kRunawayPasses = 1000;
// Set in the top byte by MakeColor, so that ColorText can tell its results from plain numbers.
constexpr unsigned int kColorTag = 0x01000000u;

std::string Quoted(const char* text) { return text ? "\"" + std::string(text) + "\"" : "null"; }

// MakeColor(255, 128, 0) gives 0x01FF8000 and is logged as rgb(255,128,0); an untagged 0xFF8000 is
// logged as 16744448.
std::string ColorText(unsigned int color) {
  if ((color & 0xFF000000u) != kColorTag) return std::to_string(color);
  return Color((color >> 16) & 0xFF, (color >> 8) & 0xFF, color & 0xFF);
}

std::string Args(std::initializer_list<std::string> parts) {
  std::string text;
  for (const std::string& part : parts) text += (text.empty() ? "" : ",") + part;
  return "(" + text + ")";
}

std::string Num(int value) { return std::to_string(value); }

// Once the passes outrun the script, the last entry holds; script.mouse must therefore keep at
// least one entry.
const Mouse& CurrentMouse() {
  const size_t pass = static_cast<size_t>(record.passes);
  return pass < script.mouse.size() ? script.mouse[pass] : script.mouse.back();
}

}  // namespace

void Reset() {
  script = Script{};
  record = Record{};
}

void Log(const std::string& call) { record.calls.push_back(call); }

std::string Color(int r, int g, int b) { return "rgb" + Args({Num(r), Num(g), Num(b)}); }

}  // namespace fake

using fake::Log;

int InitSystem() {
  Log("InitSystem()");
  return fake::script.initResult;
}

int EndSystem() {
  Log("EndSystem()");
  return 0;
}

int ProcessMessage() {
  Log("ProcessMessage()");
  // The result is picked by the count before the increment, the mouse by the count after it: a
  // call that finds passes at 0 returns processResults[0], and mouse reads that follow use
  // mouse[1].
  const size_t call = static_cast<size_t>(fake::record.passes++);
  if (fake::record.passes > fake::kRunawayPasses) {
    // ADD_FAILURE marks the test failed without leaving this function, so the -1 still reaches the
    // loop.
    ADD_FAILURE() << "the main loop did not end";
    return -1;
  }
  return call < fake::script.processResults.size() ? fake::script.processResults[call] : 0;
}

int ChangeWindowMode(int windowed) {
  Log("ChangeWindowMode" + fake::Args({fake::Num(windowed)}));
  return 0;
}

int SetWindowTitleText(const char* text) {
  Log("SetWindowTitleText" + fake::Args({fake::Quoted(text)}));
  return 0;
}

int SetLogOutputFlag(int flag) {
  Log("SetLogOutputFlag" + fake::Args({fake::Num(flag)}));
  return 0;
}

int SetMouseCursorVisible(int visible) {
  Log("SetMouseCursorVisible" + fake::Args({fake::Num(visible)}));
  return 0;
}

// Mouse and key queries stay out of record.calls; x and y must both be valid pointers.
int GetMousePos(int* x, int* y) {
  *x = fake::CurrentMouse().x;
  *y = fake::CurrentMouse().y;
  return 0;
}

int GetMouseButtons() { return fake::CurrentMouse().buttons; }

// Only key 1 is ever reported down, from pass escapeFromPass onwards; each key asked for goes to
// keysChecked.
int CheckKeyDown(int key) {
  fake::record.keysChecked.push_back(key);
  return key == 1 && fake::record.passes >= fake::script.escapeFromPass ? 1 : 0;
}

// Components keep their low 8 bits, so 256 becomes 0 and cannot spill into its neighbour.
unsigned int MakeColor(int r, int g, int b) {
  return fake::kColorTag | (static_cast<unsigned int>(r & 0xFF) << 16) |
         (static_cast<unsigned int>(g & 0xFF) << 8) | static_cast<unsigned int>(b & 0xFF);
}

int FlipScreen() {
  Log("FlipScreen()");
  return 0;
}

int SetDrawTarget(int target) {
  Log("SetDrawTarget" + fake::Args({fake::Num(target)}));
  return 0;
}

int PutGraph(int x, int y, int graph, int flag) {
  using fake::Num;
  Log("PutGraph" + fake::Args({Num(x), Num(y), Num(graph), Num(flag)}));
  // A negative handle, such as the -1 of a failed load, is logged and then refused.
  return graph < 0 ? -1 : 0;
}

int PutBox(int x1, int y1, int x2, int y2, unsigned int color, int fill) {
  using fake::Num;
  Log("PutBox" +
      fake::Args({Num(x1), Num(y1), Num(x2), Num(y2), fake::ColorText(color), Num(fill)}));
  return 0;
}

int PutString(int x, int y, const char* text, unsigned int color, int secondColor) {
  using fake::Num;
  Log("PutString" +
      fake::Args({Num(x), Num(y), fake::Quoted(text), fake::ColorText(color), Num(secondColor)}));
  return 0;
}

// Logged with its format and with the text it formats to.
int PutFormatString(int x, int y, unsigned int color, const char* format, ...) {
  char text[1024];
  va_list args;
  va_start(args, format);
  // Text beyond 1023 characters is cut off in the log.
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  using fake::Num;
  Log("PutFormatString" + fake::Args({Num(x), Num(y), fake::ColorText(color), fake::Quoted(format),
                                      fake::Quoted(text)}));
  return 0;
}

int LoadGraphFromFile(const char* fileName) {
  Log("LoadGraphFromFile" + fake::Args({fake::Quoted(fileName)}));
  // A null name is looked up as an empty one, since a string cannot be built from null.
  const auto file = fake::script.graphFiles.find(fileName ? fileName : "");
  return file == fake::script.graphFiles.end() ? -1 : file->second;
}

int DeleteGraph(int graph) {
  Log("DeleteGraph" + fake::Args({fake::Num(graph)}));
  return graph < 0 ? -1 : 0;
}

// Logged with its sizes and options, its first image kept; it never makes a graph.
int CreateGraphFromBuffer(const void* bytes, int size, const void* secondBytes, int secondSize,
                          int option1, int option2) {
  using fake::Num;
  const unsigned char* image = static_cast<const unsigned char*>(bytes);
  // Null bytes or a size of 0 or less add an empty entry, keeping one entry per call.
  fake::record.bufferImages.emplace_back(image, image && size > 0 ? image + size : image);
  Log("CreateGraphFromBuffer" + fake::Args({Num(size), secondBytes ? "second" : "null",
                                            Num(secondSize), Num(option1), Num(option2)}));
  return -1;
}
