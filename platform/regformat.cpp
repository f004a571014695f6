/*
 * Turns REGEDIT4 text into keys and values in memory, and back into text. Parse takes the text
 * line by line, brings each value's data into one canonical form and files it through SectionFor
 * and SetValueAt; entries it cannot read go to Keep with their position, and Serialize puts them
 * back there. Paths are looked up in FNodes, a tree of case-folded components whose Section is an
 * index into FKeys. FValueIndex runs parallel to FKeys and maps folded names to places in Values,
 * so the vectors and their indexes must grow together.
 */
#include "platform/regformat.h"

#include <utility>

#include "platform/hexdigit.h"

namespace velstora {
namespace {

constexpr std::string_view kHeader = "REGEDIT4";
constexpr char kDigits[] = "0123456789abcdef";

char Fold(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// Case folding as far as ASCII goes; other bytes compare as they are.
std::string Folded(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = Fold(c);
  return out;
}

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

bool IsControl(char c) {
  // Without the cast, bytes from 0x80 up would be negative where char is signed, and UTF-8 text
  // would count as control characters.
  const auto u = static_cast<unsigned char>(c);
  return (u < 0x20 && c != '\t') || u == 0x7f;
}

bool StartsWithFolded(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (Fold(text[i]) != Fold(prefix[i])) return false;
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
    // The position is just past the quote: in "a"=1 the closing quote is at 2, so 3 comes back,
    // the index of the equals sign.
    if (c == '"') return std::make_pair(std::move(out), i + 1);
    if (c == '\\') {
      if (i + 1 >= text.size()) return std::nullopt;
      const char next = text[++i];
      // No other escape is understood. One of them makes the whole entry unreadable, and Parse
      // then keeps its lines as they stood.
      if (next != '\\' && next != '"') return std::nullopt;
      out.push_back(next);
    } else {
      out.push_back(c);
    }
  }
  return std::nullopt;
}

// The reverse of ParseQuoted. The text must hold no control characters, since a line feed would
// split the entry and ParseQuoted would refuse the rest; StringData checks this first.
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
    // The type takes one to eight digits starting at index 4: hex(2): has its parenthesis at 5,
    // and eight digits put it at 12.
    if (close == std::string_view::npos || close == 4 || close > 12) return std::nullopt;
    out = "hex(";
    for (std::size_t i = 4; i < close; ++i) {
      if (HexDigit(data[i]) < 0) return std::nullopt;
      out.push_back(kDigits[HexDigit(data[i])]);
    }
    out += "):";
    at = close + 2;
  } else {
    return std::nullopt;
  }
  std::string_view bytes = TrimBlanks(data.substr(at));
  // An empty list is valid and stays empty. Blanks around bytes and commas are dropped, so "hex:
  // 0A , ff" becomes "hex:0a,ff".
  bool first = true;
  while (!bytes.empty()) {
    if (!first) {
      if (bytes.front() != ',') return std::nullopt;
      bytes = TrimBlanks(bytes.substr(1));
      out.push_back(',');
    }
    // A comma with nothing after it also ends here, because bytes is then empty.
    if (bytes.size() < 2 || HexDigit(bytes[0]) < 0 || HexDigit(bytes[1]) < 0) return std::nullopt;
    out.push_back(kDigits[HexDigit(bytes[0])]);
    out.push_back(kDigits[HexDigit(bytes[1])]);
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
    // Only blanks may follow the closing quote; anything else makes the value unreadable.
    if (!quoted || !TrimBlanks(data.substr(quoted->second)).empty()) return std::nullopt;
    return Quoted(quoted->first);
  }
  if (StartsWithFolded(data, "dword:")) {
    auto value = ParseDword(data);
    if (!value) return std::nullopt;
    // Printing the number anew pads it and lowers its case: dword:2A becomes dword:0000002a.
    return DwordData(*value);
  }
  return CanonicalHex(data);
}

// The whole lines of a text, one at a time; a last line without its end may have been cut short
// and does not count. Carriage returns at a line's end are not part of it.
class LineReader {
 public:
  // Keeps only a view, and the lines handed out are views too, so the text must outlive the reader
  // and its lines.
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

}  // namespace

// Refuses empty components, since FindNode and SectionFor split at every backslash and would take
// an empty piece for a key name.
bool ValidKeyPath(std::string_view path) {
  if (path.empty() || path.front() == '\\' || path.back() == '\\') return false;
  for (std::size_t i = 0; i < path.size(); ++i) {
    if (IsControl(path[i])) return false;
    // Looking one ahead stays in range: the last character is not a backslash, as checked above.
    if (path[i] == '\\' && path[i + 1] == '\\') return false;
  }
  return true;
}

