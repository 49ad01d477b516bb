// Pelto: the game library's public calls.
//
// The rules every call follows:
// - Each call takes the library lock, runs its body and releases the lock, so the library may be
//   called from any thread; one thread at a time runs inside it.
// - A call returns 0 on success and -1 on failure, or a handle (0 or more), a count or a reading
//   as its line says. Nothing is thrown; a failure that has a cause worth telling writes a line
//   to the log.
// - The settings (the calls under "Settings") may be made at any time: made before InitSystem or
//   after EndSystem they are kept for the next start-up. Every other call needs a running
//   system: before InitSystem and after EndSystem it does nothing and returns -1
//   (MakeColor: 0xFFFFFFFF).
// - A handle is refused (-1, nothing changed) when it names nothing: never made, deleted, or of
//   another kind (a font where a graph is asked for). Where a call writes readings through
//   pointers, a null pointer skips that reading. A pointer a call reads from (a text, a file
//   name, bytes, a buffer to fill) is refused when null, unless its line says what null means.
//   Sizes, counts and lengths outside the range their line gives are refused; a refused call
//   changes nothing and writes nothing through the caller's pointers.
// - Text that crosses a call (strings drawn, the title, file names, font faces, typed
//   characters) is in the encoding SetTextEncoding chose: Shift-JIS (code page 932, the default)
//   or UTF-8. The log "AppLog.txt" stays Shift-JIS either way.
//
// This header is free of platform headers. It compiles as C (C99 on) and as C++, and every call
// has C linkage, so programs in C and bindings from other languages call the same library.
#ifndef PELTO_H
#define PELTO_H

#if defined(__GNUC__)
#define PELTO_PRINTF_FORMAT(text, first) __attribute__((format(printf, text, first)))
#else
#define PELTO_PRINTF_FORMAT(text, first)
#endif

// The calls as a DLL exports them and its users import them; nothing for the static library.
#if defined(_WIN32) && defined(PELTO_DLL)
#if defined(PELTO_BUILDING_DLL)
#define PELTO_API __declspec(dllexport)
#else
#define PELTO_API __declspec(dllimport)
#endif
#else
#define PELTO_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

// ---- Names ----

// Draw targets besides graph handles.
#define SCREEN_BACK (-2)
#define SCREEN_FRONT (-4)

// Blend modes (SetBlendMode). The parameter runs from 0 to 255.
#define BLEND_NONE 0        // copy
#define BLEND_ALPHA 1       // mix with the destination by the parameter
#define BLEND_ADD 2         // destination + source x parameter, saturating
#define BLEND_SUB 3         // destination - source x parameter, stopping at 0
#define BLEND_MUL 4         // destination x source
#define BLEND_SUB_HELPER 5  // the 3D side's way of subtracting; the 2D side draws nothing
#define BLEND_XOR 6         // destination XOR source: the 2D side on 16-bit screens alone

// Sample modes (SetSampleMode) for scaled and turned graphs.
#define SAMPLE_NEAREST 0
#define SAMPLE_BILINEAR 1

// Full-screen kinds (SetFullScreenKind).
#define FULL_SCREEN_EXCLUSIVE 0  // the display changes to the screen's mode, the default
#define FULL_SCREEN_DESKTOP 1    // a window over the desktop, the screen stretched into it

// Text encodings (SetTextEncoding): the code pages' own numbers.
#define TEXT_ENCODING_SHIFT_JIS 932  // Shift-JIS, the default
#define TEXT_ENCODING_UTF8 65001     // UTF-8

// Font types (CreateFontToHandle): OR them together.
#define FONT_EDGE 1    // an outline of the second colour around each glyph
#define FONT_SMOOTH 2  // anti-aliased glyphs

// Mouse buttons (GetMouseButtons).
#define MOUSE_LEFT 1
#define MOUSE_RIGHT 2
#define MOUSE_MIDDLE 4

// Pad buttons (GetPadButtons): OR-ed bits. The first ten, A to the right stick, are also
// GetPadState's bits 0 to 9 for an XInput controller, the order the same controller's buttons
// have as a DirectInput joystick.
#define PELTO_PAD_A 0x0001
#define PELTO_PAD_B 0x0002
#define PELTO_PAD_X 0x0004
#define PELTO_PAD_Y 0x0008
#define PELTO_PAD_LEFT_SHOULDER 0x0010
#define PELTO_PAD_RIGHT_SHOULDER 0x0020
#define PELTO_PAD_BACK 0x0040
#define PELTO_PAD_START 0x0080
#define PELTO_PAD_LEFT_STICK 0x0100   // the left stick pressed in
#define PELTO_PAD_RIGHT_STICK 0x0200  // the right stick pressed in
#define PELTO_PAD_UP 0x0400           // the d-pad (a DirectInput pad's hat)
#define PELTO_PAD_DOWN 0x0800
#define PELTO_PAD_LEFT 0x1000
#define PELTO_PAD_RIGHT 0x2000

// Pad sticks (GetPadStick) and triggers (GetPadTrigger).
#define PELTO_STICK_LEFT 0
#define PELTO_STICK_RIGHT 1
#define PELTO_TRIGGER_LEFT 0
#define PELTO_TRIGGER_RIGHT 1

// The pads at most at once: pad numbers run from 0 to PELTO_MAX_PADS - 1.
#define PELTO_MAX_PADS 8

// Key codes (CheckKeyDown, GetKeyStates): the keyboard's scan codes, the keys of the extended set
// (the right-hand Control and Alt, the arrows and the six keys above them, ...) with 0x80 added.
// Prefixed, unlike the other names, because short key names are taken by common headers. A key
// is named for its place and legend on a US keyboard; the keys only some keyboards have say so.

// Letters.
#define PELTO_KEY_A 0x1E
#define PELTO_KEY_B 0x30
#define PELTO_KEY_C 0x2E
#define PELTO_KEY_D 0x20
#define PELTO_KEY_E 0x12
#define PELTO_KEY_F 0x21
#define PELTO_KEY_G 0x22
#define PELTO_KEY_H 0x23
#define PELTO_KEY_I 0x17
#define PELTO_KEY_J 0x24
#define PELTO_KEY_K 0x25
#define PELTO_KEY_L 0x26
#define PELTO_KEY_M 0x32
#define PELTO_KEY_N 0x31
#define PELTO_KEY_O 0x18
#define PELTO_KEY_P 0x19
#define PELTO_KEY_Q 0x10
#define PELTO_KEY_R 0x13
#define PELTO_KEY_S 0x1F
#define PELTO_KEY_T 0x14
#define PELTO_KEY_U 0x16
#define PELTO_KEY_V 0x2F
#define PELTO_KEY_W 0x11
#define PELTO_KEY_X 0x2D
#define PELTO_KEY_Y 0x15
#define PELTO_KEY_Z 0x2C

// The digits of the row above the letters (the keypad's come further down).
#define PELTO_KEY_1 0x02
#define PELTO_KEY_2 0x03
#define PELTO_KEY_3 0x04
#define PELTO_KEY_4 0x05
#define PELTO_KEY_5 0x06
#define PELTO_KEY_6 0x07
#define PELTO_KEY_7 0x08
#define PELTO_KEY_8 0x09
#define PELTO_KEY_9 0x0A
#define PELTO_KEY_0 0x0B

