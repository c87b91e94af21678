// One file path taken apart into drive, folder, name and extension.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace twkap {

class FilePathParts {
 public:
  // Bits of FLAGS.
  static constexpr int16_t kWildcards = 1, kExtension = 2, kName = 4, kDirectory = 8, kDrive = 16;

  void Clear();
  // Takes the path apart; with asFolder the whole path counts as a folder.  Returns FLAGS.
  int16_t Split(std::string_view path, bool asFolder = false);
  std::string GetPath() const;
  const std::string& GetDrive() const { return DRIVE; }
  const std::string& GetDirectory() const { return DIRECTORY; }
  const std::string& GetName() const { return NAME; }
  const std::string& GetExt() const { return EXT; }
  bool HasDrive() const { return !DRIVE.empty(); }
  bool HasDirectory() const { return !DIRECTORY.empty(); }
  bool HasExt() const { return !EXT.empty(); }
  // The Set operations return 0 when the value was taken and -1 when it was refused.
  int SetDrive(std::string_view text);
  int SetDirectory(std::string_view text);
  void SetName(std::string_view text);
  int SetExt(std::string_view text);
  static int16_t SetFlag(int16_t flags, int16_t bit, bool on);

  int16_t FLAGS = 0;
  std::string DRIVE, DIRECTORY, NAME, EXT;
};

}  // namespace twkap
