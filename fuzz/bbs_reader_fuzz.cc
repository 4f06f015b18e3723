// The viewer's reader of display files (.BBS) and its three renderers.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "viewer/bbs_render.h"

// Parses the input into pieces once, checks them against two rules, then passes the same pieces to
// every renderer, where only a crash counts because the output is dropped.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::vector<visitlog::viewer::BbsPiece> pieces = visitlog::viewer::ReadBbs(bytes);
  size_t textBytes = 0;
  for (const visitlog::viewer::BbsPiece& piece : pieces) {
    if (piece.Kind == visitlog::viewer::BbsPieceKind::Colour &&
        (piece.Foreground < 0 || piece.Foreground > 15 || piece.Background < 0 ||
         piece.Background > 15)) {
      __builtin_trap();
    }
    textBytes += piece.Text.size();
  }
  // Pieces may lose input bytes but not add any: 10 bytes in, at most 10 bytes of text out.
  if (textBytes > size) __builtin_trap();
  visitlog::viewer::RenderTerminal(pieces, true);
  visitlog::viewer::RenderTerminal(pieces, false);
  visitlog::viewer::RenderHtml(pieces, "fuzz");
  std::string ansi = visitlog::viewer::RenderAnsi(pieces);
  return 0;
}