// Function keys.
#define PELTO_KEY_F1 0x3B
#define PELTO_KEY_F2 0x3C
#define PELTO_KEY_F3 0x3D
#define PELTO_KEY_F4 0x3E
#define PELTO_KEY_F5 0x3F
#define PELTO_KEY_F6 0x40
#define PELTO_KEY_F7 0x41
#define PELTO_KEY_F8 0x42
#define PELTO_KEY_F9 0x43
#define PELTO_KEY_F10 0x44
#define PELTO_KEY_F11 0x57
#define PELTO_KEY_F12 0x58
#define PELTO_KEY_F13 0x64  // F13 to F15: NEC PC-98 keyboards and some others
#define PELTO_KEY_F14 0x65
#define PELTO_KEY_F15 0x66

// Escape, Tab, Backspace, Enter and Space.
#define PELTO_KEY_ESCAPE 0x01
#define PELTO_KEY_TAB 0x0F
#define PELTO_KEY_BACKSPACE 0x0E
#define PELTO_KEY_RETURN 0x1C  // the main Enter (the keypad's is PELTO_KEY_NUMPAD_ENTER)
#define PELTO_KEY_SPACE 0x39

// Shift, Control, Alt and the Windows keys, each side its own key.
#define PELTO_KEY_LEFT_SHIFT 0x2A
#define PELTO_KEY_RIGHT_SHIFT 0x36
#define PELTO_KEY_LEFT_CONTROL 0x1D
#define PELTO_KEY_RIGHT_CONTROL 0x9D
#define PELTO_KEY_LEFT_ALT 0x38
#define PELTO_KEY_RIGHT_ALT 0xB8  // AltGr on European keyboards
#define PELTO_KEY_LEFT_WINDOWS 0xDB
#define PELTO_KEY_RIGHT_WINDOWS 0xDC
#define PELTO_KEY_APPLICATION 0xDD  // the menu key, left of the right Control

// The locks, Print Screen and Pause.
#define PELTO_KEY_CAPS_LOCK 0x3A  // left of A (eisu on a Japanese keyboard)
#define PELTO_KEY_NUM_LOCK 0x45
#define PELTO_KEY_SCROLL_LOCK 0x46
#define PELTO_KEY_PRINT_SCREEN 0xB7  // also SysRq
#define PELTO_KEY_PAUSE 0xC5         // also Break

// The arrows and the six keys above them (not the keypad's).
#define PELTO_KEY_UP 0xC8
#define PELTO_KEY_DOWN 0xD0
#define PELTO_KEY_LEFT 0xCB
#define PELTO_KEY_RIGHT 0xCD
#define PELTO_KEY_INSERT 0xD2
#define PELTO_KEY_DELETE 0xD3
#define PELTO_KEY_HOME 0xC7
#define PELTO_KEY_END 0xCF
#define PELTO_KEY_PAGE_UP 0xC9
#define PELTO_KEY_PAGE_DOWN 0xD1

// The numeric keypad.
#define PELTO_KEY_NUMPAD_0 0x52
#define PELTO_KEY_NUMPAD_1 0x4F
#define PELTO_KEY_NUMPAD_2 0x50
#define PELTO_KEY_NUMPAD_3 0x51
#define PELTO_KEY_NUMPAD_4 0x4B
#define PELTO_KEY_NUMPAD_5 0x4C
#define PELTO_KEY_NUMPAD_6 0x4D
#define PELTO_KEY_NUMPAD_7 0x47
#define PELTO_KEY_NUMPAD_8 0x48
#define PELTO_KEY_NUMPAD_9 0x49
#define PELTO_KEY_NUMPAD_MULTIPLY 0x37  // *
#define PELTO_KEY_NUMPAD_ADD 0x4E       // +
#define PELTO_KEY_NUMPAD_SUBTRACT 0x4A  // -
#define PELTO_KEY_NUMPAD_DIVIDE 0xB5    // /
#define PELTO_KEY_NUMPAD_POINT 0x53     // the decimal point
#define PELTO_KEY_NUMPAD_ENTER 0x9C
#define PELTO_KEY_NUMPAD_EQUALS 0x8D  // =: NEC PC-98 keypads only
#define PELTO_KEY_NUMPAD_COMMA 0xB3   // ,: NEC PC-98 keypads only

// Punctuation, named for the US legends.
#define PELTO_KEY_MINUS 0x0C          // - right of 0
#define PELTO_KEY_EQUALS 0x0D         // = left of Backspace
#define PELTO_KEY_LEFT_BRACKET 0x1A   // [ right of P
#define PELTO_KEY_RIGHT_BRACKET 0x1B  // ] right of [
#define PELTO_KEY_SEMICOLON 0x27      // ; right of L
#define PELTO_KEY_APOSTROPHE 0x28     // ' right of ;
#define PELTO_KEY_GRAVE 0x29          // ` left of 1
#define PELTO_KEY_BACKSLASH 0x2B      // \ above Enter
#define PELTO_KEY_COMMA 0x33          // , right of M
#define PELTO_KEY_PERIOD 0x34         // .
#define PELTO_KEY_SLASH 0x35          // / left of the right Shift
#define PELTO_KEY_102ND 0x56          // left of Z: the extra key of European keyboards

// The keys only Japanese keyboards have. On a Japanese keyboard the punctuation reads by its
// legend: the key right of P (@) is PELTO_KEY_AT, the next one ([) PELTO_KEY_LEFT_BRACKET, the
// key right of L (;) PELTO_KEY_SEMICOLON, the next (:) PELTO_KEY_COLON, the one after that (])
// PELTO_KEY_RIGHT_BRACKET, and the key right of minus (^) PELTO_KEY_CIRCUMFLEX.
#define PELTO_KEY_KANJI 0x94       // hankaku/zenkaku, left of 1
#define PELTO_KEY_CIRCUMFLEX 0x90  // ^ right of minus (elsewhere the Previous Track key)
#define PELTO_KEY_YEN 0x7D         // the yen sign, left of Backspace
#define PELTO_KEY_AT 0x91          // @ right of P
#define PELTO_KEY_COLON 0x92       // : right of ;
#define PELTO_KEY_RO 0x73          // \ _ ro, left of the right Shift
#define PELTO_KEY_NO_CONVERT 0x7B  // muhenkan, left of Space
#define PELTO_KEY_CONVERT 0x79     // henkan, right of Space
#define PELTO_KEY_KANA 0x70        // katakana/hiragana, right of henkan
#define PELTO_KEY_UNDERLINE 0x93   // _: NEC PC-98 keyboards only

// ---- Start-up and shut-down ----

