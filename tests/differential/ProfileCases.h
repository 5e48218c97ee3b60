// The profile-file cases that the emulated platform and the real functions must agree on: each
// is the bytes of a file (or no file) and a sequence of reads and writes on it. Compiled into a
// native probe and a Windows probe; both print the results in the form of ProfileProbeFormat.h.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace setup::differential {

// Builds one constant table of inputs and stores no expected results: the test is that two
// programs print the same text for it. An operation is a tagged record whose text and number
// change meaning with its kind, and Read, ReadInt and Write fill in those records so that a table
// row stays short. A probe walks the cases in order, starts each from its own file content and
// applies the operations one after another, so a write is seen by the later operations of that
// case and by no other case.
struct ProfileOp {
  // The kind decides which fields count: Read uses text and number, ReadInt only number, Write
  // only text. FormatOp and both probes switch over the kinds with no default branch, so a new
  // kind needs a branch in all three; without one it would print just the arrow and no result.
  enum class Kind { Read, ReadInt, Write };
  Kind kind;
  // Kept exactly as given, blanks and letter case included, since several cases ask how names are
  // trimmed and matched. An empty name is a real request here, not a missing one: the Windows
  // probe passes a pointer to an empty string, never the null pointer with which the profile
  // functions list or delete names.
  std::string section;
  std::string key;
  std::string text;    // the default of a read, the value of a write
  // Both probes cast this to size_t for a read, so a capacity must not be negative. For a number
  // read they narrow it to a signed 32-bit value, so a default must fit in that range.
  int64_t number = 0;  // the capacity of a read, the default of a number read
};

// The table fills this by position, so the order of the fields is part of every row.
struct ProfileCase {
  // Must differ from every other name in the table: the native probe stops with an error on a
  // repeated one. It also heads the output of the case, so it should tell a reader of a difference
  // what was tried.
  const char* name;
  // An empty string is not the same as nullopt: for "" the Windows probe creates a file of zero
  // bytes, for nullopt it creates none, and the first write has to make it.
  std::optional<std::string> file;  // nullopt: no file
  // Order matters, because all operations share one file. A case may consist of a single Write and
  // still check something, as the probes print the whole file after each write.
  std::vector<ProfileOp> ops;
};

// The capacity counts the terminating NUL. For the ten characters of "abcdefghij", 11 is just
// enough, 10 leaves room for nine and 2 for one. The default of 64 leaves the short values of most
// cases whole; cases about cutting pass their own capacity.
inline ProfileOp Read(std::string section, std::string key, std::string defaultValue,
                      int64_t capacity = 64) {
  // Values follow the field order of ProfileOp. Section, key and text are all strings, so a
  // swapped pair would still compile and quietly test something else.
  return {ProfileOp::Kind::Read, std::move(section), std::move(key), std::move(defaultValue),
          capacity};
}
// No file in the table spells -7 as a value, so a returned default stands out from a parsed
// number. The result is printed unsigned: a returned -7 appears as 4294967289, although the
// operation before the arrow shows -7.
inline ProfileOp ReadInt(std::string section, std::string key, int64_t defaultValue = -7) {
  return {ProfileOp::Kind::ReadInt, std::move(section), std::move(key), "", defaultValue};
}
// An empty value asks for a key with nothing after its equals sign. It does not remove the key,
// which the Windows function does only for a null value, and this record cannot express that.
inline ProfileOp Write(std::string section, std::string key, std::string value) {
  return {ProfileOp::Kind::Write, std::move(section), std::move(key), std::move(value), 0};
}

