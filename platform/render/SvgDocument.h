#pragma once
// One SVG file, parsed once and shared by every element that shows it.

#include <filesystem>
#include <memory>
#include <string>

#include "platform/display/Geometry.h"

typedef struct _RsvgHandle RsvgHandle;
typedef struct _cairo cairo_t;

namespace platform {

class SvgDocument {
 public:
  /// nullptr (and the reason in `error`) when the file is missing or not SVG.
  static std::shared_ptr<const SvgDocument> load(const std::filesystem::path& file,
                                                 std::string* error = nullptr);
  ~SvgDocument();
  SvgDocument(const SvgDocument&) = delete;
  SvgDocument& operator=(const SvgDocument&) = delete;

  /// The picture's extent in its own units; (0, 0) is the reference point.
  Rect viewBox() const { return viewBox_; }
  const std::filesystem::path& file() const { return file_; }
  /// Draws the picture with cr's current transform mapping its units to pixels.
  bool draw(cairo_t* cr) const;

  /// Makes the game's own font files usable by SVG text. Call before drawing.
  static void registerFonts(const std::filesystem::path& fontsDir);
  /// Text in artwork keeps its fonts per thread. With null: gives this thread
  /// fonts of its own and returns a handle to them; with a handle: this thread
  /// uses those (they must no longer be used where they came from). Null when
  /// the text library cannot be reached, which only costs speed.
  static void* shareTextFonts(void* fonts);

 private:
  SvgDocument(RsvgHandle* handle, Rect viewBox, std::filesystem::path file)
      : handle_(handle), viewBox_(viewBox), file_(std::move(file)) {}
  RsvgHandle* handle_;
  Rect viewBox_;
  std::filesystem::path file_;
};

}  // namespace platform