// Starts the library: window, display, input, sound, network. 0, or -1 (the log says why).
// A copy of this same program (the same executable file) already running ends this process
// (exit code 0) before it touches that copy's log, unless SetSecondInstanceAllowed(1) was called;
// other programs of the library do not count. A start that failed may be tried again, and so
// may a start after EndSystem.
// e.g. if (InitSystem() == -1) return 1;
PELTO_API int InitSystem(void);
// Ends the library and frees everything it holds. 0, or -1 when it was not running.
// e.g. EndSystem();
PELTO_API int EndSystem(void);

// ---- Settings ----

// Window mode (1) or full screen (0, the default), of the kind SetFullScreenKind chose. While
// running, a change between a window and FULL_SCREEN_DESKTOP is instant and keeps every graph,
// font and sound; a change to or from FULL_SCREEN_EXCLUSIVE rebuilds the display and deletes
// every graph and font. 0; -1 when the display has no mode to serve exclusive full screen: the
// window then stays as it was (the log says so).
// e.g. ChangeWindowMode(1);
PELTO_API int ChangeWindowMode(int windowed);
// What full screen is: FULL_SCREEN_EXCLUSIVE (the default) changes the display to the screen's
// own mode, for the program alone; FULL_SCREEN_DESKTOP makes the window a borderless one over
// the whole desktop at the desktop's own mode, the screen stretched into it with its aspect kept
// and black bars on the short sides, the mouse read back in screen pixels. Pick the desktop kind
// for a game that switches at any time (a key for full screen) or runs on any monitor; the
// exclusive kind where the program needs the display's own mode. In full screen the new kind
// takes the screen at once, as ChangeWindowMode does. -1 for another value.
// e.g. SetFullScreenKind(FULL_SCREEN_DESKTOP);
PELTO_API int SetFullScreenKind(int kind);
// The window's title, in the text encoding in force (it is shown as written, in any language);
// a null text is an empty title.
// e.g. SetWindowTitleText("My game");
PELTO_API int SetWindowTitleText(const char* text);
// The screen's width and height (1 to 4096 each) and colour depth (8, 16 or 32); 640 x 480 x 16
// by default. -1, nothing changed, for other values, and while running in window mode for a
// screen larger than the desktop. While running, the display is rebuilt and every graph and font
// is deleted. 0; -1 when the mode (or its screen surfaces) could not be made and the old one was
// kept, -2 when it fell back to 640 x 480 x 16.
// e.g. SetScreenMode(800, 600, 32);
PELTO_API int SetScreenMode(int width, int height, int bitDepth);
// FlipScreen waits for the vertical blank (1, the default) or not (0). The wait presents at
// most once a refresh of the display.
// e.g. SetWaitVerticalBlank(0);
PELTO_API int SetWaitVerticalBlank(int flag);
// FlipScreen keeps frames to this many a second (1 to 240; 0, the default, for no target): each
// frame is presented at its place on an even timeline from the first, sleeping until then, so
// the rate holds on average without drift. A frame late by more than one frame's time starts the
// timeline again. With the vertical-blank wait on as well, each frame goes at the first blank
// after its time. -1 for another value.
// e.g. SetTargetFrameRate(60);
PELTO_API int SetTargetFrameRate(int framesPerSecond);
// Draws through Direct3D where it can (1, the default) or with the 2D side alone (0). Only
// before InitSystem; -1 while running.
// e.g. SetUse3DDrawing(0);
PELTO_API int SetUse3DDrawing(int flag);
// The window's client area is the screen size times the scale (above 0, at most 16; 1.0 by
// default); the mouse position is read back in screen pixels. -1 for another scale.
// e.g. SetWindowScale(2.0);
PELTO_API int SetWindowScale(double scale);
// Keeps the screen in video memory (1) or system memory (0). While 3D drawing is on, start-up
// puts it in video memory. While running, the display is rebuilt and every graph is deleted.
// e.g. SetUseVideoMemoryScreen(0);
PELTO_API int SetUseVideoMemoryScreen(int flag);
// The application log "AppLog.txt" on (1, the default) or off (0).
// e.g. SetLogOutputFlag(0);
PELTO_API int SetLogOutputFlag(int flag);
// Lets this program start while another copy of it (the same executable file) runs (1); by
// default (0) InitSystem then ends this process. Each copy should run in a folder of its own,
// where its log goes.
// e.g. SetSecondInstanceAllowed(1);
PELTO_API int SetSecondInstanceAllowed(int flag);
// The program goes on while its window is inactive (1); by default (0) ProcessMessage and the
// drawing calls wait until the window is active again.
// e.g. SetRunWhileInactive(1);
PELTO_API int SetRunWhileInactive(int flag);
// Sounds and music loaded from now on are made as global-focus buffers (1), heard whichever
// program's window has the focus; by default (0) they are ordinary buffers, which follow
// DirectSound's focus rule.
// e.g. SetSoundGlobalFocus(1);
PELTO_API int SetSoundGlobalFocus(int flag);
// The encoding of every text the calls take and give: TEXT_ENCODING_SHIFT_JIS (the default) or
// TEXT_ENCODING_UTF8. Text is read in the encoding in force when a call takes it. -1 for another
// value.
// e.g. SetTextEncoding(TEXT_ENCODING_UTF8);
PELTO_API int SetTextEncoding(int encoding);
// The text encoding in force.
// e.g. if (GetTextEncoding() == TEXT_ENCODING_UTF8) ...
PELTO_API int GetTextEncoding(void);

// ---- Window, messages and time ----

// Serves the window's messages; call it once a frame. 0, or -1 once the window was closed. Each
// call begins a new frame of key and button presses (CheckKeyPressed, GetMouseButtonPresses).
// e.g. while (ProcessMessage() == 0) { ... }
PELTO_API int ProcessMessage(void);
// Milliseconds of a free-running clock (0 to 2^31 - 1, then round again).
// e.g. int start = GetClockMs();
PELTO_API int GetClockMs(void);
// The number of frames presented since start-up.
// e.g. int frames = GetPresentCount();
PELTO_API int GetPresentCount(void);
// Waits for count vertical blanks to begin (0 waits for the next), count 0 to 240. 0, or -1 (for
// another count as well).
// e.g. WaitVerticalBlank(1);
PELTO_API int WaitVerticalBlank(int count);

// ---- Log ----

// Writes one line of text to the log, and to the on-screen log. 0, or -1 for a null text. The
// log is Shift-JIS: UTF-8 text is converted, a character Shift-JIS cannot hold written as "?".
// e.g. WriteLogLine("level 2 loaded");
PELTO_API int WriteLogLine(const char* text);
// Shows the on-screen log over every presented frame (1) or hides it (0, the default).
// e.g. SetOnScreenLogVisible(1);
PELTO_API int SetOnScreenLogVisible(int visible);

// ---- Colours and drawing state ----

