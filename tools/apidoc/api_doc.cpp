// Reads the header line by line: comment lines gather until a declaration, a group of names or a
// blank line takes them.
#include "api_doc.h"

#include <cctype>
#include <sstream>
#include <vector>

namespace {

// One documented call. An empty name marks an Entry that holds no call; empty text or example is
// what MakeApiDoc reports as a problem.
struct Call {
  std::string name;
  std::string declaration;
  std::string text;
  std::string example;
};

struct Name {
  std::string name, value, meaning;
};

// Either a call, or a group of names with the prose above it, or prose alone.
struct Entry {
  // No tag says which kind an Entry is. MakeApiDoc tests names first, then call.name, and takes
  // what is left as prose alone.
  std::string prose;
  std::vector<Name> names;
  Call call;
};

struct Section {
  std::string title;
  std::vector<Entry> entries;
};

bool StartsWith(const std::string& text, const std::string& start) {
  return text.compare(0, start.size(), start) == 0;
}

std::string Trim(const std::string& text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Runs of spaces become one space.
std::string Squeeze(const std::string& text) {
  std::string out;
  for (char c : text)
    if (!(c == ' ' && !out.empty() && out.back() == ' ')) out += c;
  return Trim(out);
}

// The text joined into one paragraph; lines that start a list ("- ") keep their own line.
void AddLine(std::string* text, const std::string& line) {
  if (text->empty())
    *text = line;
  else if (StartsWith(line, "- "))
    *text += "\n" + line;
  else
    *text += " " + line;
}

// Takes the identifier that ends just before the first '(', stepping back over spaces: "int Foo
// (int a);" gives "Foo". The declaration must contain a '(', which Parse ensures by starting one
// only on a line that has it.
std::string CallName(const std::string& declaration) {
  const auto open = declaration.find('(');
  auto end = open;
  while (end > 0 && declaration[end - 1] == ' ') --end;
  auto start = end;
  while (start > 0 && (std::isalnum(static_cast<unsigned char>(declaration[start - 1])) ||
                       declaration[start - 1] == '_'))
    --start;
  return declaration.substr(start, end - start);
}

// "#define NAME VALUE  // meaning"
Name ParseDefine(const std::string& line) {
  // The value is a single word, read up to the next white space: "#define A 3  // three" gives A,
  // 3 and "three".
  std::istringstream in(line.substr(std::string("#define").size()));
  Name name;
  in >> name.name >> name.value;
  const auto comment = line.find("//");
  if (comment != std::string::npos) name.meaning = Trim(line.substr(comment + 2));
  return name;
}

struct Parsed {
  std::string intro;
  std::vector<Section> sections;
};

Parsed Parse(const std::string& header) {
  Parsed parsed;
  std::istringstream in(header);
  std::string line;
  bool inIntro = true;
  bool inCalls = false;
  std::string comment, example, declaration;
  std::vector<Name> names;
  // Files the gathered names, with the comment as their prose, under the latest section. With no
  // names it leaves the comment alone, so the caller decides what becomes of it.
  const auto flushNames = [&] {
    if (names.empty() || parsed.sections.empty()) return;
    parsed.sections.back().entries.push_back(Entry{comment, names, {}});
    names.clear();
    comment.clear();
  };
  while (std::getline(in, line)) {
    const std::string trimmed = Trim(line);
    if (inIntro) {
      // The first line that is not a comment ends the introduction for good and is itself dropped.
      if (!StartsWith(trimmed, "//")) {
        inIntro = false;
        continue;
      }
      // Cuts "// " off. A bare "//" has nothing to cut and becomes an empty line, which parts
      // paragraphs in the Markdown.
      const std::string text = trimmed.size() > 3 ? trimmed.substr(3) : "";
      parsed.intro += (text.empty() ? "\n" : text + "\n");
      continue;
    }
    // Everything between the introduction and this line is skipped, so include guards and earlier
    // defines never reach the reference.
    if (trimmed == "extern \"C\" {") inCalls = true;
    if (!inCalls) continue;
    // Once a declaration has begun, each following line joins it, whatever it holds, until one
    // ends in ';'.
    if (!declaration.empty() || (!trimmed.empty() && trimmed[0] != '/' && trimmed[0] != '#' &&
                                 trimmed[0] != '}' && trimmed.find('(') != std::string::npos)) {
      declaration += (declaration.empty() ? "" : " ") + trimmed;
      if (declaration.back() != ';') continue;
      // Cuts the attribute and all after it, then puts the ';' back: "void F(const char* f, ...)
      // PELTO_PRINTF_FORMAT(1, 2);" becomes "void F(const char* f, ...);".
      const auto format = declaration.find(" PELTO_PRINTF_FORMAT");
      if (format != std::string::npos) declaration = declaration.substr(0, format) + ";";
      if (StartsWith(declaration, "PELTO_API ")) declaration = declaration.substr(10);
      declaration = Squeeze(declaration);
      Entry entry;
      entry.call = Call{CallName(declaration), declaration, comment, example};
      parsed.sections.back().entries.push_back(entry);
      declaration.clear();
      comment.clear();
      example.clear();
      continue;
    }
    // Headings and examples are comment lines too, so both must be tested before the plain "//"
    // case.
    if (StartsWith(trimmed, "// ----")) {
      // Must come before the new section is added, or the pending names would land under the wrong
      // title.
      flushNames();
      // The search starts after the opening "// ----". For "// ---- Title ----" it finds 13, and
      // the six characters from 7 trim to "Title". Without closing dashes the rest of the line is
      // the title.
      const auto end = trimmed.find(" ----", 7);
      parsed.sections.push_back(Section{Trim(trimmed.substr(7, end - 7)), {}});
    } else if (StartsWith(trimmed, "// e.g. ")) {
      example = trimmed.substr(8);
    } else if (StartsWith(trimmed, "//")) {
      AddLine(&comment, trimmed.size() > 3 ? trimmed.substr(3) : "");
    } else if (StartsWith(trimmed, "#define ")) {
      names.push_back(ParseDefine(trimmed));
    } else if (trimmed.empty()) {
      // A comment ended by a blank line with no names gathered stands as prose of its own. Before
      // the first section there is nowhere to put it and it is dropped.
      if (names.empty() && !comment.empty() && !parsed.sections.empty())
        parsed.sections.back().entries.push_back(Entry{comment, {}, {}});
      flushNames();
      comment.clear();
    }
  }
  return parsed;
}

// Matches the lower-case anchors that Markdown renderers commonly give headings, so that the
// contents can link to each "### name".
std::string Anchor(const std::string& name) {
  std::string out;
  for (char c : name) out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

std::string MakeApiDoc(const std::string& header, std::string* problems) {
  const Parsed parsed = Parse(header);
  // Problems do not stop the reference from being made; the caller decides whether to use it.
  problems->clear();
  for (const Section& section : parsed.sections)
    for (const Entry& entry : section.entries) {
      const Call& call = entry.call;
      if (call.name.empty()) continue;
      if (call.text.empty()) *problems += call.name + " has no comment\n";
      if (call.example.empty()) *problems += call.name + " has no example\n";
    }
  std::ostringstream out;
  out << "<!-- Made from include/pelto.h by tools/apidoc; a test fails when the two differ. -->\n";
  out << "# Pelto reference\n\n" << parsed.intro << "\n";
  out << "## Contents\n\n";
  for (const Section& section : parsed.sections) {
    out << "- " << section.title;
    // The colon appears only before a first call, so a section without calls lists just its title.
    std::string separator = ": ";
    for (const Entry& entry : section.entries) {
      if (entry.call.name.empty()) continue;
      out << separator << "[" << entry.call.name << "](#" << Anchor(entry.call.name) << ")";
      separator = ", ";
    }
    out << "\n";
  }
  for (const Section& section : parsed.sections) {
    out << "\n## " << section.title << "\n";
    for (const Entry& entry : section.entries) {
      // Must precede the test for an empty call name, which a group of names would also pass,
      // losing its table.
      if (!entry.names.empty()) {
        out << "\n" << entry.prose << "\n\n| name | value | meaning |\n|---|---|---|\n";
        for (const Name& name : entry.names)
          out << "| `" << name.name << "` | `" << name.value << "` | " << name.meaning << " |\n";
        continue;
      }
      const Call& call = entry.call;
      if (call.name.empty()) {
        out << "\n" << entry.prose << "\n";
        continue;
      }
      out << "\n### " << call.name << "\n\n```c\n" << call.declaration << "\n```\n\n";
      if (!call.text.empty()) out << call.text << "\n\n";
      out << "Example:\n\n```c\n" << call.example << "\n```\n";
    }
  }
  return out.str();
}
