// The reference of the public calls, made from the public header: its opening comment, its
// sections ("// ---- Title ----"), the names it defines and each call with the comment above it
// and its "// e.g." example. Platform-free.
#pragma once
#include <string>

// The Markdown reference of the header's text. Each call without a comment or an example is
// named in *problems, one line each.
std::string MakeApiDoc(const std::string& header, std::string* problems);