// The screen colour of red, green and blue (0 to 255 each), for the drawing calls.
// e.g. unsigned int white = MakeColor(255, 255, 255);
PELTO_API unsigned int MakeColor(int r, int g, int b);
// Where drawing goes: SCREEN_BACK, SCREEN_FRONT (the default) or a graph made by
// CreateBlankGraph. A target of another size than the last resets the draw region to the whole
// target. -1 for a handle that names no graph.
// e.g. SetDrawTarget(SCREEN_BACK);
PELTO_API int SetDrawTarget(int target);
// The current draw target.
// e.g. int target = GetDrawTarget();
PELTO_API int GetDrawTarget(void);
// The blend mode (BLEND_*) and its parameter (0 to 255) of the drawing calls that follow. -1 for
// a mode that is not a BLEND_* name.
// e.g. SetBlendMode(BLEND_ALPHA, 128);
PELTO_API int SetBlendMode(int mode, int parameter);
// The blend mode and its parameter in force.
// e.g. GetBlendMode(&mode, &parameter);
PELTO_API int GetBlendMode(int* mode, int* parameter);
// Multiplies every drawn pixel by the colour (255, 255, 255: unchanged).
// e.g. SetBrightness(255, 128, 128);
PELTO_API int SetBrightness(int r, int g, int b);
// The brightness in force, as red, green and blue.
// e.g. GetBrightness(&r, &g, &b);
PELTO_API int GetBrightness(int* r, int* g, int* b);
// Drawing is clipped to (x1, y1)-(x2, y2) of the target, right and bottom left out; the region is
// cut to the target.
// e.g. SetDrawRegion(0, 0, 320, 240);
PELTO_API int SetDrawRegion(int x1, int y1, int x2, int y2);
// The draw region in force, as cut to the target.
// e.g. GetDrawRegion(&x1, &y1, &x2, &y2);
PELTO_API int GetDrawRegion(int* x1, int* y1, int* x2, int* y2);
// The colour the drawing calls leave out when asked to (0, 0, 0 by default); graphs made from now
// on take it.
// e.g. SetTransparentColor(255, 0, 255);
PELTO_API int SetTransparentColor(int r, int g, int b);
// The transparent colour new graphs take.
// e.g. GetTransparentColor(&r, &g, &b);
PELTO_API int GetTransparentColor(int* r, int* g, int* b);
// How scaled and turned graphs are sampled: SAMPLE_NEAREST (the default) or SAMPLE_BILINEAR. -1
// for another value.
// e.g. SetSampleMode(SAMPLE_BILINEAR);
PELTO_API int SetSampleMode(int mode);
// The sample mode in force.
// e.g. int mode = GetSampleMode();
PELTO_API int GetSampleMode(void);
// Graphs drawn from now on show only where the blend graph's pixel passes the border parameter
// (0 to 255) within the border range; graph -1 switches it off, and so does deleting the blend
// graph. -1 for a handle that names no graph.
// e.g. SetBlendGraphSource(wipe, 128, 64);
PELTO_API int SetBlendGraphSource(int graph, int borderParam, int borderRange);
// The blend graph (-1 while off), its border parameter and its border range.
// e.g. GetBlendGraphSource(&graph, &borderParam, &borderRange);
PELTO_API int GetBlendGraphSource(int* graph, int* borderParam, int* borderRange);

// ---- Drawing ----

// Fills the whole draw target with black.
// e.g. ClearDrawTarget();
PELTO_API int ClearDrawTarget(void);
// Presents the back screen: the frame drawn becomes visible.
// e.g. FlipScreen();
PELTO_API int FlipScreen(void);
// Draws a graph with its top-left corner at (x, y). transparent 1 leaves out the transparent
// colour and blends by the picture's own alpha (a PNG's or TGA's alpha channel, or its "_a"
// file); with 0 the Direct3D side draws the picture opaque, while the 2D side (SetUse3DDrawing(0),
// 8-bit screens) blends by its alpha either way. The other graph drawing calls take transparent
// the same way. -1 for a handle that names no graph; the scaled, cornered and turned drawings
// also refuse points that are not finite or lie beyond 2^30 pixels of the origin.
// e.g. PutGraph(100, 80, player, 1);
PELTO_API int PutGraph(int x, int y, int graph, int transparent);
// Draws a graph scaled into the rectangle (x1, y1)-(x2, y2).
// e.g. PutExtendGraph(0, 0, 640, 480, background, 0);
PELTO_API int PutExtendGraph(int x1, int y1, int x2, int y2, int graph, int transparent);
// PutExtendGraph at fractions of a pixel, kept where the 3D side draws.
// e.g. PutExtendGraphF(10.5f, 10.5f, 74.5f, 74.5f, sprite, 1);
PELTO_API int PutExtendGraphF(float x1, float y1, float x2, float y2, int graph, int transparent);
// Draws a graph onto four corners: its top-left, top-right, bottom-left and bottom-right.
// e.g. PutModiGraph(0, 0, 64, 8, 0, 64, 64, 72, card, 1);
PELTO_API int PutModiGraph(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4,
                           int graph, int transparent);
// PutModiGraph at fractions of a pixel, kept where the 3D side draws.
// e.g. PutModiGraphF(0.f, 0.f, 64.f, 8.f, 0.f, 64.f, 64.f, 72.f, card, 1);
PELTO_API int PutModiGraphF(float x1, float y1, float x2, float y2, float x3, float y3, float x4,
                            float y4, int graph, int transparent);
// Draws a graph scaled and turned by angle (radians, clockwise) about its point (centerX,
// centerY), which lands on (x, y).
// e.g. PutTurnGraph(320.f, 240.f, 16.f, 16.f, 2.0, 0.5, ship, 1);
PELTO_API int PutTurnGraph(float x, float y, float centerX, float centerY, double scale,
                           double angle, int graph, int transparent);
// A line from (x1, y1) to (x2, y2), the end point left out.
// e.g. PutLine(0, 0, 639, 479, MakeColor(255, 0, 0));
PELTO_API int PutLine(int x1, int y1, int x2, int y2, unsigned int color);
// A box from (x1, y1) to (x2, y2), right and bottom left out; fill 0 draws its outline.
// e.g. PutBox(10, 10, 110, 60, MakeColor(0, 0, 255), 1);
PELTO_API int PutBox(int x1, int y1, int x2, int y2, unsigned int color, int fill);
// One pixel at (x, y).
// e.g. PutPixel(10, 10, MakeColor(255, 0, 0));
PELTO_API int PutPixel(int x, int y, unsigned int color);

// The shapes below follow the draw target, the draw region, the blend mode and the brightness as
// PutBox does. Their points name pixels: (x, y) is the middle of pixel (x, y). Radii and
// thicknesses above 2^30 count as 2^30.

// A circle about (x, y): the pixels whose middles lie within radius + 0.5 of (x, y)'s, so radius
// 0 is one pixel and radius 1 a 3 x 3 square. fill 0 draws its outline: those pixels less the
// circle of radius - 1. -1 for a negative radius.
// e.g. PutCircle(320, 240, 40, MakeColor(255, 200, 0), 1);
PELTO_API int PutCircle(int x, int y, int radius, unsigned int color, int fill);
// An oval about (x, y), its axes along x and y: the pixels (px, py) with
// ((px - x) / (radiusX + 0.5))^2 + ((py - y) / (radiusY + 0.5))^2 <= 1. fill 0 draws its
// outline: those pixels less the oval of radiusX - 1 and radiusY - 1 (with a radius of 0, the
// whole oval). -1 for a negative radius.
// e.g. PutOval(320, 240, 60, 20, MakeColor(0, 200, 255), 0);
PELTO_API int PutOval(int x, int y, int radiusX, int radiusY, unsigned int color, int fill);
// A triangle with its corners at three points: the pixels whose middles lie inside it or on a
// top edge (level, the inside below it) or a left edge (the inside to its right), so that
// triangles sharing an edge draw each pixel once. fill 0 draws its outline: those of its pixels
// with a neighbour (left, right, above or below) outside it. A triangle of no area draws nothing.
// e.g. PutTriangle(100, 20, 160, 120, 40, 120, MakeColor(0, 255, 0), 1);
PELTO_API int PutTriangle(int x1, int y1, int x2, int y2, int x3, int y3, unsigned int color,
                          int fill);
