#include "db/clrmamepro_text.h"

#include <string>

#include "db/dat_values.h"

namespace vornis {
namespace {

enum class TokenKind { Word, Quoted, Open, Close, End };

struct Token {
  TokenKind Kind = TokenKind::End;
  std::string Text;  // a word or a quoted text, unquoted
  int Line = 1;
};

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

class Tokenizer {
 public:
  explicit Tokenizer(std::string_view text) : text_(text) {}

  // False (with the fault in error) for a quoted text that never ends.
  bool Next(Token& token, DatabaseError& error) {
    while (pos_ < text_.size() && IsBlank(text_[pos_])) {
      if (text_[pos_] == '\n') ++line_;
      ++pos_;
    }
    token.Line = line_;
    token.Text.clear();
    if (pos_ == text_.size()) {
      token.Kind = TokenKind::End;
      return true;
    }
    const char c = text_[pos_];
    if (c == '(' || c == ')') {
      token.Kind = c == '(' ? TokenKind::Open : TokenKind::Close;
      ++pos_;
      return true;
    }
    if (c == '"') {
      token.Kind = TokenKind::Quoted;
      for (++pos_; pos_ < text_.size(); ++pos_) {
        const char q = text_[pos_];
        if (q == '"') {
          ++pos_;
          return true;
        }
        if (q == '\\' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '"') {
          token.Text.push_back('"');
          ++pos_;
          continue;
        }
        if (q == '\n') ++line_;
        token.Text.push_back(q);
      }
      error.Line = token.Line;
      error.Reason = "a quoted text begins here and never ends";
      return false;
    }
    token.Kind = TokenKind::Word;
    while (pos_ < text_.size() && !IsBlank(text_[pos_]) && text_[pos_] != '(' &&
           text_[pos_] != ')' && text_[pos_] != '"')
      token.Text.push_back(text_[pos_++]);
    return true;
  }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
  int line_ = 1;
};

class Parser {
 public:
  Parser(std::string_view text, Database& db, DatabaseError& error)
      : tokens_(text), db_(db), error_(error) {}

  // Every game up to the first fault that ends the reading; a fault inside one entry (a value
  // that is not one) passes over that entry alone. A fault that ends it after some entries
  // were read is told as a note, and those entries are used.
  bool Run() {
    if (Blocks()) return true;
    if (db_.Roms.empty()) return false;
    db_.Skip(error_.Line, error_.Reason + "; the rest of the file is not read");
    return true;
  }

 private:
  bool Blocks() {
    for (;;) {
      if (!Advance()) return false;
      if (token_.Kind == TokenKind::End) return true;
      if (token_.Kind != TokenKind::Word) return Fail("a block's name was expected");
      const std::string name = token_.Text;
      const int line = token_.Line;
      if (!Advance()) return false;
      if (token_.Kind != TokenKind::Open) return Fail("\"(\" was expected after " + name);
      if (name == "game") {
        if (!Game(line)) return false;
      } else if (name == "clrmamepro") {
        if (!Header(line)) return false;
      } else if (!Skip(name, line)) {
        return false;
      }
    }
  }

  bool Header(int line) {
    return Pairs(
        "clrmamepro", line,
        [&](const std::string& key, const Token& value) {
          if (key == "name") db_.Title = value.Text;
          if (key == "description") db_.Description = value.Text;
          if (key == "version") db_.Version = value.Text;
          if (key == "author") db_.Author = value.Text;
          if (key == "header") db_.Skipper = value.Text;
          return true;
        },
        [&](const std::string& key, int at) { return Skip(key, at); });
  }
  bool Advance() { return tokens_.Next(token_, error_); }

  bool Fail(const std::string& reason) {
    error_.Line = token_.Line;
    error_.Reason = reason;
    return false;
  }

  bool EndInside(const std::string& block, int line) {
    return Fail("the file ends inside the " + block + " block begun at line " +
                std::to_string(line));
  }

  // Past the ")" that closes a block whose "(" was just read, nested blocks and all.
  bool Skip(const std::string& block, int line) {
    for (int depth = 1; depth > 0;) {
      if (!Advance()) return false;
      if (token_.Kind == TokenKind::End) return EndInside(block, line);
      if (token_.Kind == TokenKind::Open) ++depth;
      if (token_.Kind == TokenKind::Close) --depth;
    }
    return true;
  }