std::optional<std::uint32_t> ParseDword(std::string_view data) {
  data = TrimBlanks(data);
  if (!StartsWithFolded(data, "dword:")) return std::nullopt;
  const std::string_view digits = data.substr(6);
  // Fewer than eight digits are accepted; eight fill the 32 bits exactly, so the shift below never
  // pushes a digit out. For "dword:1f" value goes from 1 to 1 * 16 + 15 = 31.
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
  // Highest digit first, always eight of them: 42 gives dword:0000002a.
  for (int shift = 28; shift >= 0; shift -= 4) out.push_back(kDigits[(value >> shift) & 0xf]);
  return out;
}

// Gives nullopt for data of another type as well as for a damaged string, because both fail to
// parse as one quoted text.
std::optional<std::string> ParseString(std::string_view data) {
  data = TrimBlanks(data);
  auto quoted = ParseQuoted(data);
  if (!quoted || !TrimBlanks(data.substr(quoted->second)).empty()) return std::nullopt;
  return std::move(quoted->first);
}

// Refuses text that ParseQuoted could not read back. A tab passes; a line feed does not.
std::optional<std::string> StringData(std::string_view text) {
  for (char c : text)
    if (IsControl(c)) return std::nullopt;
  return Quoted(text);
}

RegStore RegStore::Parse(std::string_view text) {
  RegStore store;
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  LineReader reader(text);

  std::optional<std::string_view> line;
  while ((line = reader.Next()) && TrimBlanks(*line).empty()) {
  }
  // The header must match exactly, case included; with anything else first, the store stays empty.
  if (!line || TrimBlanks(*line) != kHeader) return store;

  std::optional<std::size_t> current;  // the key whose section is being read, if it is readable
  std::string kept;                    // the lines of one unreadable entry, as they stood
  std::string joined;
  while ((line = reader.Next())) {
    const std::string_view trimmed = TrimBlanks(*line);
    if (trimmed.empty()) continue;
    // Taken from the untrimmed line, so a kept entry goes back with its indentation.
    kept.assign(*line).push_back('\n');

    if (trimmed.front() == '[') {
      current.reset();
      if (trimmed.back() == ']') {
        const std::string_view path = trimmed.substr(1, trimmed.size() - 2);
        // In registry files a path after a minus sign asks for the key's deletion, so it must not
        // create one here; the section is kept unread.
        if (ValidKeyPath(path) && path.front() != '-') {
          // A header that repeats a key, in whatever case, yields the same index, so the values of
          // both sections end up in one key.
          current = store.SectionFor(path);
          continue;
        }
      }
      // With current reset, this header and all lines up to the next readable header go to the
      // file-wide list in order. The values below it therefore cannot slip into the key before it.
      store.Keep(current, kept);  // the lines below it stay with it, unread
      continue;
    }
    if (trimmed.front() == ';') {
      store.Keep(current, kept);
      continue;
    }

    // A value line; data may go on over lines that end in a backslash. The end of the text ends
    // a continuation as an empty line would, and the kept lines say so, so that what follows
    // them in a rewrite is never taken into them.
    std::string_view entry = trimmed;
    // Headers and comment lines were dealt with above, so a backslash at their end continues
    // nothing.
    if (trimmed.back() == '\\') {
      joined.assign(trimmed);
      while (!joined.empty() && joined.back() == '\\') {
        joined.pop_back();
        if (const auto next = reader.Next()) {
          joined += TrimBlanks(*next);
          kept.append(*next).push_back('\n');
        } else {
          kept.push_back('\n');
        }
      }
      entry = joined;
    }

    std::optional<std::string> data;
    std::string name;
    // entry is empty when the line was a lone backslash with nothing after it; front() below needs
    // at least one character.
    if (current && !entry.empty()) {
      std::string_view rest;
      bool named = true;
      // name stays empty for the default value. A name written as "" parses to the same, and
      // Serialize writes both as @.
      if (entry.front() == '@') {
        rest = entry.substr(1);
      } else if (auto quoted = ParseQuoted(entry)) {
        name = std::move(quoted->first);
        rest = entry.substr(quoted->second);
      } else {
        named = false;
      }
      rest = TrimBlanks(rest);
      if (named && !rest.empty() && rest.front() == '=') data = CanonicalData(rest.substr(1));
    }
    if (data) {
      // When a name occurs twice, the later data wins but the value keeps its first place and
      // spelling.
      store.SetValueAt(*current, name, std::move(*data));
    } else {
      store.Keep(current, kept);
    }
  }
  return store;
}