// A line of the given thickness from (x1, y1) to (x2, y2): the pixels whose middles lie in the
// rectangle that wide round the segment, its ends cut square at the two points; its edges count
// as a triangle's do, so a level line of thickness 1 drawn left to right covers the pixels
// PutLine draws. Thickness 0 draws nothing; -1 for a negative thickness.
// e.g. PutThickLine(0, 0, 639, 479, MakeColor(255, 255, 255), 5);
PELTO_API int PutThickLine(int x1, int y1, int x2, int y2, unsigned int color, int thickness);
// A string in the default font; secondColor is its edge colour where the font has an edge. Text is
// drawn character by character (see PutStringWithFont). -1 for a null text.
// e.g. PutString(8, 8, "Score", MakeColor(255, 255, 255), 0);
PELTO_API int PutString(int x, int y, const char* text, unsigned int color, int secondColor);
// Formats into a 1024-byte buffer first; the text must stay below 1024 bytes (a character cut
// there draws as one U+FFFD). -1 for a null format.
// e.g. PutFormatString(8, 8, white, "%d fps", fps);
PELTO_API int PutFormatString(int x, int y, unsigned int color, const char* format, ...)
    PELTO_PRINTF_FORMAT(4, 5);

// ---- Graphs ----

// A graph of a picture file (BMP, JPEG, PNG, TGA, DDS: uncompressed or DXT1, DXT3, DXT5;
// "name_a.ext" beside it gives its alpha), or of a movie, which plays into the graph once
// StartGraphMovie starts it. The graph's handle, or -1. The picture's alpha goes with the graph
// (PutGraph says where it shows). File names, here and in every call, are in the text encoding
// in force.
// e.g. int player = LoadGraphFromFile("player.png");
PELTO_API int LoadGraphFromFile(const char* fileName);
// A graph of a picture in memory, with an optional alpha picture; allowTexture 1 lets the 3D
// side hold it, reversed 1 mirrors it left to right. The handle, or -1.
// e.g. int g = CreateGraphFromBuffer(bytes, size, NULL, 0, 1, 0);
PELTO_API int CreateGraphFromBuffer(const void* bytes, int size, const void* secondBytes,
                                    int secondSize, int allowTexture, int reversed);
// A black graph of the given size (1 to 8192 each side) that can be a draw target, with an alpha
// plane when alpha is 1. The handle, or -1.
// e.g. int canvas = CreateBlankGraph(256, 256, 0);
PELTO_API int CreateBlankGraph(int width, int height, int alpha);
// A graph showing the rectangle (x, y, width, height) of another graph's pixels, which it shares;
// the rectangle is cut to the source. The handle, or -1 when no pixel of the source is in it.
// e.g. int frame = DeriveGraph(32, 0, 32, 32, sheet);
PELTO_API int DeriveGraph(int x, int y, int width, int height, int source);
// Cuts a graph into countX x countY derived graphs of width x height, row by row from its
// top-left corner, into handles (countX x countY of them). 0; -1, with none made and handles
// untouched, when the source is not a graph (the screens are not), a count or size is not above
// 0, a cell would pass the source's edge, the cells are more than the graphs that can still be
// made, or handles is null.
// e.g. CutGraph(sheet, 4, 2, 32, 32, frames);
PELTO_API int CutGraph(int source, int countX, int countY, int width, int height, int* handles);
// A graph's width and height; SCREEN_BACK and SCREEN_FRONT give the screen's.
// e.g. QueryGraphSize(player, &w, &h);
PELTO_API int QueryGraphSize(int graph, int* width, int* height);
// Copies the rectangle (x1, y1)-(x2, y2) of the draw target into a graph at its top-left corner.
// e.g. CopyTargetToGraph(0, 0, 640, 480, snapshot);
PELTO_API int CopyTargetToGraph(int x1, int y1, int x2, int y2, int graph);
// 1 when the handle names a graph, else 0.
// e.g. if (IsGraphHandle(g)) PutGraph(0, 0, g, 0);
PELTO_API int IsGraphHandle(int handle);
// The colour of pixel (x, y) of a graph, SCREEN_BACK or SCREEN_FRONT (the front screen where it
// is shown, as drawing on it places pixels): red, green and blue 0 to 255, and the alpha of a
// graph made with one (255 for the others). What the device has yet to draw is drawn first. -1
// for a pixel outside it or a handle that names no graph.
// e.g. ReadPixel(SCREEN_BACK, 10, 10, &r, &g, &b, NULL);
PELTO_API int ReadPixel(int graph, int x, int y, int* r, int* g, int* b, int* a);
// Saves a graph, SCREEN_BACK or SCREEN_FRONT as a picture file, PNG or BMP by the name's extension
// (".png", ".bmp", in any case): a screenshot is one call after drawing a frame. A PNG keeps a
// graph's alpha; a BMP keeps the colour alone. -1, with a line in the log, for another extension
// or a file that cannot be written.
// e.g. SaveGraphToFile(SCREEN_BACK, "shot.png");
PELTO_API int SaveGraphToFile(int graph, const char* fileName);
// Deletes a graph and frees what it holds; graphs derived from it keep the pixels they share.
// e.g. DeleteGraph(player);
PELTO_API int DeleteGraph(int graph);

// ---- Text ----

// A font: face, size in pixels (1 to 128), thickness 0 to 9, type (FONT_* ORed, 0 plain),
// character set (0 any, 1 Shift-JIS, 2 Korean: which faces the system prefers), edge size (0 to
// 4, in pixels); -1 for a number takes its default (16 pixels, thickness 6, plain, edge 1), and
// another value outside its range is refused. So are faces whose widest glyph needs more than
// 264 pixels with its edge: together the ranges keep the first drawing of any string quick. The
// face is a family the system has or LoadFontFile added, by any of its names, in the text encoding
// in force; null (or "") lets the system choose one for the character set. The font's handle, or
// -1: a named face that is not there is refused, with a line in the log naming it.
// e.g. int font = CreateFontToHandle("IPAGothic", 24, 5, FONT_SMOOTH, -1, -1);
PELTO_API int CreateFontToHandle(const char* faceName, int size, int thickness, int fontType,
                                 int charSet, int edgeSize);
