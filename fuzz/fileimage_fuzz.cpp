// The file image's reads and writes at any Offset and index, on any loaded image, against a
// model of a byte vector: bytes outside read as 0, a write at a negative position writes
// nothing, a write at or after the end grows the image (zero-filling any gap), and a write that
// would take the image past a signed 32-bit size fails with the out-of-memory text.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "components/zebfileio.h"
#include "fuzz/input.h"

namespace {

using velstora::fuzz::Input;

const std::string OutOfMemory = "ﾒﾓﾘｽﾄﾘｰﾑの拡大中にﾒﾓﾘが足りなくなりました";

// Writes that would grow the image further than this are skipped, to keep memory small.
constexpr int64_t MaxGrowth = 1 << 16;
constexpr std::size_t MaxImage = 4096;

std::string g_folder;
std::string g_file;

void RemoveFolder() {
  std::error_code ec;
  std::filesystem::remove_all(g_folder, ec);
}

[[noreturn]] void Fail(const char* what, int64_t position, int64_t got, int64_t want) {
  std::fprintf(stderr, "%s at position %lld: got %lld, want %lld\n", what,
               static_cast<long long>(position), static_cast<long long>(got),
               static_cast<long long>(want));
  std::abort();
}

void WriteFile(const std::string& bytes) {
  velstora::fuzz::WriteWholeFile(g_file, bytes);
}

// Offset + index as a signed 32-bit sum that wraps.
int64_t Wrap(int64_t sum) {
  sum &= 0xFFFFFFFF;
  return sum > INT32_MAX ? sum - (int64_t{1} << 32) : sum;
}

struct Model {
  std::vector<uint8_t> bytes;

  int64_t Size() const { return static_cast<int64_t>(bytes.size()); }

  uint32_t Read(int64_t position, int n) const {
    uint32_t value = 0;
    if (position < 0) return 0;
    for (int i = 0; i < n; ++i)
      if (position + i < Size())
        value |= static_cast<uint32_t>(bytes[static_cast<std::size_t>(position + i)]) << (8 * i);
    return value;
  }

  void Write(int64_t position, uint32_t value, int n) {
    if (position < 0) return;
    if (position + n > Size()) bytes.resize(static_cast<std::size_t>(position + n), 0);
    for (int i = 0; i < n; ++i)
      bytes[static_cast<std::size_t>(position + i)] = static_cast<uint8_t>(value >> (8 * i));
  }
};

// An index that makes Offset + index land anywhere, near the image, or near the largest size.
int32_t PickIndex(Input& in, int32_t offset, int64_t size) {
  switch (in.Byte() % 3) {
    case 0:
      return in.I32();
    case 1: {
      const int64_t target = -8 + static_cast<int64_t>(in.U16() % (size + 80));
      return static_cast<int32_t>(Wrap(target - offset));
    }
    default:
      return static_cast<int32_t>(Wrap(int64_t{INT32_MAX} - in.Byte() % 8 - offset));
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::string pattern = (std::filesystem::temp_directory_path() / "velstora-fuzz-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) std::abort();
  g_folder = pattern;
  g_file = g_folder + "/image.bin";
  std::atexit(RemoveFolder);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  Input in(data, size);
  TZebFileDump dump;
  Model model;
  std::string err;  // what ErrMsg must hold

  const auto load = [&] {
    const std::string bytes = in.Bytes(in.U16() % (MaxImage + 1));
    WriteFile(bytes);
    dump.FileName = g_file;
    if (!dump.Load()) Fail("Load failed", 0, 0, 1);
    model.bytes.assign(bytes.begin(), bytes.end());
  };
  load();

  static constexpr int Width[4] = {1, 2, 4, 4};
  while (!in.Empty()) {
    const int op = in.Byte() % 11;
    if (op < 8) {
      const int n = Width[op % 4];
      const int32_t index = PickIndex(in, dump.Offset, model.Size());
      const int64_t position = Wrap(int64_t{dump.Offset} + index);
      if (op < 4) {
        uint32_t got = 0;
        switch (op) {
          case 0:
            got = static_cast<uint8_t>(dump.ReadByte(index));
            break;
          case 1:
            got = dump.ReadWord(index);
            break;
          case 2:
            got = static_cast<uint32_t>(dump.ReadLong(index));
            break;
          default:
            got = static_cast<uint32_t>(dump.ReadInt(index));
            break;
        }
        if (got != model.Read(position, n))
          Fail("read differs", position, got, model.Read(position, n));
      } else {
        const uint32_t value = in.U32();
        const bool too_big = position >= 0 && position + n > INT32_MAX;
        if (!too_big && position + n > model.Size() + MaxGrowth) continue;
        switch (op) {
          case 4:
            dump.WriteByte(static_cast<uint8_t>(value), index);
            break;
          case 5:
            dump.WriteWord(static_cast<uint16_t>(value), index);
            break;
          case 6:
            dump.WriteLong(static_cast<int32_t>(value), index);
            break;
          default:
            dump.WriteInt(static_cast<int32_t>(value), index);
            break;
        }
        if (too_big)
          err = OutOfMemory;  // and the image stays as it was
        else
          model.Write(position, value, n);
      }
    } else if (op == 8) {
      dump.Offset = in.I32();
    } else if (op == 9) {
      load();
    } else {
      // Any ErrMsg the caller leaves there stays until the next failure.
      dump.ErrMsg = err = "x";
    }
    if (dump.GetSize() != model.Size()) Fail("size differs", 0, dump.GetSize(), model.Size());
    if (dump.ErrMsg != err) Fail("ErrMsg changed", 0, 0, 0);
  }

  dump.Offset = 0;
  for (int32_t i = 0; i < model.Size(); ++i)
    if (static_cast<uint8_t>(dump.ReadByte(i)) != model.bytes[static_cast<std::size_t>(i)])
      Fail("image differs", i, static_cast<uint8_t>(dump.ReadByte(i)), model.bytes[i]);
  return 0;
}
