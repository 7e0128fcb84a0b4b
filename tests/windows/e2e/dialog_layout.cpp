// Prints the settings dialog's layout as TConfigForm::Description() states it, as JSON on
// standard output, for the end-to-end tests to check the screen against:
//   {"caption": ..., "client": [w, h], "controls": [{"name", "kind", "caption", "box",
//    "alignment"}, ...]}
// Boxes are left, top, width, height at 96 dpi in the dialog's client area (a group box's place
// added to its children's); captions keep their "&".
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "SSUCfg.h"
#include "forms/Win32Util.h"

namespace {

std::string Quoted(std::wstring_view text) {
  std::string out = "\"";
  for (char c : forms::detail::Narrow(text)) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

class LayoutWriter {
 public:
  void Components(const std::vector<forms::ComponentDescription>& components, int left, int top) {
    for (const forms::ComponentDescription& c : components) {
      const bool known = Control<forms::TButton>(c, "button", left, top) ||
                         Control<forms::TGroupBox>(c, "group box", left, top) ||
                         Control<forms::TLabel>(c, "label", left, top) ||
                         Control<forms::TRadioButton>(c, "radio button", left, top) ||
                         Control<forms::TTrackBar>(c, "track bar", left, top) ||
                         Control<forms::TSpinEdit>(c, "spin edit", left, top);
      if (!known) {
        std::fprintf(stderr, "dialog_layout: %.*s is of a kind this program does not know\n",
                     static_cast<int>(c.Name().size()), c.Name().data());
        ok_ = false;
      }
    }
  }
  bool Ok() const { return ok_; }

 private:
  template <class C>
  bool Control(const forms::ComponentDescription& c, const char* kind, int left, int top) {
    const auto* args = c.ArgsOf<C>();
    if (!args) {
      return false;
    }
    const forms::TBounds& b = args->Bounds;
    std::printf("%s\n    {\"name\": \"%.*s\", \"kind\": \"%s\", \"box\": [%d, %d, %d, %d]",
                first_ ? "" : ",", static_cast<int>(c.Name().size()), c.Name().data(), kind,
                left + b.Left, top + b.Top, b.Width, b.Height);
    first_ = false;
    if constexpr (requires { args->Caption; }) {
      std::printf(", \"caption\": %s", Quoted(args->Caption).c_str());
    }
    if constexpr (requires { args->Alignment; }) {
      std::printf(", \"alignment\": \"%s\"",
                  args->Alignment == forms::taRightJustify ? "right" : "left");
    }
    std::printf("}");
    Components(c.Children(), left + b.Left, top + b.Top);
    return true;
  }

  bool first_ = true;
  bool ok_ = true;
};

}  // namespace

int main() {
  const forms::FormDescription form = TConfigForm::Description();
  std::printf("{\"caption\": %s,\n \"client\": [%d, %d],\n \"controls\": [",
              Quoted(form.Caption).c_str(), form.ClientWidth, form.ClientHeight);
  LayoutWriter writer;
  writer.Components(form.Components, 0, 0);
  std::printf("\n]}\n");
  return writer.Ok() ? 0 : 1;
}