// Makes the faces of a TrueType or OpenType file (.ttf, .otf, .ttc) available to
// CreateFontToHandle, for this program alone, until EndSystem. The number of faces added, or -1
// (with a line in the log) for a file that is missing or is no font.
// e.g. LoadFontFile("fonts/ComicNeue-Regular.otf");
PELTO_API int LoadFontFile(const char* fileName);
// LoadFontFile for a font file's bytes in memory (say, out of an LZS file); the bytes may be freed
// once it returns.
// e.g. LoadFontFromMemory(bytes, size);
PELTO_API int LoadFontFromMemory(const void* bytes, int size);
// The face a font uses (-1: the default font), in the text encoding in force, into buffer of size
// bytes. Its length in bytes; -1, the buffer untouched, when the name and its zero do not fit.
// e.g. char face[96]; QueryFontFace(font, face, sizeof face);
PELTO_API int QueryFontFace(int font, char* buffer, int size);
// Deletes a font.
// e.g. DeleteFontHandle(font);
PELTO_API int DeleteFontHandle(int font);
// A string in a font, left to right or (vertical 1) top to bottom; edgeColor colours a
// FONT_EDGE font's outline. Text is drawn by Unicode character, any the font has; a character it
// lacks draws as the font's missing-glyph form, and so do Shift-JIS bytes that stand for no
// character (a lead byte without its trail byte is one such character, the next byte read on its
// own). Bad UTF-8 draws one U+FFFD for each bad sequence. -1 for a null text or a handle that names
// no font.
// e.g. PutStringWithFont(8, 40, "Hello", white, font, black, 0);
PELTO_API int PutStringWithFont(int x, int y, const char* text, unsigned int color, int font,
                                unsigned int edgeColor, int vertical);
// The width in pixels the string takes in a font (-1: the default font).
// e.g. int w = MeasureStringWidth("Hello", font);
PELTO_API int MeasureStringWidth(const char* text, int font);
// A font's size in pixels (-1: the default font's).
// e.g. int size = QueryFontSize(-1);
PELTO_API int QueryFontSize(int font);

// ---- Input ----

// Shows (1) or hides (0) the mouse cursor over the window.
// e.g. SetMouseCursorVisible(0);
PELTO_API int SetMouseCursorVisible(int visible);
// The mouse position in screen pixels, from the client area's top-left corner.
// e.g. GetMousePos(&mx, &my);
PELTO_API int GetMousePos(int* x, int* y);
// The mouse buttons held down, as MOUSE_* bits.
// e.g. if (GetMouseButtons() & MOUSE_LEFT) fire();
PELTO_API int GetMouseButtons(void);
// The notches the mouse wheel turned since the last call (away from the user is positive).
// e.g. zoom += GetMouseWheel();
PELTO_API int GetMouseWheel(void);
// Moves the mouse cursor to a point of the screen, in screen pixels as GetMousePos reads them (in
// window mode at the window's scale too). -1 when the system refuses the move.
// e.g. SetMousePos(320, 240);
PELTO_API int SetMousePos(int x, int y);
// The MOUSE_* bits of the buttons pressed at least once in the frame: between the two latest
// ProcessMessage calls. A click begun and ended within a frame counts, as does each click of a
// double click.
// e.g. if (GetMouseButtonPresses() & MOUSE_LEFT) select(mx, my);
PELTO_API int GetMouseButtonPresses(void);
// The MOUSE_* bits of the buttons released at least once in the frame.
// e.g. if (GetMouseButtonReleases() & MOUSE_LEFT) drop(mx, my);
PELTO_API int GetMouseButtonReleases(void);
// How many times one button (MOUSE_LEFT, MOUSE_RIGHT or MOUSE_MIDDLE) went down in the frame.
// -1 for anything but one of those three.
// e.g. if (GetMouseButtonPressCount(MOUSE_LEFT) >= 2) openItem();
PELTO_API int GetMouseButtonPressCount(int button);
// How many times one button went up in the frame; -1 as above.
// e.g. int ups = GetMouseButtonReleaseCount(MOUSE_RIGHT);
PELTO_API int GetMouseButtonReleaseCount(int button);
// 1 while the key is down, else 0 (a code outside 0 to 255 is never down). The keyboard is read
// whichever window has the focus; typed characters (GetTypedChar) come to the focused window
// alone.
// e.g. if (CheckKeyDown(PELTO_KEY_ESCAPE)) break;
PELTO_API int CheckKeyDown(int key);
// Every key at once: states[code] is 1 while that key is down, else 0.
// e.g. unsigned char keys[256]; GetKeyStates(keys);
PELTO_API int GetKeyStates(unsigned char states[256]);
// 1 when the key went down at least once in the frame, else 0; -1 for a code outside 0 to 255.
// The frame runs between the two latest ProcessMessage calls, and every press the keyboard
// reports in it counts: a tap begun and ended between two frames is seen, a key held across many
// frames is one press, and the key's auto-repeat is none.
// e.g. if (CheckKeyPressed(PELTO_KEY_SPACE)) jump();
PELTO_API int CheckKeyPressed(int key);
// 1 when the key went up at least once in the frame, else 0; -1 for a code outside 0 to 255.
// e.g. if (CheckKeyReleased(PELTO_KEY_SPACE)) endCharge();
PELTO_API int CheckKeyReleased(int key);
// How many times the key went down in the frame; -1 for a code outside 0 to 255.
// e.g. shots += GetKeyPressCount(PELTO_KEY_Z);
PELTO_API int GetKeyPressCount(int key);
// How many times the key went up in the frame; -1 for a code outside 0 to 255.
// e.g. int ups = GetKeyReleaseCount(PELTO_KEY_Z);
PELTO_API int GetKeyReleaseCount(int key);

// Pads are XInput controllers (up to four) and the other joysticks and pads, through DirectInput; a
// pad that is both is an XInput controller alone. A pad's number is a slot, 0 to
// PELTO_MAX_PADS - 1, that it keeps while it stays plugged in: a pad plugged in takes the lowest
// free number, and one pulled out leaves its number free for the next, so the numbers in use may
// have gaps. Pads plugged in and pulled out are seen while ProcessMessage runs: at once after the
// system tells of the change, and an XInput controller within a second in any case. A number with
// no pad reads as a pad with nothing pressed, its sticks centred and triggers let go; GetPadState
// tells whether a pad is there. A number outside 0 to PELTO_MAX_PADS - 1, or a stick or trigger
// other than 0 and 1, gives -1 and writes nothing. Sticks read -1000 to 1000 on each axis, right
// and down positive as on the screen, with a dead zone around the centre (SetPadDeadZone). A
// DirectInput pad gives its buttons through GetPadState, its stick as the left stick and its first
// hat as the d-pad; it has no right stick, no triggers and no vibration.

