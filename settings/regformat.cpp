#include "settings/regformat.h"

#include <utility>

#include "base/hexdigit.h"

namespace velstora {
namespace {

constexpr std::string_view Header = "REGEDIT4";
constexpr char Digits[] = "0123456789abcdef";

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

bool IsControl(char c) {
  const auto u = static_cast<unsigned char>(c);
  return (u < 0x20 && c != '\t') || u == 0x7f;
}

bool StartsWithFolded(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (FoldAscii(text[i]) != FoldAscii(prefix[i])) return false;
  return true;
}

// A quoted string with \\ and \" escapes starting at text[0]; returns the unescaped text and
// the position after the closing quote.
std::optional<std::pair<std::string, std::size_t>> ParseQuoted(std::string_view text) {
  if (text.empty() || text.front() != '"') return std::nullopt;
  std::string out;
  for (std::size_t i = 1; i < text.size(); ++i) {
    const char c = text[i];
    if (IsControl(c)) return std::nullopt;
    if (c == '"') return std::make_pair(std::move(out), i + 1);
    if (c == '\\') {
      if (i + 1 >= text.size()) return std::nullopt;
      const char next = text[++i];
      if (next != '\\' && next != '"') return std::nullopt;
      out.push_back(next);
    } else {
      out.push_back(c);
    }
  }
  return std::nullopt;
}

std::string Quoted(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out.push_back('"');
  for (char c : text) {
    if (c == '\\' || c == '"') out.push_back('\\');
    out.push_back(c);
  }
  out.push_back('"');
  return out;
}

// hex:01,02 or hex(7):41,00 with the byte list already joined across continuation lines.
std::optional<std::string> CanonicalHex(std::string_view data) {
  std::string out;
  std::size_t at;
  if (StartsWithFolded(data, "hex:")) {
    out = "hex:";
    at = 4;
  } else if (StartsWithFolded(data, "hex(")) {
    const std::size_t close = data.find("):");
    if (close == std::string_view::npos || close == 4 || close > 12) return std::nullopt;
    out = "hex(";
    for (std::size_t i = 4; i < close; ++i) {
      if (HexDigit(data[i]) < 0) return std::nullopt;
      out.push_back(Digits[HexDigit(data[i])]);
    }
    out += "):";
    at = close + 2;
  } else {
    return std::nullopt;
  }
  std::string_view bytes = TrimBlanks(data.substr(at));
  bool first = true;
  while (!bytes.empty()) {
    if (!first) {
      if (bytes.front() != ',') return std::nullopt;
      bytes = TrimBlanks(bytes.substr(1));
      out.push_back(',');
    }
    if (bytes.size() < 2 || HexDigit(bytes[0]) < 0 || HexDigit(bytes[1]) < 0) return std::nullopt;
    out.push_back(Digits[HexDigit(bytes[0])]);
    out.push_back(Digits[HexDigit(bytes[1])]);
    bytes = TrimBlanks(bytes.substr(2));
    first = false;
  }
  return out;
}

// The data of a value line in the form Serialize writes it, or nullopt when it is not readable.
std::optional<std::string> CanonicalData(std::string_view data) {
  data = TrimBlanks(data);
  if (!data.empty() && data.front() == '"') {
    auto quoted = ParseQuoted(data);
    if (!quoted || !TrimBlanks(data.substr(quoted->second)).empty()) return std::nullopt;
    return Quoted(quoted->first);
  }
  if (StartsWithFolded(data, "dword:")) {
    auto value = ParseDword(data);
    if (!value) return std::nullopt;
    return DwordData(*value);
  }
  return CanonicalHex(data);
}

// The whole lines of a text, one at a time; a last line without its end may have been cut short
// and does not count. Carriage returns at a line's end are not part of it.
class LineReader {
 public:
  explicit LineReader(std::string_view text) : FText(text) {}
  std::optional<std::string_view> Next() {
    const std::size_t end = FText.find('\n', FAt);
    if (end == std::string_view::npos) return std::nullopt;
    std::string_view line = FText.substr(FAt, end - FAt);
    FAt = end + 1;
    while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
  }