// The table is built on the first call and lives until the program ends, so callers may keep the
// reference and loop over it more than once, as the native probe does.
inline const std::vector<ProfileCase>& ProfileCases() {
  using namespace std::string_literals;
  // Take care with the literals when adding rows. Content with NUL bytes needs the s suffix, as in
  // "k=a\0b"s; without it the string would end at the first NUL. A hex escape swallows all hex
  // digits that follow, so "\x01" and "5" are separate literals: joined, they would be read as one
  // escape, \x015. Some values are shaped to expose a limit: 5000 times x ends in y to show
  // whether the tail survives, and 28 zeros before 12 give 0 or 1 if only 28 or 29 characters are
  // converted.
  static const std::vector<ProfileCase> cases = {
      {"plain", "[S]\r\nk=v\r\n", {Read("S", "k", "d"), ReadInt("S", "k")}},
      {"missing file",
       std::nullopt,
       {Read("S", "k", "def"), Read("S", "k", "def  "), Read("S", "k", "'def'"),
        Read("S", "k", "  "), ReadInt("S", "k", 5), ReadInt("S", "k", -1)}},
      {"empty file", "", {Read("S", "k", "def"), ReadInt("S", "k", 3)}},
      {"missing section and key",
       "[S]\r\nk=v\r\n",
       {Read("T", "k", "def"), Read("S", "x", "def"), Read("S", "x", "\"q\""),
        Read("S", "x", "def \t "), ReadInt("T", "k", 9)}},
      {"duplicate sections",
       "[S]\r\na=1\r\n[T]\r\nc=5\r\n[S]\r\na=2\r\nb=3\r\n",
       {Read("S", "a", "d"), Read("S", "b", "d"), Read("T", "c", "d"), ReadInt("S", "b", 8)}},
      {"duplicate keys", "[S]\r\nk=first\r\nK=second\r\nk=third\r\n", {Read("S", "k", "d")}},
      {"key without equals before a value",
       "[S]\r\nk\r\nk=v\r\n",
       {Read("S", "k", "d"), ReadInt("S", "k", 4)}},
      {"names in other case",
       "[SeCtIoN]\r\nKeY=v\r\n",
       {Read("section", "key", "d"), Read("SECTION", "KEY", "d"), Read("Section", "kEy", "d")}},
      {"double quotes",
       "[S]\r\na=\"v\"\r\nb=\"\"\r\nc=\"\r\nd=\"abc\r\ne=abc\"\r\nf=a\"b\"c\r\ng=\" v \"\r\n"
       "h= \"v\" \r\ni=\"a\"b\"\r\n",
       {Read("S", "a", "d"), Read("S", "b", "d"), Read("S", "c", "d"), Read("S", "d", "d"),
        Read("S", "e", "d"), Read("S", "f", "d"), Read("S", "g", "d"), Read("S", "h", "d"),
        Read("S", "i", "d")}},
      {"single and mixed quotes",
       "[S]\r\na='v'\r\nb=''\r\nc='\r\nd=\"v'\r\ne='v\"\r\nf=''v''\r\n",
       {Read("S", "a", "d"), Read("S", "b", "d"), Read("S", "c", "d"), Read("S", "d", "d"),
        Read("S", "e", "d"), Read("S", "f", "d")}},
      {"quoted value cut at capacity",
       "[S]\r\nk=\"abcd\"\r\n",
       {Read("S", "k", "", 2), Read("S", "k", "", 3), Read("S", "k", "", 4), Read("S", "k", "", 5),
        Read("S", "k", "", 6), Read("S", "k", "", 7)}},
      {"quoted default",
       "[S]\r\n",
       {Read("S", "k", "\"abc\""), Read("S", "k", "'abc'"), Read("S", "k", "\"abc\"", 4),
        Read("S", "k", "\"abc\"", 5), Read("S", "k", "\"abc'")}},
      {"blanks and tabs around names and values",
       "  [S]  \r\n \t k \t = \t v w \t \r\n",
       {Read("S", "k", "d"), Read(" S ", "\tk ", "d"), Read("S", "k w", "d")}},
      {"blanks inside brackets",
       "[ S ]\r\nk=1\r\n[T ]\r\nk=2\r\n",
       {Read("S", "k", "d"), Read(" S ", "k", "d"), Read("T", "k", "d")}},
      {"LF line ends", "[S]\nk=v\nj=w\n", {Read("S", "k", "d"), Read("S", "j", "d")}},
      {"CR line ends", "[S]\rk=v\rj=w\r", {Read("S", "k", "d"), Read("S", "j", "d")}},
      {"CR line ends before a late LF",
       "[S]\rk=v\rj=w\n[T]\nm=x\n",
       {Read("S", "k", "d"), Read("S", "j", "d"), Read("T", "m", "d")}},
      {"no final line end", "[S]\r\nk=v", {Read("S", "k", "d")}},
      {"blank lines",
       "\r\n\r\n[S]\r\n\r\n\r\nk=v\r\n   \r\n\t\r\nj=w\r\n\r\n",
       {Read("S", "k", "d"), Read("S", "j", "d")}},
      {"lines without equals",
       "[S]\r\nlonely\r\nk=v\r\n",
       {Read("S", "lonely", "d"), ReadInt("S", "lonely", 6), Read("S", "k", "d")}},
      {"empty values",
       "[S]\r\nk=\r\nj=   \r\n",
       {Read("S", "k", "d"), Read("S", "j", "d"), ReadInt("S", "k", 6), ReadInt("S", "j", 6)}},
      {"equals in value and empty name",
       "[S]\r\nk==v\r\n=w\r\n a = b = c \r\n",
       {Read("S", "k", "d"), Read("S", "", "d"), Read("S", "a", "d")}},
      {"comment lines",
       "; head\r\n[S]\r\n;k=hidden\r\nk=v\r\n# hash=h\r\n;j=x\r\n",
       {Read("S", "k", "d"), Read("S", ";k", "d"), Read("S", "j", "d"), Read("S", ";j", "d"),
        Read("S", "# hash", "d")}},
      {"keys before any section",
       "k=v\r\n[S]\r\nj=w\r\n",
       {Read("", "k", "d"), Read("S", "k", "d"), Read("S", "j", "d")}},
      {"section header faults",
       "[S\r\nk=1\r\n[T] trailing\r\nk=2\r\n[U]k=3\r\nj=4\r\n[]\r\nk=5\r\n",
       {Read("S", "k", "d"), Read("[S", "k", "d"), Read("T", "k", "d"), Read("U", "k", "d"),
        Read("U", "j", "d"), Read("", "k", "d")}},
      {"very long line",
       "[S]\r\nk=" + std::string(5000, 'x') + "y\r\nj=after\r\n",
       {Read("S", "k", "d", 8000), Read("S", "k", "d", 100), Read("S", "j", "d")}},
      {"value longer than capacity",
       "[S]\r\nk=abcdefghij\r\n",
       {Read("S", "k", "d", 11), Read("S", "k", "d", 10), Read("S", "k", "d", 5),
        Read("S", "k", "d", 2)}},
      {"capacity 0 and 1",
       "[S]\r\nk=abc\r\n",
       {Read("S", "k", "d", 0), Read("S", "k", "d", 1), Read("S", "x", "def", 0),
        Read("S", "x", "def", 1), Read("S", "x", "def", 2)}},
      {"default cut at capacity", std::nullopt, {Read("S", "k", "defaults", 4)}},
      {"numbers with signs",
       "[S]\r\na=123\r\nb=-5\r\nc=+7\r\nd=- 3\r\ne=--3\r\nf=007\r\n",
       {ReadInt("S", "a"), ReadInt("S", "b"), ReadInt("S", "c"), ReadInt("S", "d"),
        ReadInt("S", "e"), ReadInt("S", "f")}},
      {"numbers with prefixes",
       "[S]\r\na=0x1F\r\nb=0X1f\r\nc=0x\r\nd=0b101\r\ne=0o17\r\nf=-0x10\r\ng=0xg\r\n",
       {ReadInt("S", "a"), ReadInt("S", "b"), ReadInt("S", "c"), ReadInt("S", "d"),
        ReadInt("S", "e"), ReadInt("S", "f"), ReadInt("S", "g")}},
      {"numbers with blanks and trailing text",
       "[S]\r\na=  42\r\nb=42abc\r\nc=abc\r\nd=4 2\r\ne=\"12\"\r\nf=\t9\r\ng=1.5\r\n",
       {ReadInt("S", "a"), ReadInt("S", "b"), ReadInt("S", "c"), ReadInt("S", "d"),
        ReadInt("S", "e"), ReadInt("S", "f"), ReadInt("S", "g")}},
      {"numbers at the limits",
       "[S]\r\na=2147483647\r\nb=2147483648\r\nc=4294967295\r\nd=4294967296\r\n"
       "e=99999999999\r\nf=-2147483648\r\ng=1234567890123456789012345678901234\r\n",
       {ReadInt("S", "a"), ReadInt("S", "b"), ReadInt("S", "c"), ReadInt("S", "d"),
        ReadInt("S", "e"), ReadInt("S", "f"), ReadInt("S", "g")}},
      {"number of a long value",
       "[S]\r\nk=" + std::string(40, '1') + "\r\nj=" + std::string(28, '0') + "12\r\n",
       {ReadInt("S", "k"), ReadInt("S", "j")}},
      {"empty key name", "[S]\r\nk=v\r\n", {Read("S", "", "def"), ReadInt("S", "", 2)}},
      {"control characters",
       "[S]\r\nk=v\x1a\r\nj=\x0bw\x0c\r\n\x1a",
       {Read("S", "k", "d"), Read("S", "j", "d")}},
      {"bytes above 127",
       "[S]\r\nk=caf\xe9 \xa0\r\n[\xc9t\xe9]\r\nj=w\r\n",
       {Read("S", "k", "d"), Read("\xc9t\xe9", "j", "d")}},
      {"UTF-8 byte order mark",
       "\xef\xbb\xbf[S]\r\nk=v\r\n",
       {Read("S", "k", "d"), Write("S", "j", "w")}},
      {"write creates the file", std::nullopt, {Write("S", "k", "v"), Read("S", "k", "d")}},
      {"write into an empty file", "", {Write("S", "k", "v")}},
      {"write appends a new section", "[S]\r\nk=v\r\n", {Write("T", "j", "w")}},
      {"write appends a new section after blank lines",
       "[S]\r\nk=v\r\n\r\n\r\n",
       {Write("T", "j", "w")}},
      {"write appends a key to its section",
       "[S]\r\nk=v\r\n\r\n[T]\r\nm=x\r\n",
       {Write("S", "j", "w"), Write("T", "n", "y"), Write("S", "i", "u")}},
      {"write appends a key before trailing blanks and comments",
       "[S]\r\nk=v\r\n;c\r\n\r\n  \r\n[T]\r\nm=x\r\n",
       {Write("S", "j", "w")}},
      {"write replaces a key in place", "[S]\r\na=1\r\nk=old\r\nb=2\r\n", {Write("S", "K", "new")}},
      {"write replaces the first of duplicate keys",
       "[S]\r\nk=1\r\nk=2\r\n",
       {Write("S", "k", "3"), Read("S", "k", "d")}},
      {"write into the first of duplicate sections",
       "[S]\r\na=1\r\n[S]\r\nb=2\r\n",
       {Write("S", "b", "3"), Read("S", "b", "d")}},
      {"write the same value again", "[S]\nk=v\n", {Write("S", "k", "v")}},
      {"write reformats the whole file",
       "  [S]  \n k = v \n;c\nlonely\n\n\nj=w",
       {Write("S", "k", "x")}},
      {"write with no final line end", "[S]\r\nk=v", {Write("S", "j", "w")}},
      {"write values with blanks and quotes",
       "[S]\r\n",
       {Write("S", "a", "  lead and trail  "), Write("S", "b", "\"q\""), Write("S", "c", ""),
        Read("S", "a", "d"), Read("S", "b", "d"), Read("S", "c", "d")}},
      {"write names with blanks",
       "[S]\r\nk=v\r\n",
       {Write(" S ", " k ", "x"), Write("S", " j ", "y"), Write(" T ", "m", "z")}},
      {"write to a key without equals", "[S]\r\nlonely\r\n", {Write("S", "lonely", "v")}},
      {"write into the keys before any section", "k=v\r\n[S]\r\n", {Write("", "j", "w")}},
      {"language list file written anew",
       "",
       {Write("Language", "Number", "2"), Write("Language", "Descrip1", "English"),
        Write("Language", "File1", "Default"), Write("Language", "DlgDll1", ""),
        Write("Language", "Multipro1", "mp1"), Write("Language", "Descrip2", "Chinese"),
        Write("Language", "File2", "chs"), Write("Language", "DlgDll2", "dlgchs"),
        Write("Language", "Multipro2", ""), Write("Language", "Select", "1")}},
      {"control characters below blank",
       "[S]\r\nk=\x1cv\x1f\r\nj=\x01\x02w\x7f\r\nn=\x01"
       "5\r\n",
       {Read("S", "k", "d"), Read("S", "j", "d"), ReadInt("S", "n")}},
      {"names above 127 in other case", "[\xc9T\xc9]\r\nk=v\r\n", {Read("\xe9t\xe9", "k", "d")}},
      {"empty name after a blank line", "[S]\r\n\r\n=w\r\n", {Read("S", "", "d")}},
      {"write keeps odd lines",
       "[S\r\nk=1\r\n[]\r\nm=2\r\n=w\r\n[T] tail\r\nn=3\r\n",
       {Write("T", "n", "4"), Read("", "m", "d")}},
      {"write into the nameless section of a file without one",
       "[S]\r\nk=v\r\n",
       {Write("", "j", "w")}},
      {"write a value that differs only by leading blanks", "[S]\nk=v\n", {Write("S", "k", "  v")}},
      {"write names and values with tabs", "[S]\r\n", {Write("S\t", "\tk\t", "\tv\t")}},
      {"UTF-16 file",
       "\xff\xfe[\0S\0]\0\r\0\n\0k\0=\0v\0\r\0\n\0"s,
       {Read("S", "k", "d"), Write("S", "j", "w")}},
      {"NUL byte in a value",
       "[S]\r\nk=a\0b\r\nj=w\r\n"s,
       {Read("S", "k", "d"), Read("S", "j", "d"), Write("S", "m", "x")}},
      {"write keeps section names trimmed",
       "[ S ]\r\nk = v\r\n[\tT\t]\r\n",
       {Write("T", "m", "x")}},
      {"UTF-16 big-endian file",
       "\xfe\xff\0[\0S\0]\0\n\0k\0=\0v\0\n"s,
       {Read("S", "k", "d"), Write("S", "j", "w")}},
      {"write then read in other case",
       std::nullopt,
       {Write("Sec", "Key", "v"), Write("SEC", "KEY", "w"), Read("sec", "key", "d")}},
  };
  return cases;
}

}  // namespace setup::differential