// The number of pads plugged in now (0 to PELTO_MAX_PADS); they may be on any numbers.
// e.g. int pads = GetPadCount();
PELTO_API int GetPadCount(void);
// Pad pad's buttons and left stick: 0, or -1 (buttons and stick 0) for a number with no pad. A
// DirectInput pad's buttons are bit n for its button n; an XInput controller's are the bits
// PELTO_PAD_A to PELTO_PAD_RIGHT_STICK.
// e.g. GetPadState(0, &buttons, &px, &py);
PELTO_API int GetPadState(int pad, int* buttons, int* x, int* y);
// Pad pad's buttons held down, as PELTO_PAD_* bits (0 for a number with no pad).
// e.g. if (GetPadButtons(0) & PELTO_PAD_A) jump();
PELTO_API int GetPadButtons(int pad);
// Pad pad's stick PELTO_STICK_LEFT or PELTO_STICK_RIGHT, -1000 to 1000 on each axis (right and
// down positive).
// e.g. GetPadStick(0, PELTO_STICK_RIGHT, &aimX, &aimY);
PELTO_API int GetPadStick(int pad, int stick, int* x, int* y);
// How far pad pad's trigger PELTO_TRIGGER_LEFT or PELTO_TRIGGER_RIGHT is pressed, 0 (let go) to
// 255.
// e.g. int throttle = GetPadTrigger(0, PELTO_TRIGGER_RIGHT);
PELTO_API int GetPadTrigger(int pad, int trigger);
// The sticks' dead zone, 0 to 1000 (250, a quarter of the range, by default) for every pad: an
// axis within it of the centre reads 0, and beyond it the rest of the way reads 0 to 1000 evenly.
// It holds until changed again. -1 for another value.
// e.g. SetPadDeadZone(150);
PELTO_API int SetPadDeadZone(int zone);
// Runs pad pad's two motors at speeds 0 to 255, the left one the heavier, for milliseconds (-1:
// until set again). Motors stop when their time is up (as ProcessMessage sees it), when the
// window loses the focus and at EndSystem; 0 milliseconds or two speeds of 0 stop them at once.
// -1 for a pad that cannot vibrate (a number with no pad, a DirectInput pad) or another value.
// e.g. SetPadVibration(0, 200, 80, 300);
PELTO_API int SetPadVibration(int pad, int left, int right, int milliseconds);
// The next byte of the characters typed, or 0 when none is waiting: each character's bytes in the
// text encoding in force, one at a time, so that appending them to a string builds it whole (a
// character Shift-JIS cannot hold comes as "?").
// e.g. for (int c; (c = GetTypedChar()) != 0;) append(c);
PELTO_API int GetTypedChar(void);
// Forgets the characters typed and not yet taken.
// e.g. ClearTypedChars();
PELTO_API int ClearTypedChars(void);

// ---- Movies (graphs loaded from a movie file) ----

// Plays the graph's movie from where it was paused or sought. -1 for a graph with no movie.
// e.g. StartGraphMovie(intro);
PELTO_API int StartGraphMovie(int graph);
// Pauses the graph's movie where it is.
// e.g. HaltGraphMovie(intro);
PELTO_API int HaltGraphMovie(int graph);
// Moves the graph's movie to a time in milliseconds (0: the start).
// e.g. SeekGraphMovie(intro, 0);
PELTO_API int SeekGraphMovie(int graph, int milliseconds);
// 1 while the graph's movie plays, 0 while it does not.
// e.g. if (GetGraphMovieState(intro) == 0) next();
PELTO_API int GetGraphMovieState(int graph);
// The graph's movie's position in milliseconds: the time of the frame the graph shows, or the
// place last sought.
// e.g. int at = GetGraphMoviePosition(intro);
PELTO_API int GetGraphMoviePosition(int graph);

// ---- Sounds (short pieces, decoded whole into memory) ----

// WAV files (PCM of 8 or 16 bits, IMA ADPCM; mono or stereo) and Ogg Vorbis files (mono or
// stereo), at 100 to 200000 samples a second. A file that cannot be played is refused with a
// line in the log. Without a sound device every sound and music call returns -1.

// Loads a sound from a file. The handle, or -1.
// e.g. int jump = LoadSoundFromFile("jump.wav");
PELTO_API int LoadSoundFromFile(const char* fileName);
// Loads a sound from a file's bytes in memory; the bytes are copied and may be freed at once.
// e.g. int coin = LoadSoundFromMemory(bytes, size);
PELTO_API int LoadSoundFromMemory(const void* data, int size);
// Plays the sound from its start, once (loop 0) or over and over (loop 1). A sound plays up to
// four times at once; a fifth play takes over the one that started first.
// e.g. StartSound(jump, 0);
PELTO_API int StartSound(int sound, int loop);
// Stops every play of the sound.
// e.g. StopSound(engine);
PELTO_API int StopSound(int sound);
// 1 while the sound plays, 0 while it does not.
// e.g. if (GetSoundState(jump) == 0) StartSound(jump, 0);
PELTO_API int GetSoundState(int sound);
// The sound's volume, 0 (silent) to 255 (as recorded, the default); its amplitude is scaled by
// volume / 255. It holds for the plays going on and every later one.
// e.g. SetSoundVolume(jump, 128);
PELTO_API int SetSoundVolume(int sound, int volume);
// The sound's balance, -255 (left only) to 255 (right only), 0 by default: the far side's
// amplitude is scaled by (255 - |pan|) / 255.
// e.g. SetSoundPan(jump, -128);
PELTO_API int SetSoundPan(int sound, int pan);
// The rate the sound plays at in samples a second, 100 to 100000, which changes its pitch and
// speed; 0 goes back to the sound's own rate.
// e.g. SetSoundFrequency(jump, 33075);
PELTO_API int SetSoundFrequency(int sound, int frequency);
// Deletes the sound; its handle is refused afterwards.
// e.g. DeleteSound(jump);
PELTO_API int DeleteSound(int sound);
// Deletes every sound.
// e.g. DeleteAllSounds();
PELTO_API int DeleteAllSounds(void);

// ---- Music (long pieces, streamed from their file) ----

// The same formats as sounds, read a little at a time while they play. One music plays at a time:
// starting one stops the one that played. A music from a file keeps the file open until it is
// deleted.

// Loads a music from a file. The handle, or -1.
// e.g. int theme = LoadMusicFromFile("theme.ogg");
PELTO_API int LoadMusicFromFile(const char* fileName);
// Loads a music from a file's bytes in memory; the bytes are copied.
// e.g. int theme = LoadMusicFromMemory(bytes, size);
PELTO_API int LoadMusicFromMemory(const void* data, int size);
// Plays the music, once (loop 0) or over and over (loop 1): after PauseMusic from where it
// paused, else from its position (the start, unless SeekMusic moved it). A music that plays
// already only takes the new loop flag: looped no more, it ends at the end of the pass it plays.
// e.g. StartMusic(theme, 1);
PELTO_API int StartMusic(int music, int loop);
// Ends the music's play: it stops, and the next StartMusic begins at the start.
// e.g. EndMusicPlay(theme);
PELTO_API int EndMusicPlay(int music);
// Stops the music where it is; StartMusic goes on from there.
// e.g. PauseMusic(theme);
PELTO_API int PauseMusic(int music);
// 1 while the music plays, 0 while it does not (paused, stopped, or at its end).
// e.g. if (GetMusicState(theme) == 0) StartMusic(next, 0);
PELTO_API int GetMusicState(int music);
// Where the music plays, in milliseconds from its start.
// e.g. int at = GetMusicPosition(theme);
PELTO_API int GetMusicPosition(int music);
// Moves the music to a time in milliseconds from its start (past its end: to its end); a music
// that plays goes on from there.
// e.g. SeekMusic(theme, 30000);
PELTO_API int SeekMusic(int music, int milliseconds);
// The music's volume, 0 to 255 (the default), as for sounds.
// e.g. SetMusicVolume(theme, 200);
PELTO_API int SetMusicVolume(int music, int volume);
// Deletes the music; its handle is refused afterwards.
// e.g. DeleteMusic(theme);
PELTO_API int DeleteMusic(int music);
// Deletes every music.
// e.g. DeleteAllMusic();
PELTO_API int DeleteAllMusic(void);

