#pragma once
// One SVG file, shared by every element that shows it. It is parsed only when
// it is drawn, and its parsed form is kept only while it is among the
// documents drawn lately: drawn pictures are cached, and a parsed document
// holds some twenty times its file's size.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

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
  /// A fingerprint of the file's bytes as read: a changed file differs.
  std::uint64_t content() const { return content_; }
  /// Draws the picture with cr's current transform mapping its units to pixels,
  /// reading the file again when its parsed form was let go. Two threads may
  /// draw two documents at once, never one document.
  bool draw(cairo_t* cr) const;
  /// How many documents are kept parsed now, for tests.
  static std::size_t parsedCount();

  /// Makes the game's own font files usable by SVG text, from the first
  /// picture drawn (or at once, when pictures are being drawn).
  static void registerFonts(const std::filesystem::path& fontsDir);
  /// Text in artwork keeps its fonts per thread. With null: gives this thread
  /// fonts of its own and returns a handle to them; with a handle: this thread
  /// uses those (they must no longer be used where they came from). Null when
  /// the text library cannot be reached, which only costs speed.
  static void* shareTextFonts(void* fonts);

 private:
  SvgDocument(Rect viewBox, std::filesystem::path file, std::size_t bytes, std::uint64_t content)
      : viewBox_(viewBox), file_(std::move(file)), bytes_(bytes), content_(content) {}
  /// Makes this the document drawn last, letting go of the least recent
  /// parsed ones beyond the budget. Called with the lock held.
  void touch(RsvgHandle* handle) const;
  mutable RsvgHandle* handle_ = nullptr;  ///< guarded by the documents' lock
  Rect viewBox_;
  std::filesystem::path file_;
  std::size_t bytes_;
  std::uint64_t content_;
};

/// The extent an SVG text's root element states in its viewBox attribute;
/// nothing when it states none or one that cannot be read here, and the
/// document must be parsed to know.
std::optional<Rect> statedViewBox(std::string_view text);

}  // namespace platform