void RegStore::Keep(std::optional<std::size_t> key, std::string_view lines) {
  std::vector<Unread>& list = key ? FKeys[*key].Unreadable : FUnreadable;
  // The position is the number of values, or of keys, read so far. A comment between a key's first
  // and second value gets 1, and Serialize writes it ahead of the value at index 1. Consecutive
  // entries at one position share a block.
  const std::size_t before = key ? FKeys[*key].Values.size() : FKeys.size();
  if (list.empty() || list.back().Before != before) list.push_back(Unread{before, {}});
  list.back().Lines += lines;
}

std::string RegStore::Serialize() const {
  std::string out(kHeader);
  out += "\n\n";
  std::size_t unread = 0;
  // unread only moves forward. That suffices because Keep appends blocks with rising positions, as
  // keys are only ever added.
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
    // Runs one round past the last value, so that lines kept after it are written before the
    // break. Values added since the parse follow those lines.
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
  // Writes blocks that stood after the last key.
  keepUpTo(FKeys.size());
  return out;
}

std::optional<std::size_t> RegStore::FindNode(std::string_view path) const {
  std::size_t node = 0;
  // start passes the end only after the last component: for A\B it is 0, then 2, then 4, which is
  // beyond the size of 3.
  for (std::size_t start = 0; start <= path.size();) {
    std::size_t end = path.find('\\', start);
    if (end == std::string_view::npos) end = path.size();
    const auto child = FNodes[node].Children.find(Folded(path.substr(start, end - start)));
    if (child == FNodes[node].Children.end()) return std::nullopt;
    node = child->second;
    start = end + 1;
  }
  return node;
}

bool RegStore::KeyExists(std::string_view path) const {
  return FindNode(path).has_value();
}

const RegStore::Value* RegStore::FindValue(std::string_view path, std::string_view name) const {
  const auto node = FindNode(path);
  // A node without a section is only a step on the way to deeper keys and has no values.
  if (!node || !FNodes[*node].Section) return nullptr;
  const std::size_t key = *FNodes[*node].Section;
  const auto value = FValueIndex[key].find(Folded(name));
  if (value == FValueIndex[key].end()) return nullptr;
  // Points into the store's own vector, so it holds only until the store is changed or destroyed.
  return &FKeys[key].Values[value->second];
}

std::string RegStore::CreateKey(std::string_view path) {
  return FKeys[SectionFor(path)].Path;
}

// Finds or creates the section and returns its index in FKeys. The path must already have passed
// ValidKeyPath, because nothing is checked here.
std::size_t RegStore::SectionFor(std::string_view path) {
  // Keys above that exist keep their spelling; new ones take the spelling asked for.
  std::size_t node = 0;
  std::string spelled;
  for (std::size_t start = 0; start <= path.size();) {
    std::size_t end = path.find('\\', start);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view part = path.substr(start, end - start);
    // FNodes.size() is the index the new node gets from the push_back below; for a component
    // already there, emplace leaves the old index alone.
    auto [child, inserted] = FNodes[node].Children.emplace(Folded(part), FNodes.size());
    // Copied before push_back, which may reallocate FNodes and with it the maps that child points
    // into.
    const std::size_t next = child->second;
    if (inserted) FNodes.push_back(Node{std::string(part), {}, std::nullopt});
    node = next;
    if (!spelled.empty()) spelled += '\\';
    // With HKEY_CURRENT_USER\Foo in the store, asking for hkey_current_user\foo\Bar creates
    // HKEY_CURRENT_USER\Foo\Bar.
    spelled += FNodes[node].Spelled;
    start = end + 1;
  }
  if (!FNodes[node].Section) {
    FNodes[node].Section = FKeys.size();
    FKeys.push_back(Key{std::move(spelled), {}, {}});
    // Keeps FValueIndex the same length as FKeys; both are indexed by the same number.
    FValueIndex.emplace_back();
  }
  return *FNodes[node].Section;
}

void RegStore::SetValue(std::string_view path, std::string_view name, std::string data) {
  SetValueAt(SectionFor(path), name, std::move(data));
}

void RegStore::SetValueAt(std::size_t key, std::string_view name, std::string data) {
  // The offered index is where push_back will put a new value; if the folded name is known, found
  // holds the existing place instead.
  const auto [found, inserted] = FValueIndex[key].emplace(Folded(name), FKeys[key].Values.size());
  if (inserted) {
    FKeys[key].Values.push_back(Value{std::string(name), std::move(data)});
  } else {
    FKeys[key].Values[found->second].Data = std::move(data);
  }
}

}  // namespace velstora
