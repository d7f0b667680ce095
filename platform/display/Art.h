#pragma once
// A picture drawn from SVG vector data at the window's real size.

#include <memory>

#include "platform/display/Element.h"

namespace platform {

class SvgDocument;

class Art final : public Element {
 public:
  /// `viewBox`: the picture's extent in its own coordinates; (0, 0) is the
  /// reference point. A null document draws nothing.
  Art(std::shared_ptr<const SvgDocument> document, Rect viewBox)
      : Element(ElementKind::Art), document_(std::move(document)), viewBox_(viewBox) {}

  Rect localBounds() const override { return viewBox_; }
  const std::shared_ptr<const SvgDocument>& document() const { return document_; }

 private:
  std::shared_ptr<const SvgDocument> document_;
  Rect viewBox_;
};

}  // namespace platform