// ---- Network ----

// Connections made from now on: plain byte streams (1) or framed (0, the default). On a framed
// connection each NetWorkSend goes out with a 4-byte length before it, which the receiving side
// of this library takes off: what arrives is one byte stream of the payloads, in order, with no
// mark where one send ended and the next began (two sends of "hello" and "world" arrive as the 10
// bytes "helloworld"). A program that sends records marks their ends itself (a line feed, or a
// length of its own) and reads the sizes it expects. A framed connection holds at most 16 MiB
// received and not yet taken (the rest waits in the network), and all connections together 32
// MiB: a message that would pass that cuts off the connection holding the most (logged), which
// then reads -1 from every call.
// e.g. SetNetWorkPlainStream(1);
PELTO_API int SetNetWorkPlainStream(int flag);
// Connections made from now on are closed on their own once their peer closed and
// GetNetWorkAcceptState reported it (1), or wait for CloseConnection (0, the default).
// e.g. SetNetWorkAutoClose(1);
PELTO_API int SetNetWorkAutoClose(int flag);
// Listens on a port (0: one the system picks), on every interface or (localOnly 1) on
// 127.0.0.1 alone, accepting connections as they come.
// e.g. PreparationListenNetWork(9850, 0);
PELTO_API int PreparationListenNetWork(int port, int localOnly);
// The port listened on, or -1 when not listening.
// e.g. int port = GetListenNetWorkPort();
PELTO_API int GetListenNetWorkPort(void);
// Stops listening; the connections accepted stay.
// e.g. StopListening();
PELTO_API int StopListening(void);
// The oldest accepted connection not yet handed out, or -1. A connection whose peer went before
// it was taken is freed by the library (ProcessMessage) and never handed out.
// e.g. int peer = TakeNewConnection();
PELTO_API int TakeNewConnection(void);
// Starts a connection to an IPv4 address (four numbers, most significant first) and port; it is
// connected once GetNetWorkAcceptState says 1. The connection's handle, or -1.
// e.g. unsigned char local[4] = {127, 0, 0, 1}; int link = ConnectNetWork(local, 9850);
PELTO_API int ConnectNetWork(const unsigned char address[4], int port);
// Closes a connection; what NetWorkSend queued still goes out.
// e.g. CloseConnection(link);
PELTO_API int CloseConnection(int connection);
// Sends bytes: on a framed connection they are queued and go out as the network takes them
// (0, or -1); on a plain one the number the network took, or -1. -1 also for a negative length,
// or null data with a length above 0.
// e.g. NetWorkSend(link, "hello", 5);
PELTO_API int NetWorkSend(int connection, const void* data, int length);
// Takes size received bytes: on a framed connection 0, or -1 when fewer are waiting (then it takes
// none); on a plain one the number taken (up to size), or -1. -1 also for a negative size, or a
// null buffer with a size above 0. NetWorkRecvToPeek reads them without taking them.
// e.g. int n = GetNetWorkDataLength(link); if (n > 0 && n <= size) NetWorkRecv(link, buffer, n);
PELTO_API int NetWorkRecv(int connection, void* buffer, int size);
// As NetWorkRecv, but the bytes stay to be taken.
// e.g. int n = NetWorkRecvToPeek(link, buffer, sizeof buffer);
PELTO_API int NetWorkRecvToPeek(int connection, void* buffer, int size);
// On a framed connection the number of bytes received and waiting to be taken, whatever sends they
// came from; on a plain one 1 when some are waiting, else 0. -1 for a connection that is not
// there or broke.
// e.g. if (GetNetWorkDataLength(link) > 0) ...
PELTO_API int GetNetWorkDataLength(int connection);
// 1 connected; 0 still connecting; 2 closed: by the peer, or a connection that could not be made
// (what was received before the close can still be taken). -1 for a handle that names no
// connection, or one that broke.
// e.g. if (GetNetWorkAcceptState(link) == 2) CloseConnection(link);
PELTO_API int GetNetWorkAcceptState(int connection);
// The peer's IPv4 address (four numbers) and port.
// e.g. GetNetWorkPeer(link, address, &port);
PELTO_API int GetNetWorkPeer(int connection, unsigned char address[4], int* port);

// ---- HTTP ----

// Starts an HTTP/1.0 request to "http://host[:port]/path"; the body goes to the file when
// fileName is given, else into memory (GetHttpResponse). The request's number, or -1.
// e.g. int request = HttpGet("http://127.0.0.1:8080/news.txt", NULL);
PELTO_API int HttpGet(const char* url, const char* fileName);
// As HttpGet, with length bytes of data sent as the request's body.
// e.g. int request = HttpPost(url, form, length, NULL);
PELTO_API int HttpPost(const char* url, const void* data, int length, const char* fileName);
// As HttpGet, asking for the head alone: no body is kept.
// e.g. int request = HttpHead(url);
PELTO_API int HttpHead(const char* url);
// Requests made from now on fail (result 2, detail 4) once they have gone milliseconds without
// a byte sent or received, the lookup of their host's name and the connecting included; 0 lets
// them wait for ever. The default is 30000. A setting: it may come before InitSystem. 0, or -1
// for a negative time.
// e.g. SetHttpTimeout(10000);
PELTO_API int SetHttpTimeout(int milliseconds);
// A request's result: -1 running, 0 done, 2 failed, with its detail (on failure 1 = HTTP 404,
// 0 = other, 2 = out of memory, 3 = cut short, 4 = timed out), Content-Length and bytes
// received. -2 for a number that names no request. A response with a status or header line of
// 8 KiB (8192 bytes) or more, a head over 64 KiB, or two Content-Length headers that differ
// fails with detail 0.
// e.g. while (GetHttpRequestResult(request, NULL, NULL, NULL) == -1) ProcessMessage();
PELTO_API int GetHttpRequestResult(int request, int* detail, int* contentLength, int* received);
// Copies up to size bytes of a finished request's body into buffer: the body's whole length,
// or -1 when the request is not done or went to a file.
// e.g. int n = GetHttpResponse(request, text, sizeof text - 1);
PELTO_API int GetHttpResponse(int request, void* buffer, int size);
// Frees a request; one still running is cut short.
// e.g. DeleteHttpRequest(request);
PELTO_API int DeleteHttpRequest(int request);

#ifdef __cplusplus
}  // extern "C"
#endif

#endif  // PELTO_H