 private:
  std::string_view FText;
  std::size_t FAt = 0;
};

// The entries of a store text after its header, as every reader of the store takes them: a
// section line, a comment, or a value line joined over its continuation lines.
class EntryReader {
 public:
  enum Kind { SectionLine, CommentLine, ValueLine };

  // Not Valid() when the text does not start with the header, after a byte-order mark and
  // empty lines.
  explicit EntryReader(std::string_view text) : FLines(Unmarked(text)) {
    std::optional<std::string_view> line;
    while ((line = FLines.Next()) && TrimBlanks(*line).empty()) {
    }
    FValid = line && TrimBlanks(*line) == Header;
  }
  bool Valid() const { return FValid; }

  // The next entry, empty lines skipped; Text() is its line trimmed, or a value joined.
  std::optional<Kind> Next() {
    if (!FValid) return std::nullopt;
    std::optional<std::string_view> line;
    while ((line = FLines.Next()) && TrimBlanks(*line).empty()) {
    }
    if (!line) return std::nullopt;
    FLine = *line;
    FText = TrimBlanks(*line);
    FJoinedLines = false;
    if (FText.front() == '[') return SectionLine;
    if (FText.front() == ';') return CommentLine;

    // Data may go on over lines that end in a backslash. The end of the text ends a continuation
    // as an empty line would, and the lines say so, so that what follows them in a rewrite is
    // never taken into them.
    if (FText.back() == '\\') {
      FJoinedLines = true;
      FKept.assign(FLine).push_back('\n');
      FJoined.assign(FText);
      while (!FJoined.empty() && FJoined.back() == '\\') {
        FJoined.pop_back();
        if (const auto next = FLines.Next()) {
          FJoined += TrimBlanks(*next);
          FKept.append(*next).push_back('\n');
        } else {
          FKept.push_back('\n');
        }
      }
      FText = FJoined;
    }
    return ValueLine;
  }

  std::string_view Text() const { return FText; }
  // The entry's lines as they stood, each ending in "\n".
  void AppendLines(std::string& out) const {
    if (FJoinedLines) {
      out += FKept;
    } else {
      out.append(FLine).push_back('\n');
    }
  }

 private:
  static std::string_view Unmarked(std::string_view text) {
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    return text;
  }