  // Reads the key-value pairs of a block up to its ")": each value is a word, a quoted text, or
  // a block that onBlock reads (or skips when it returns so).
  template <typename OnValue, typename OnBlock>
  bool Pairs(const std::string& block, int line, OnValue onValue, OnBlock onBlock) {
    for (;;) {
      if (!Advance()) return false;
      if (token_.Kind == TokenKind::Close) return true;
      if (token_.Kind == TokenKind::End) return EndInside(block, line);
      if (token_.Kind != TokenKind::Word)
        return Fail("a key was expected in the " + block + " block");
      const std::string key = token_.Text;
      if (!Advance()) return false;
      if (token_.Kind == TokenKind::End) return EndInside(block, line);
      if (token_.Kind == TokenKind::Close) return Fail("the key " + key + " has no value");
      if (token_.Kind == TokenKind::Open) {
        if (!onBlock(key, token_.Line)) return false;
      } else if (!onValue(key, token_)) {
        return false;
      }
    }
  }

  bool Game(int line) {
    DatGame game;
    std::vector<DatRom> roms;
    entryFault_ = {};
    const bool ok = Pairs(
        "game", line,
        [&](const std::string& key, const Token& value) {
          if (key == "name")
            game.Name = value.Text;
          else if (key == "year")
            game.Year = value.Text;
          else if (key == "manufacturer" || key == "publisher")
            game.Publisher = value.Text;
          else if (key == "cloneof")
            game.CloneOf = value.Text;
          return true;
        },
        [&](const std::string& key, int at) {
          if (key == "rom") return Rom(at, roms);
          return Skip(key, at);
        });
    if (!ok) return false;
    if (!entryFault_.Reason.empty()) {
      db_.Skip(entryFault_.Line, entryFault_.Reason + std::string(SkippedEntry));
      return true;
    }
    const auto index = static_cast<std::uint32_t>(db_.Games.size());
    db_.Games.push_back(std::move(game));
    for (DatRom& rom : roms) {
      rom.Game = index;
      db_.Roms.push_back(std::move(rom));
    }
    return true;
  }

  bool Rom(int line, std::vector<DatRom>& roms) {
    std::optional<std::int64_t> size;
    std::optional<std::uint32_t> crc;
    std::optional<Sha1Digest> sha1;
    bool noDump = false, badDump = false;
    std::string name;
    // A value that is not one spoils the entry, not the file: the first is kept to tell.
    const auto bad = [&](const char* what, const Token& value) {
      if (entryFault_.Reason.empty()) entryFault_ = {{}, value.Line, what + value.Text};
      return true;
    };
    const bool ok = Pairs(
        "rom", line,
        [&](const std::string& key, const Token& value) {
          if (key == "size") {
            if (!(size = ParseDatNumber(value.Text))) return bad("not a size: ", value);
          } else if (key == "crc") {
            if (!(crc = ParseDatCrc(value.Text))) return bad("not a CRC-32: ", value);
          } else if (key == "sha1") {
            if (!(sha1 = ParseDatSha1(value.Text))) return bad("not a SHA-1: ", value);
          } else if (key == "name") {
            name = value.Text;
          } else if (key == "status" || key == "flags") {
            noDump = noDump || value.Text == "nodump";
            badDump = badDump || value.Text == "baddump";
          }
          return true;
        },
        [&](const std::string& key, int at) { return Skip(key, at); });
    if (!ok) return false;
    // Metadata DATs often give a CRC-32 alone: matched by it, and said so.
    if (crc && !noDump)
      roms.push_back(DatRom{size.value_or(UnknownSize), *crc, sha1, badDump, 0, std::move(name)});
    return true;
  }

  Tokenizer tokens_;
  Token token_;
  Database& db_;
  DatabaseError& error_;
  DatabaseError entryFault_;  // the first bad value of the game being read
};

}  // namespace

bool LooksLikeClrMamePro(std::string_view text) {
  Tokenizer tokens(text);
  Token token;
  DatabaseError ignored;
  if (!tokens.Next(token, ignored) || token.Kind != TokenKind::Word) return false;
  return tokens.Next(token, ignored) && token.Kind == TokenKind::Open;
}

bool ReadClrMamePro(std::string_view text, Database& db, DatabaseError& error) {
  db.Kind = DatabaseKind::ClrMameProText;
  return Parser(text, db, error).Run();
}

}  // namespace vornis
