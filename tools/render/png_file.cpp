#include "png_file.h"

#include "replace_file.h"

std::optional<std::string> WritePng(const std::filesystem::path& path, const Surface& surface) {
  const auto failure = ReplaceFile(path, [&surface](FileSink& sink) -> std::optional<std::string> {
    auto failed = EncodePng(surface, [&sink](const std::uint8_t* bytes, std::size_t size) {
      return sink.Write(bytes, size);
    });
    // The system's reason for a write it refused says more than the encoder's.
    if (failed && !sink.Error().empty()) {
      return sink.Error();
    }
    return failed;
  });
  if (failure) {
    return "cannot write " + path.string() + ": " + *failure;
  }
  return std::nullopt;
}
