#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "base/component.h"

namespace standin {
class TMemoryStream;
}  // namespace standin

namespace velstora {
class HeldFile;
}  // namespace velstora

// A whole file held in memory, read and written at Offset + index. Failures never throw: the
// message goes to ErrMsg (which only failures set) and the call returns false, 0 or nothing.
class TZebFileDump : public standin::TComponent {
 public:
  explicit TZebFileDump(standin::TComponent* AOwner = nullptr);
  ~TZebFileDump() override;

  std::string FileName;  // used exactly as set
  int32_t Offset = 0;
  std::string ErrMsg;
  // Why the last failed Load failed, in words, when the system said (empty otherwise): shown on a
  // line of its own under ErrMsg, which stays the exact text.
  std::string ErrReason;

  bool Load();
  // Load from the file held open for FileName, as Load reads it by its name.
  bool Load(velstora::HeldFile& file);
  bool Save();
  int8_t ReadByte(int32_t index);
  uint16_t ReadWord(int32_t index);
  int32_t ReadLong(int32_t index);
  int32_t ReadInt(int32_t index);
  void WriteByte(uint8_t value, int32_t index);
  void WriteWord(uint16_t value, int32_t index);
  void WriteLong(int32_t value, int32_t index);
  void WriteInt(int32_t value, int32_t index);
  int32_t GetSize() const;
  // The whole image, as read and edited since; Offset plays no part.
  std::vector<uint8_t> Bytes() const;
  // The same bytes in place, valid until the image next changes.
  std::span<const uint8_t> Contents() const;
  // Puts back the image that the last successful Load replaced (FileName and ErrMsg stay), for
  // a caller that refuses what was loaded; nothing when there is none.
  void RestoreBeforeLoad();
  // Makes the image exactly bytes, as a Load of a file holding them would; false (ErrMsg set, the
  // image empty) when memory runs out.
  bool Assign(std::span<const uint8_t> bytes);

 private:
  template <typename Loader>
  bool LoadWith(const Loader& load);
  std::unique_ptr<standin::TMemoryStream> FImage;
};
