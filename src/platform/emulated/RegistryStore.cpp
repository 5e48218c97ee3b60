/*
 * Holds registry keys as trees in memory, one under each root of kRoots, and converts them to and
 * from the text of a registry file. Find and Create go down a tree by path, part by part. Save
 * walks the trees and formats each value; Load parses the lines into a second store and takes over
 * its trees only when the whole text was good. A value's data is kept as raw bytes beside its
 * type, so the text forms (quoted, dword, hex) exist only in the file.
 */
#include "platform/emulated/RegistryStore.h"

#include <cctype>
#include <cstdio>
#include <sstream>

#include "platform/WinConstants.h"
#include "platform/emulated/WindowsPath.h"

namespace setup::emulated {

namespace {

// Empty parts are dropped, so "\a\\b\" gives a and b, and an empty path gives no parts at all.
std::vector<std::string> SplitKeyPath(const std::string& path) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('\\', start);
    if (end == std::string::npos) end = path.size();
    if (end > start) parts.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

std::string QuoteText(const std::string& text) {
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '\\' || c == '"') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

// A REG_SZ that the quoted form can carry: one terminating zero, no other zero, no line break.
bool IsPlainText(const std::string& data) {
  // Empty data has no terminating zero, so it takes the hex form; testing it first also keeps
  // back() off an empty string.
  if (data.empty() || data.back() != '\0') return false;
  for (size_t i = 0; i + 1 < data.size(); ++i) {
    if (data[i] == '\0' || data[i] == '\r' || data[i] == '\n') return false;
  }
  return true;
}

// A break comes only after a comma, never after the last byte. For a line that starts as "a"=hex:
// (8 characters) each byte with its comma adds 3, so the first break follows byte 23, at width 77;
// later lines start at width 2 and hold 25 bytes.
void AppendHex(std::string* line, const std::string& data) {
  // Lines are wrapped as the registry editor wraps them, so that the files stay readable.
  size_t width = line->size();
  char byte[4];
  for (size_t i = 0; i < data.size(); ++i) {
    // Without the cast, a byte from 80 up would be sign-extended where char is signed and print as
    // more than two digits.
    std::snprintf(byte, sizeof byte, "%02x", static_cast<unsigned char>(data[i]));
    *line += byte;
    width += 2;
    if (i + 1 < data.size()) {
      *line += ',';
      ++width;
      if (width > 76) {
        *line += "\\\n  ";
        width = 2;
      }
    }
  }
}

// Text or dword data that its short form cannot carry exactly, such as a text without its final
// zero or a dword of other than 4 bytes, falls through to hex with its type number, so Load gets
// back the same type and bytes.
std::string FormatValue(const RegistryValue& value) {
  std::string line = value.name.empty() ? "@" : QuoteText(value.name);
  line += '=';
  if (value.type == win::kRegSz && IsPlainText(value.data)) {
    line += QuoteText(value.data.substr(0, value.data.size() - 1));
  } else if (value.type == win::kRegDword && value.data.size() == 4) {
    // The data is little-endian: bytes 01 02 00 00 become dword:00000201.
    uint32_t number = 0;
    for (int i = 3; i >= 0; --i)
      number = number << 8 | static_cast<unsigned char>(value.data[static_cast<size_t>(i)]);
    char text[16];
    std::snprintf(text, sizeof text, "dword:%08x", number);
    line += text;
  } else {
    if (value.type == win::kRegBinary) {
      line += "hex:";
    } else {
      char prefix[24];
      std::snprintf(prefix, sizeof prefix, "hex(%x):", value.type);
      line += prefix;
    }
    AppendHex(&line, value.data);
  }
  return line;
}

// Reads a quoted text at *pos (which is at the opening quote); false when unterminated.
bool ReadQuoted(const std::string& line, size_t* pos, std::string* text) {
  text->clear();
  for (size_t i = *pos + 1; i < line.size(); ++i) {
    if (line[i] == '\\' && i + 1 < line.size()) {
      *text += line[++i];
    } else if (line[i] == '"') {
      *pos = i + 1;
      return true;
    } else {
      *text += line[i];
    }
  }
  return false;
}

// Blanks are skipped, and a byte may have one digit or two: "1,a" gives 01 0a. Empty text gives
// empty data, and a comma at the end is accepted, but a comma with no digits before it fails.
bool ReadHexBytes(const std::string& text, std::string* data) {
  data->clear();
  std::string digits;
  for (char c : text) {
    if (c == ' ' || c == '\t') continue;
    if (c == ',') {
      if (digits.empty()) return false;
      data->push_back(static_cast<char>(std::stoul(digits, nullptr, 16)));
      digits.clear();
      continue;
    }
    if (!std::isxdigit(static_cast<unsigned char>(c)) || digits.size() == 2) return false;
    digits += c;
  }
  if (!digits.empty()) data->push_back(static_cast<char>(std::stoul(digits, nullptr, 16)));
  return true;
}

// The text must match one form to its end; even a blank after the closing quote fails.
bool ParseData(const std::string& text, RegistryValue* value) {
  if (!text.empty() && text[0] == '"') {
    size_t pos = 0;
    std::string quoted;
    if (!ReadQuoted(text, &pos, &quoted) || pos != text.size()) return false;
    value->type = win::kRegSz;
    // Puts back the terminating zero that FormatValue left off.
    value->data = quoted + '\0';
    return true;
  }
  if (text.compare(0, 6, "dword:") == 0) {
    const std::string digits = text.substr(6);
    if (digits.empty() || digits.size() > 8) return false;
    // The digits are checked beforehand because stoul by itself would accept a sign or a "0x" and
    // stop quietly at the first wrong character.
    for (char c : digits) {
      if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    }
    const uint32_t number = static_cast<uint32_t>(std::stoul(digits, nullptr, 16));
    value->type = win::kRegDword;
    value->data.clear();
    for (int i = 0; i < 4; ++i) value->data.push_back(static_cast<char>(number >> (8 * i)));
    return true;
  }
  if (text.compare(0, 4, "hex:") == 0) {
    value->type = win::kRegBinary;
    return ReadHexBytes(text.substr(4), &value->data);
  }
  if (text.compare(0, 4, "hex(") == 0) {
    const size_t close = text.find("):");
    // A type is 32 bits: eight digits at most.
    if (close == std::string::npos || close == 4 || close - 4 > 8) return false;
    const std::string digits = text.substr(4, close - 4);
    for (char c : digits) {
      if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    }
    value->type = static_cast<uint32_t>(std::stoul(digits, nullptr, 16));
    return ReadHexBytes(text.substr(close + 2), &value->data);
  }
  return false;
}

const struct {
  uintptr_t handle;
  const char* name;
} kRoots[] = {
    {win::kHkeyClassesRoot, "HKEY_CLASSES_ROOT"},
    {win::kHkeyCurrentUser, "HKEY_CURRENT_USER"},
    {win::kHkeyLocalMachine, "HKEY_LOCAL_MACHINE"},
    {win::kHkeyUsers, "HKEY_USERS"},
};

}  // namespace

RegistryKey* RegistryKey::Child(const std::string& childName) const {
  for (const auto& child : children) {
    if (EqualsNoCase(child->name, childName)) return child.get();
  }
  return nullptr;
}

// Does not look for an existing child of that name; Create asks Child first.
RegistryKey* RegistryKey::AddChild(const std::string& childName) {
  children.push_back(std::make_unique<RegistryKey>());
  children.back()->name = childName;
  children.back()->parent = this;
  return children.back().get();
}

const RegistryValue* RegistryKey::Value(const std::string& valueName) const {
  for (const RegistryValue& value : values) {
    if (EqualsNoCase(value.name, valueName)) return &value;
  }
  return nullptr;
}

// An existing value keeps its place and the spelling of its name; only type and data change.
void RegistryKey::SetValue(const std::string& valueName, uint32_t type, const std::string& data) {
  for (RegistryValue& value : values) {
    if (EqualsNoCase(value.name, valueName)) {
      value.type = type;
      value.data = data;
      return;
    }
  }
  values.push_back(RegistryValue{valueName, type, data});
}

std::string RegistryKey::Path() const {
  return parent == nullptr ? name : parent->Path() + "\\" + name;
}

CRegistryStore::CRegistryStore() {
  for (const auto& root : kRoots) {
    auto key = std::make_unique<RegistryKey>();
    key->name = root.name;
    roots.push_back(RootKey{root.handle, std::move(key)});
  }
}

RegistryKey* CRegistryStore::Root(uintptr_t handle) const {
  for (const RootKey& root : roots) {
    if (root.handle == handle) return root.key.get();
  }
  return nullptr;
}

// An empty path gives from itself.
RegistryKey* CRegistryStore::Find(RegistryKey* from, const std::string& path) {
  RegistryKey* key = from;
  for (const std::string& part : SplitKeyPath(path)) {
    key = key->Child(part);
    if (key == nullptr) return nullptr;
  }
  return key;
}

RegistryKey* CRegistryStore::Create(RegistryKey* from, const std::string& path, bool* created) {
  RegistryKey* key = from;
  bool made = false;
  for (const std::string& part : SplitKeyPath(path)) {
    RegistryKey* child = key->Child(part);
    // The last part decides the result: once a key is new it has no children, so the parts below
    // it are new too. An empty path creates nothing and reports false.
    made = child == nullptr;
    key = made ? key->AddChild(part) : child;
  }
  if (created != nullptr) *created = made;
  return key;
}

void CRegistryStore::Walk(const std::function<void(const RegistryKey&)>& visit) const {
  // A std::function rather than auto, so that the lambda can call itself by name. A key is visited
  // before its children.
  std::function<void(const RegistryKey&)> walk = [&](const RegistryKey& key) {
    visit(key);
    for (const auto& child : key.children) walk(*child);
  };
  for (const RootKey& root : roots) walk(*root.key);
}

std::string CRegistryStore::Save() const {
  std::string text = "REGEDIT4\n";
  Walk([&](const RegistryKey& key) {
    // A root without values needs no line, since the constructor makes the roots; other empty keys
    // are written, or they would be lost.
    if (key.parent == nullptr && key.values.empty()) return;
    text += "\n[" + key.Path() + "]\n";
    for (const RegistryValue& value : key.values) text += FormatValue(value) + "\n";
  });
  return text;
}

// On failure this store stays as it was. On success its former keys are destroyed, so RegistryKey
// pointers taken earlier no longer hold.
bool CRegistryStore::Load(const std::string& text, std::string* error) {
  CRegistryStore loaded;
  std::istringstream in(text);
  std::string line;
  int number = 0;
  RegistryKey* current = nullptr;
  auto fail = [&](const std::string& what) {
    if (error != nullptr) *error = "registry line " + std::to_string(number) + ": " + what;
    return false;
  };
  bool header = false;
  while (std::getline(in, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Continued hex data: a line ending in a backslash goes on in the next line.
    while (!line.empty() && line.back() == '\\' && line.find('=') != std::string::npos) {
      std::string next;
      if (!std::getline(in, next)) break;
      ++number;
      if (!next.empty() && next.back() == '\r') next.pop_back();
      line.pop_back();
      const size_t start = next.find_first_not_of(" \t");
      line += start == std::string::npos ? std::string() : next.substr(start);
    }
    const size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos) continue;
    line = line.substr(start);
    if (line[0] == ';') continue;
    if (!header) {
      if (line != "REGEDIT4" && line != "Windows Registry Editor Version 5.00")
        return fail("not a registry file");
      header = true;
      continue;
    }
    if (line[0] == '[') {
      // The last bracket closes the line, so a key name may itself contain one.
      const size_t close = line.rfind(']');
      if (close == std::string::npos) return fail("bad key line");
      const std::string path = line.substr(1, close - 1);
      if (!path.empty() && path[0] == '-') return fail("key deletion is not supported");
      const size_t slash = path.find('\\');
      const std::string rootName = path.substr(0, slash);
      RegistryKey* root = nullptr;
      for (const auto& known : kRoots) {
        if (EqualsNoCase(rootName, known.name)) root = loaded.Root(known.handle);
      }
      if (root == nullptr) return fail("unknown root key \"" + rootName + "\"");
      // Create starts from a root of loaded, so this store is not touched; a key named twice
      // gathers the values of both places.
      current = slash == std::string::npos ? root : Create(root, path.substr(slash + 1), nullptr);
      continue;
    }
    if (current == nullptr) return fail("value outside a key");
    RegistryValue value;
    size_t pos = 0;
    if (line[0] == '@') {
      pos = 1;
    } else if (line[0] == '"') {
      if (!ReadQuoted(line, &pos, &value.name)) return fail("unterminated value name");
    } else {
      return fail("bad value line");
    }
    if (pos >= line.size() || line[pos] != '=') return fail("no '=' after the value name");
    if (!ParseData(line.substr(pos + 1), &value)) return fail("bad value data");
    current->SetValue(value.name, value.type, value.data);
  }
  // Reached without a header when the text is empty or holds only blank lines and comments.
  if (!header) return fail("not a registry file");
  roots = std::move(loaded.roots);
  return true;
}

}  // namespace setup::emulated