  LineReader FLines;
  bool FValid = false;
  std::string_view FLine;
  std::string_view FText;
  bool FJoinedLines = false;
  std::string FJoined;
  std::string FKept;
};

// The path of a section line we can open; not a deletion ("[-...]") nor a damaged line.
std::optional<std::string_view> SectionPath(std::string_view line) {
  if (line.size() < 2 || line.front() != '[' || line.back() != ']') return std::nullopt;
  const std::string_view path = line.substr(1, line.size() - 2);
  if (!ValidKeyPath(path) || path.front() == '-') return std::nullopt;
  return path;
}

struct ValueLine {
  std::string Name;
  std::string Data;
};

// A value line we can read, with its data in the form Serialize writes it.
std::optional<ValueLine> ReadValueLine(std::string_view entry) {
  if (entry.empty()) return std::nullopt;
  ValueLine value;
  std::string_view rest;
  if (entry.front() == '@') {
    rest = entry.substr(1);
  } else if (auto quoted = ParseQuoted(entry)) {
    value.Name = std::move(quoted->first);
    rest = entry.substr(quoted->second);
  } else {
    return std::nullopt;
  }
  rest = TrimBlanks(rest);
  if (rest.empty() || rest.front() != '=') return std::nullopt;
  auto data = CanonicalData(rest.substr(1));
  if (!data) return std::nullopt;
  value.Data = std::move(*data);
  return value;
}

}  // namespace

bool ValidKeyPath(std::string_view path) {
  if (path.empty() || path.front() == '\\' || path.back() == '\\') return false;
  for (std::size_t i = 0; i < path.size(); ++i) {
    if (IsControl(path[i])) return false;
    if (path[i] == '\\' && path[i + 1] == '\\') return false;
  }
  return true;
}

std::optional<std::uint32_t> ParseDword(std::string_view data) {
  data = TrimBlanks(data);
  if (!StartsWithFolded(data, "dword:")) return std::nullopt;
  const std::string_view digits = data.substr(6);
  if (digits.empty() || digits.size() > 8) return std::nullopt;
  std::uint32_t value = 0;
  for (char c : digits) {
    const int digit = HexDigit(c);
    if (digit < 0) return std::nullopt;
    value = (value << 4) | static_cast<std::uint32_t>(digit);
  }
  return value;
}

std::string DwordData(std::uint32_t value) {
  std::string out = "dword:";
  for (int shift = 28; shift >= 0; shift -= 4) out.push_back(Digits[(value >> shift) & 0xf]);
  return out;
}

std::optional<std::string> ParseString(std::string_view data) {
  data = TrimBlanks(data);
  auto quoted = ParseQuoted(data);
  if (!quoted || !TrimBlanks(data.substr(quoted->second)).empty()) return std::nullopt;
  return std::move(quoted->first);
}

std::optional<std::string> StringData(std::string_view text) {
  for (char c : text)
    if (IsControl(c)) return std::nullopt;
  return Quoted(text);
}

RegStore RegStore::Parse(std::string_view text) {
  RegStore store;
  EntryReader reader(text);
  std::optional<std::size_t> current;  // the key whose section is being read, if it is readable
  std::string kept;
  while (const auto kind = reader.Next()) {
    if (*kind == EntryReader::SectionLine) {
      current.reset();
      if (const auto path = SectionPath(reader.Text())) {
        current = store.SectionFor(*path);
        continue;
      }
      // A section we cannot open: the lines below it stay with it, unread.
    } else if (*kind == EntryReader::ValueLine && current) {
      if (auto value = ReadValueLine(reader.Text())) {
        store.SetValueAt(*current, value->Name, std::move(value->Data));
        continue;
      }
    }
    kept.clear();
    reader.AppendLines(kept);
    store.Keep(current, kept);
  }
  return store;
}

RegStore RegStore::ParseKey(std::string_view text, std::string_view path) {
  RegStore store;
  EntryReader reader(text);
  std::optional<std::size_t> current;
  bool below = false;
  while (const auto kind = reader.Next()) {
    if (*kind == EntryReader::SectionLine) {
      current.reset();
      // The cheap test first: most sections of a large store are neither the key nor below it.
      const std::string_view line = reader.Text();
      if (line.size() < path.size() + 2 || !FoldedEqual(line.substr(1, path.size()), path))
        continue;
      const auto section = SectionPath(line);
      if (!section) continue;
      if (section->size() == path.size()) {
        current = store.SectionFor(*section);
      } else if (!below && (*section)[path.size()] == '\\') {
        store.SectionFor(*section);  // a key below makes the key exist
        below = true;
      }
    } else if (*kind == EntryReader::ValueLine && current) {
      if (auto value = ReadValueLine(reader.Text()))
        store.SetValueAt(*current, value->Name, std::move(value->Data));
    }
  }
  return store;
}

void RegStore::Keep(std::optional<std::size_t> key, std::string_view lines) {
  std::vector<Unread>& list = key ? FKeys[*key].Unreadable : FUnreadable;
  const std::size_t before = key ? FKeys[*key].Values.size() : FKeys.size();
  if (list.empty() || list.back().Before != before) list.push_back(Unread{before, {}});
  list.back().Lines += lines;
}

std::string RegStore::Serialize() const {
  std::string out(Header);
  out += "\n\n";
  std::size_t unread = 0;
  const auto keepUpTo = [&](std::size_t before) {
    for (; unread < FUnreadable.size() && FUnreadable[unread].Before <= before; ++unread) {
      out += FUnreadable[unread].Lines;
      out += '\n';
    }
  };
  for (std::size_t k = 0; k < FKeys.size(); ++k) {
    keepUpTo(k);
    const Key& key = FKeys[k];
    out += '[';
    out += key.Path;
    out += "]\n";
    std::size_t lines = 0;
    for (std::size_t v = 0;; ++v) {
      for (; lines < key.Unreadable.size() && key.Unreadable[lines].Before <= v; ++lines)
        out += key.Unreadable[lines].Lines;
      if (v == key.Values.size()) break;
      const Value& value = key.Values[v];
      out += value.Name.empty() ? std::string("@") : Quoted(value.Name);
      out += '=';
      out += value.Data;
      out += '\n';
    }
    out += '\n';
  }
  keepUpTo(FKeys.size());
  return out;
}

namespace {

std::string_view Component(std::string_view path, std::size_t start, std::size_t& end) {
  end = path.find('\\', start);
  if (end == std::string_view::npos) end = path.size();
  return path.substr(start, end - start);
}

}  // namespace

std::optional<std::size_t> RegStore::FindNode(std::string_view path) const {
  const auto nameOf = [this](std::uint32_t, std::uint32_t node) -> std::string_view {
    return FNodes[node].Spelled;
  };
  std::uint32_t node = 0;
  for (std::size_t start = 0, end = 0; start <= path.size(); start = end + 1) {
    const std::uint32_t* child = FChildren.Find(node, Component(path, start, end), nameOf);
    if (child == nullptr) return std::nullopt;
    node = *child;
  }
  return node;
}

bool RegStore::KeyExists(std::string_view path) const {
  return FindNode(path).has_value();
}

const RegStore::Value* RegStore::FindValue(std::string_view path, std::string_view name) const {
  const auto node = FindNode(path);
  if (!node || !FNodes[*node].Section) return nullptr;
  const std::size_t key = *FNodes[*node].Section;
  const std::uint32_t* value =
      FValues.Find(static_cast<std::uint32_t>(key), name,
                   [this](std::uint32_t owner, std::uint32_t index) -> std::string_view {
                     return FKeys[owner].Values[index].Name;
                   });
  return value == nullptr ? nullptr : &FKeys[key].Values[*value];
}

std::string RegStore::CreateKey(std::string_view path) {
  return FKeys[SectionFor(path)].Path;
}

std::size_t RegStore::SectionFor(std::string_view path) {
  // Keys above that exist keep their spelling; new ones take the spelling asked for.
  const auto nameOf = [this](std::uint32_t, std::uint32_t node) -> std::string_view {
    return FNodes[node].Spelled;
  };
  std::uint32_t node = 0;
  std::string spelled;
  spelled.reserve(path.size());
  for (std::size_t start = 0, end = 0; start <= path.size(); start = end + 1) {
    const std::string_view part = Component(path, start, end);
    const auto next = static_cast<std::uint32_t>(FNodes.size());
    const auto [child, inserted] = FChildren.Insert(node, part, next, nameOf);
    if (inserted) FNodes.push_back(Node{std::string(part), std::nullopt});
    node = child;
    if (!spelled.empty()) spelled += '\\';
    spelled += FNodes[node].Spelled;
  }
  if (!FNodes[node].Section) {
    FNodes[node].Section = FKeys.size();
    FKeys.push_back(Key{std::move(spelled), {}, {}});
  }
  return *FNodes[node].Section;
}

void RegStore::SetValue(std::string_view path, std::string_view name, std::string data) {
  SetValueAt(SectionFor(path), name, std::move(data));
}

void RegStore::SetValueAt(std::size_t key, std::string_view name, std::string data) {
  std::vector<Value>& values = FKeys[key].Values;
  const auto [at, inserted] = FValues.Insert(
      static_cast<std::uint32_t>(key), name, static_cast<std::uint32_t>(values.size()),
      [this](std::uint32_t owner, std::uint32_t index) -> std::string_view {
        return FKeys[owner].Values[index].Name;
      });
  if (inserted) {
    values.push_back(Value{std::string(name), std::move(data)});
  } else {
    values[at].Data = std::move(data);
  }
}

}  // namespace velstora
