// A recording stand-in for the library's public calls, so the viewer runs on the host.
//
// Calls with an effect are logged as text, e.g. PutGraph(119,89,7,0). Queries (mouse, keys) answer
// from the script and are not logged, except CheckKeyDown's key. A pass of the viewer's loop ends
// with ProcessMessage; the script is indexed by the number of passes run so far.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace fake {

struct Mouse {
  int x = 0;
  int y = 0;
  int buttons = 0;
};

struct Script {
  int initResult = 0;
  // One entry per pass; the last one holds for every later pass.
  std::vector<Mouse> mouse{Mouse{}};
  // CheckKeyDown(1) reads the Escape key as held once this many passes have run.
  int escapeFromPass = 1;
  // ProcessMessage results, one per call; 0 past the end.
  std::vector<int> processResults;
  // Picture files that load, with their handles; LoadGraphFromFile gives -1 for any other.
  std::map<std::string, int> graphFiles;
};

struct Record {
  std::vector<std::string> calls;
  std::vector<int> keysChecked;
  int passes = 0;
  // The first image of each CreateGraphFromBuffer call, as it was handed over.
  std::vector<std::vector<unsigned char>> bufferImages;
};

extern Script script;
extern Record record;

// Fresh script and record.
void Reset();
// Adds an entry to the call log, for stand-ins the test brings itself.
void Log(const std::string& call);
// How a MakeColor value appears in the log. Other colour values appear as plain numbers, so a
// colour that did not come from MakeColor stands out.
std::string Color(int r, int g, int b);

}  // namespace fake
